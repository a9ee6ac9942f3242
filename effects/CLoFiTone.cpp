#include "effects/CLoFiTone.h"
#include "dsp/DefaultSampleRate.h"

#include "effects/FiniteSamples.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr float peakBandwidth = 3.0f;
constexpr float shelfSlope = 1.0f;

// Gains in dB at the dull end (tone 0) and at the bright end (tone 1).
constexpr float peakDullDb = 11.52f, peakBrightDb = -3.0f;
constexpr float highShelfDullDb = -20.16f, highShelfBrightDb = 18.72f;
constexpr float lowShelfDullDb = -24.0f, lowShelfBrightDb = 8.0f;
} // namespace

void CLoFiTone::setTone (float tone, int numSamples) noexcept
{
    const float t = clampUnit (tone, 0.5f);
    toneRamp.setTarget (t, numSamples > 0 ? numSamples : 1);

    if (t == designedTone && sampleRate == designedRate)
        return;
    designedTone = t;
    designedRate = sampleRate;

    float peakDb, highDb, lowDb;
    if (t < 0.5f)
    {
        const float u = 1.0f - 2.0f * t;
        peakDb = peakDullDb * u;
        highDb = highShelfDullDb * u;
        lowDb = lowShelfDullDb * u;
    }
    else
    {
        const float v = 2.0f * t - 1.0f;
        peakDb = peakBrightDb * v;
        highDb = highShelfBrightDb * v;
        lowDb = lowShelfBrightDb * v;
    }

    // Same types every time, so the designs keep the filter states.
    peak.setup (kBiquadPeak, 0, peakHz, peakBandwidth, peakDb, sampleRate);
    highShelf.setup (kBiquadHighShelf, 0, highShelfHz, shelfSlope, highDb, sampleRate);
    lowShelf.setup (kBiquadLowShelf, 0, lowShelfHz, shelfSlope, lowDb, sampleRate);
}

void CLoFiTone::process (float* left, float* right) noexcept
{
    float l = *left, r = *right;
    peak.process (l, r);
    highShelf.process (l, r);
    lowShelf.process (l, r);

    if (! bothFinite (l, r))
        reset();

    // Brighter settings add treble and bass: the level falls to one half at the bright end.
    const float c = toneRamp.next();
    const float level = c < 0.5f ? 1.0f : 1.0f / (2.0f * c);
    *left = l * level;
    *right = r * level;
}

bool CLoFiTone::isQuiet (float tone, int numSamples) const noexcept
{
    return toneRamp.standsStillFor (clampUnit (tone, 0.5f), numSamples > 0 ? numSamples : 1) && isSilent();
}

void CLoFiTone::skipSilence (int numSamples) noexcept
{
    // A settled ramp stays where it is.
    if (! toneRamp.isSettled())
        toneRamp.skip (numSamples);
}

void CLoFiTone::flushBelow (float limit) noexcept
{
    peak.flushBelow (limit);
    highShelf.flushBelow (limit);
    lowShelf.flushBelow (limit);
}

void CLoFiTone::reset() noexcept
{
    peak.reset();
    highShelf.reset();
    lowShelf.reset();
}

void CLoFiTone::setSampleRate (float rate) noexcept
{
    if (isUsableSampleRate (rate))
        sampleRate = rate;
}

} // namespace zarvo
