#include "engine/filters/CHyperComb.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/PitchTable.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// The diffusers' delays in periods of the cutoff: 2^(-13/12) * 0.1 + 2^(-16/12) and
// 2^(6/12) - 2^(5/12) * 0.1.
constexpr float secondDelayRatio = (float) 0.4440439786261346;
constexpr float thirdDelayRatio = (float) 1.2807295769560918;

constexpr float diffusion = 0.63f;
// The lowest note the comb is tuned to is 90; the lines hold an octave more than its period.
constexpr float sizingNote = 78.0f;
} // namespace

CHyperComb::CHyperComb()
{
    setSampleRate (kDefaultSampleRate);
}

void CHyperComb::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate) || rate == sizedForRate)
        return;

    sizedForRate = rate;
    const int length = std::max (4, (int) std::ceil (rate / pitchToFrequency (sizingNote)));
    if (length == lineLength)
        return;

    lineLength = length;
    memory.assign ((size_t) length * 6, 0.0f);
    linesHoldSignal = false;
    for (Channel& ch : channels)
        ch = {};
}

void CHyperComb::setup (float f, float resonance) noexcept
{
    const float period = 1.0f / f;
    // A delay below one sample would read the oldest sample of the line, one above
    // length - 1 past it.
    const float longest = (float) (lineLength - 1);
    delays[0] = std::clamp (period, 1.0f, longest);
    delays[1] = std::clamp (secondDelayRatio * period, 1.0f, longest);
    delays[2] = std::clamp (thirdDelayRatio * period, 1.0f, longest);
    feedback = 0.5f + 0.46f * resonance;
    outLevel = 1.0f - 0.5f * resonance;
}

float CHyperComb::readBack (const float* line, int writePosition, float delay) const noexcept
{
    const int whole = (int) delay;
    const float frac = delay - (float) whole;
    int newer = writePosition - whole;
    if (newer < 0)
        newer += lineLength;
    const int older = newer > 0 ? newer - 1 : lineLength - 1;
    return (1.0f - frac) * line[newer] + frac * line[older];
}

float CHyperComb::processChannel (float x, int channel) noexcept
{
    Channel& ch = channels[channel];
    float* const comb = line (channel, 0);
    float* const firstDiffuser = line (channel, 1);
    float* const secondDiffuser = line (channel, 2);

    const int w = ch.writePosition;
    const float b = readBack (comb, w, delays[0]);
    const float e = readBack (firstDiffuser, w, delays[1]) - diffusion * b;
    const float l = readBack (secondDiffuser, w, delays[2]) - diffusion * e;
    ch.damping = 0.792f * l + 0.208f * ch.damping;

    comb[w] = x - ch.damping * feedback;
    firstDiffuser[w] = diffusion * e + b;
    secondDiffuser[w] = diffusion * l + e;
    ch.writePosition = w + 1 < lineLength ? w + 1 : 0;

    return outLevel * 0.7f * l;
}

void CHyperComb::process (float& left, float& right) noexcept
{
    linesHoldSignal = true;
    left = processChannel (left, 0);
    right = processChannel (right, 1);
}

void CHyperComb::reset() noexcept
{
    // Every voice start resets its filters, mostly a comb that has not run since the last
    // reset: its lines are still clear.
    if (linesHoldSignal)
        std::fill (memory.begin(), memory.end(), 0.0f);
    linesHoldSignal = false;
    for (Channel& ch : channels)
        ch = {};
}

} // namespace zarvo
