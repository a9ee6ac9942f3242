#pragma once

#include "dsp/CBiquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/SubBlockSize.h"
#include "effects/IEffect.h"

#include <array>

namespace zarvo
{

/** The equaliser insert effect: a low shelf, two peaks that share the mid boost or cut (a
    fixed 830 Hz one and a 2000..2400 Hz one, cross-faded by the mid frequency knob) and a
    high shelf, in that order, blended with the dry signal.

    The rack writes the settings below once per sub-block (all normalised 0..1; values
    outside are limited, a value that is not a number counts as the setting's default).
    At 0.5 every gain is 0 dB and the output equals the input.
    Audio thread only, apart from setSampleRate while playback is prepared. */
class CEqualizer : public IEffect
{
public:
    CEqualizer() noexcept;

    // Settings, written by the rack.
    bool on = false;
    float mix = 0.0f;
    float bassFreq = 0.0f;
    float bassGain = 0.5f;
    float midFreq = 0.0f;
    float midGain = 0.5f;
    float highFreq = 0.0f;
    float highGain = 0.5f;

    void setSampleRate (float rate) override;
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

    /** Off; or on with the mix ramp standing at the mix and every filter state at zero. */
    bool isQuiet (int numSamples) const noexcept override;

private:
    /** Designs the four filters, unless nothing they depend on changed since the last design. */
    void designFilters() noexcept;
    /** One stretch of at most chunkSize samples through the filters and the mix. */
    void processChunk (float* left, float* right, int numSamples) noexcept;

    static constexpr int chunkSize = kSubBlockSize;

    CBiquad bassShelf, midPeakLow, midPeakHigh, trebleShelf;
    LinearRamp mixRamp;

    // What the last design was made from: the six settings as used, then the rate.
    using Design = std::array<float, 7>;
    Design lastDesign {};
    /** Per band (bass, low peak, high peak, treble): designed at exactly 0 dB. */
    std::array<bool, 4> flat {};
    bool designed = false;
};

} // namespace zarvo
