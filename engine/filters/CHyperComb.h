#pragma once

#include <cstddef>
#include <vector>

namespace zarvo
{

/** The diffused comb: a delay line tuned to the cutoff period whose feedback loop passes two
    allpass diffusers (at about 0.44 and 1.28 periods) and a damping one-pole, giving a
    metallic, pitched resonance.

    setSampleRate sizes the delay lines (off the audio thread: it allocates when the rate
    changes); setup, process and reset never allocate. Stereo. */
class CHyperComb
{
public:
    CHyperComb();

    /** Sizes the lines for the lowest cutoff at this rate, with the reference tuning now in
        force. Allocates only when the rate changes (a later tuning change keeps the size:
        the delays stay within the lines for every tuning from 420 to 460 Hz); a rate that
        is not positive is ignored. */
    void setSampleRate (float rate);

    /** f: the cutoff as a fraction of the sample rate (below 0.5); resonance 0..1. */
    void setup (float f, float resonance) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

    int getLineLength() const noexcept { return lineLength; }

private:
    struct Channel
    {
        int writePosition = 0;
        float damping = 0.0f;
    };

    // The three lines of each channel lie one after another in memory, left then right.
    float* line (int channel, int index) noexcept
    {
        return memory.data() + (std::size_t) lineLength * (std::size_t) (channel * 3 + index);
    }

    float processChannel (float x, int channel) noexcept;
    float readBack (const float* line, int writePosition, float delay) const noexcept;

    std::vector<float> memory;
    float sizedForRate = 0.0f;
    int lineLength = 0;
    bool linesHoldSignal = false;       // processed since the lines were last cleared
    float delays[3] {};
    float feedback = 0.5f;
    float outLevel = 1.0f;
    Channel channels[2];
};

} // namespace zarvo
