#pragma once

#include "dsp/LinearRamp.h"
#include "effects/IEffect.h"
#include "effects/ReverbDcBlocker.h"
#include "effects/ReverbPreDelay.h"
#include "effects/ReverbSlotSettings.h"
#include "effects/TailWatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo
{

/** The "Plate" reverb: a pre-delay, the framework's comb and all-pass reverb, and DC
    blockers. Size sets the room size (squared) and treble the damping (1 - treble); damp and
    bass are carried for the owner but change nothing here.

    The framework reverb allocates in its constructor and when its rate is set, so both
    happen only while the effect is built or playback is prepared. It glides every parameter
    change over 10 ms, and its reset does not stop a glide under way. It is only ever given
    finite samples: a non-finite one would latch its combs.

    The settings (ReverbSlotSettings) are written by the owner. Audio thread only, apart from
    setSampleRate. */
class SpringReverb : public IEffect, public ReverbSlotSettings
{
public:
    SpringReverb();

    void setSampleRate (float rate) override;
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override;
    /** While off, or once the tail after the pre-delay is over (or holds only the framework
        reverb's rounding residue), the pre-delay gives silence, the ramps rest and the
        framework reverb holds its settings: silence then changes nothing but the pre-delay's
        write position, which skipQuiet moves on (after clearing the tail once). */
    bool isQuiet (int numSamples) const noexcept override;
    void skipQuiet (int numSamples) noexcept override;

private:
    static constexpr int chunkLength = 64;
    juce::Reverb::Parameters frameworkParameters() const noexcept;
    /** Clears what holds the tail after the pre-delay: the framework reverb and the DC
        blockers. */
    void clearNetwork() noexcept;
    /** Both watches' memories for the framework reverb at a room size, watching afresh. */
    void watchFor (float roomSize) noexcept;

    ReverbPreDelay preDelayLines;
    juce::Reverb reverb;
    ReverbDcBlocker dcBlocker;
    LinearRamp mixRamp;
    // The framework reverb rounds its states to steps of about 7.5e-9 to keep them out of
    // the denormal range; with the combs' feedback near 1 that rounding holds a residue of up
    // to about 2e-5 at the output (at full size) for ever. Below this ceiling the output may
    // be that residue.
    static constexpr float residueCeiling = 1.0e-4f;
    // The tail is over once its output stays below -120 dBFS, or once it has stayed below the
    // residue's ceiling for as long as any genuine tail takes to fall from there to -120 dBFS.
    TailWatch tail;
    TailWatch residue { residueCeiling };
    float wetLeft[chunkLength] {};
    float wetRight[chunkLength] {};
};

} // namespace zarvo
