#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/LinearRamp.h"
#include "effects/IEffect.h"
#include "effects/ReverbDcBlocker.h"
#include "effects/ReverbPreDelay.h"
#include "effects/ReverbSlotSettings.h"
#include "effects/ReverbAllpassLine.h"
#include "effects/TailWatch.h"
#include "effects/ToneShelf.h"

#include <array>

namespace zarvo
{

/** The "Space" reverb: two chains of three modulated all-pass lines, each chain ending in an
    output line whose end feeds the other chain's input scaled by damp, with tone shelves
    inside the lines, on the chains' outputs and on the outputs, then DC blockers.

    Size sets the line lengths (15 to 150 ms for the output lines), damp the cross-feedback
    (0: each input passes the network once and the channels never mix), bass and treble the
    shelves' cuts. A slow LFO sweeps the line lengths in opposite directions per channel.

    The settings (ReverbSlotSettings) are written by the owner. Audio thread only, apart from
    setSampleRate (which allocates) while playback is prepared. */
class CReverb : public IEffect, public ReverbSlotSettings
{
public:
    CReverb();

    void setSampleRate (float rate) override;
    /** Clears every line, shelf, feedback and DC state; the LFO phase and write positions stay. */
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override;
    /** While off, or once the tail after the pre-delay is over, the pre-delay gives silence
        and the ramps rest: silence then changes only the sweep's phase and the pre-delay's
        write position, which skipQuiet moves on (after clearing the tail once). */
    bool isQuiet (int numSamples) const noexcept override;
    void skipQuiet (int numSamples) noexcept override;

    /** The buffer length of each all-pass and output line. */
    int getLineSize() const noexcept { return allpass[0].getSize(); }

private:
    /** What the sample loop saw of the wet path, for the tail's watch. */
    struct WetWatch
    {
        bool networkInputSilent = true; // only zeros left the pre-delay
        float peak = 0.0f;              // the output lines' and the DC blockers' peak
    };
    /** The sample loop, once the ramps head for this call's settings. */
    WetWatch processSamples (float* left, float* right, int numSamples) noexcept;
    /** The ramps head for this call's settings over numSamples. */
    void setRampTargets (int numSamples) noexcept;
    /** One sample of the sweep's four phases; advances the sweep. */
    std::array<float, 4> nextSweep() noexcept;
    void advanceSweep() noexcept;
    /** Moves the sweep on by the samples skipped since it last moved. */
    void catchUpSweep() noexcept;
    /** Clears what holds the tail after the pre-delay: lines, shelves, feedback and DC state. */
    void clearNetwork() noexcept;
    /** How long the wet signal must stay below the watch's level, with silence entering the
        network, before nothing above it is left inside, at a size curve value (0..1). */
    int networkMemory (float sizeCurve) const noexcept;
    void forgetNonFiniteState() noexcept;

    ReverbPreDelay preDelayLines;
    std::array<ReverbAllpassLine, 6> allpass;  // 0..2 the left chain, 3..5 the right
    CDelayLine outputLeft, outputRight;
    CStereoToneShelf innerShelf, outerShelf;
    double lfoPhase = 0.0;
    int sweepOwed = 0;      // samples skipped that the sweep has still to move on by
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    ReverbDcBlocker dcBlocker;
    LinearRamp mixRamp, sizeRamp, dampRamp, bassCutRamp, trebleCutRamp;
    TailWatch tail;
};

} // namespace zarvo
