#pragma once

#include "dsp/LinearRamp.h"
#include "effects/IEffect.h"

namespace zarvo
{

/** The compressor insert effect: a stereo-linked peak compressor. The detector follows
    rises at once and falls with the release time; the gain moves towards its target with
    the attack time when it falls and the release time when it rises. An automatic make-up
    gain grows with threshold and ratio; then the output gain and a dry/wet mix.

    The signal is compressed at a third of its level, so peaks up to 3 count as full scale.
    The meter holds the largest gain reduction of recent sub-blocks for the editor; it
    decays on every call, also while the effect is off.

    The rack writes the settings below once per sub-block. Audio thread only, apart from
    setSampleRate while playback is prepared. */
class CCompressor : public IEffect
{
public:
    CCompressor() noexcept;

    // Settings, written by the rack.
    bool on = false;
    float mix = 0.0f;          ///< wet amount, 0..1
    float threshold = 0.0f;    ///< 0..1: 0 dB down to -30 dB
    float ratio = 0.0f;        ///< 0..1: about 1.25:1 up to 5:1
    float attackMs = 0.5f;     ///< 0.5..250
    float releaseMs = 1.0f;    ///< 1..500
    float outputDb = 0.0f;     ///< -16..16

    void setSampleRate (float rate) override;
    /** Gain back to 1, meter and detector to 0. */
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}

    /** In place; decays the meter, then returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;
    /** Silence comes out of silence at any gain: while off, or with both ramps standing at
        their settings. */
    bool isQuiet (int numSamples) const noexcept override;
    /** Moves the meter, the detector and the gain on as silence would move them. */
    void skipQuiet (int numSamples) noexcept override;

    /** The largest gain reduction (1 - gain) of recent sub-blocks. */
    float getMeter() const noexcept { return meter; }

private:
    /** The per-call coefficients of the detector and the gain. */
    struct Detector
    {
        float attack, release, thresholdLevel, slope;
    };
    Detector detector() const noexcept;
    /** One sample of the detector and the gain for a peak p (the input's third, plus the floor). */
    void follow (float p, const Detector& d) noexcept;
    void decayMeter() noexcept;

    float meterDecay = 1.0f;
    float meter = 0.0f;
    float envelope = 0.0f;
    float gain = 1.0f;
    // Whether silence leaves the envelope and the gain where they are (the meter then only
    // decays towards the gain's reduction).
    bool settledForSilence = false;
    LinearRamp mixRamp, outputRamp;
};

} // namespace zarvo
