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
    /** While off, or once the tail is over, the ramps rest and the framework reverb holds
        its settings: silence then changes nothing (skipQuiet clears the tail once). */
    bool isQuiet (int numSamples) const noexcept override;
    void skipQuiet (int numSamples) noexcept override;

private:
    static constexpr int chunkLength = 64;
    juce::Reverb::Parameters frameworkParameters() const noexcept;
    /** What reset clears: the pre-delay, the framework reverb and the DC blockers. */
    void clearState() noexcept;

    ReverbPreDelay preDelayLines;
    juce::Reverb reverb;
    ReverbDcBlocker dcBlocker;
    LinearRamp mixRamp;
    TailWatch tail;
    float wetLeft[chunkLength] {};
    float wetRight[chunkLength] {};
};

} // namespace zarvo
