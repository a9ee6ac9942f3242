#pragma once

#include "dsp/CBiquad.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"

namespace zarvo
{

/** A one-knob tone control for a stereo signal: a mid peak, a treble shelf and a bass shelf
    driven by one value from dull and nasal (0) through flat (0.5) to bright (1), with a
    level that falls from 1 at 0.5 to 0.5 at 1 to make up for the added treble and bass.

    | filter     | design                          | gain below 0.5 (u = 1 - 2t) | gain from 0.5 (v = 2t - 1) |
    | mid peak   | 1073 Hz, bandwidth 3 octaves    | +11.52 u dB                 | -3 v dB                    |
    | high shelf | 2324 Hz, slope 1                | -20.16 u dB                 | +18.72 v dB                |
    | low shelf  | 239 Hz, slope 1                 | -24 u dB                    | +8 v dB                    |

    setTone runs once per sub-block on the audio thread, process once per sample pair. */
class CLoFiTone
{
public:
    CLoFiTone() noexcept = default;

    /** Designs the three filters for tone (0..1; limited to it, a value that is not a
        number counting as the flat 0.5) and ramps the level's tone value to it over
        numSamples samples (the first call after construction jumps). */
    void setTone (float tone, int numSamples) noexcept;

    /** One sample pair in place: peak, treble shelf, bass shelf, then the level. A pair
        that leaves the filters not finite clears them, so a bad sample is forgotten at once. */
    void process (float* left, float* right) noexcept;

    /** Clears the three filter states; the level ramp keeps its value. */
    void reset() noexcept;

    /** Whether a silent stretch of numSamples after setTone (tone, numSamples) would leave
        the level ramp where it is and the filter states at zero, giving silence. */
    bool isQuiet (float tone, int numSamples) const noexcept;

    /** Clears the filters once their states have all fallen below limit. */
    void flushBelow (float limit) noexcept;

    /** Whether every filter state is exactly zero: silence in gives silence out. */
    bool isSilent() const noexcept { return peak.isSilent() && highShelf.isSilent() && lowShelf.isSilent(); }
    /** Moves the level ramp on as numSamples silent pairs would, while isSilent(). */
    void skipSilence (int numSamples) noexcept;

    /** Stored for the next setTone's designs; a rate that is not a positive number is ignored. */
    void setSampleRate (float rate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    static constexpr float peakHz = 1073.0f;
    static constexpr float highShelfHz = 2324.0f;
    static constexpr float lowShelfHz = 239.0f;

private:
    float sampleRate = kDefaultSampleRate;
    CBiquad peak;
    CBiquad highShelf;
    CBiquad lowShelf;
    LinearRamp toneRamp;

    // The tone and rate of the current designs: an unchanged tone is not designed again.
    float designedTone = -1.0f;
    float designedRate = 0.0f;
};

} // namespace zarvo
