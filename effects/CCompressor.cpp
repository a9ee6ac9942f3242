#include "effects/CCompressor.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/SubBlockSize.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
/** A setting limited to lo..hi; a value that is not a number gives fallback. */
float clampSetting (float x, float lo, float hi, float fallback) noexcept
{
    return std::isnan (x) ? fallback : std::clamp (x, lo, hi);
}

/** The per-sample factor that falls by 60 dB over the given time. */
float sixtyDbCoefficient (float rate, float ms) noexcept
{
    return (float) std::pow (1000.0, -1.0 / ((double) rate * ms / 1000.0));
}
} // namespace

CCompressor::CCompressor() noexcept
{
    // Usable before the host prepares playback.
    setSampleRate (kDefaultSampleRate);
}

void CCompressor::setSampleRate (float rate)
{
    IEffect::setSampleRate (rate);
    // The meter falls by 64 dB a second, a step every sub-block.
    meterDecay = (float) (1.0 / std::pow (10.0, (double) kSubBlockSize / (0.5 * (double) rate)));
    if (! std::isfinite (meterDecay) || meterDecay < 0.0f || meterDecay > 1.0f)
        meterDecay = 0.0f;
}

void CCompressor::reset() noexcept
{
    gain = 1.0f;
    meter = 0.0f;
    envelope = 0.0f;
}

namespace
{
    /** The output level of the "Output" setting. */
    float outputLevel (float outputDb) noexcept
    {
        return std::pow (10.0f, clampSetting (outputDb, -16.0f, 16.0f, 0.0f) / 20.0f);
    }

}

bool CCompressor::isQuiet (int numSamples) const noexcept
{
    // Silence comes out of silence whatever the gain. Each state below is checked against
    // the step silence would take it by, so a quiet compressor left out is exactly where
    // it would have been.
    const float decayedMeter = meter * meterDecay;
    if (! std::isfinite (decayedMeter))
        return false;
    if (! on)
        return decayedMeter == meter;
    if (! mixRamp.standsStillFor (clampUnit (mix), numSamples) || ! outputRamp.standsStillFor (outputLevel (outputDb), numSamples))
        return false;

    const float rate = std::isfinite (sampleRate) && sampleRate > 0.0f ? sampleRate : kDefaultSampleRate;
    const float release = sixtyDbCoefficient (rate, clampSetting (releaseMs, 1.0f, 500.0f, 1.0f));
    const float attack = sixtyDbCoefficient (rate, clampSetting (attackMs, 0.5f, 250.0f, 0.5f));
    const float thresholdLevel = std::pow (10.0f, -30.0f * clampUnit (threshold) / 20.0f);

    const float floor = 1e-24f;
    const float silentEnvelope = envelope > floor ? (envelope - floor) * release + floor : floor;
    if (silentEnvelope != envelope || envelope > thresholdLevel)
        return false;
    const float silentGain = 1.0f < gain ? (gain - 1.0f) * attack + 1.0f : (gain - 1.0f) * release + 1.0f;
    return silentGain == gain && std::max (decayedMeter, std::fabs (1.0f - gain)) == meter;
}

void CCompressor::process (float* left, float* right, int numSamples) noexcept
{
    meter *= meterDecay;
    if (! std::isfinite (meter))
        meter = 0.0f;

    if (! on || numSamples <= 0)
        return;

    const float rate = std::isfinite (sampleRate) && sampleRate > 0.0f ? sampleRate : kDefaultSampleRate;
    const float th = clampUnit (threshold);
    const float ra = clampUnit (ratio);
    const float thresholdLevel = std::pow (10.0f, -30.0f * th / 20.0f);
    const float slope = -(0.2f + 0.6f * ra);
    const float attack = sixtyDbCoefficient (rate, clampSetting (attackMs, 0.5f, 250.0f, 0.5f));
    const float release = sixtyDbCoefficient (rate, clampSetting (releaseMs, 1.0f, 500.0f, 1.0f));
    const float makeUp = std::pow (10.0f, th * th * ra * 27.0f * 0.05f);

    mixRamp.setTarget (clampUnit (mix), numSamples);
    outputRamp.setTarget (outputLevel (outputDb), numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float out = outputRamp.next();
        const float xl = left[i] / 3.0f, xr = right[i] / 3.0f;

        float p = std::max (std::fabs (xl), std::fabs (xr)) + 1e-24f;
        // A sample that is not a number or infinite does not reach the detector, so the
        // envelope and the gain stay finite.
        if (! std::isfinite (p))
            p = 0.0f;
        if (envelope > p)
            p = (envelope - p) * release + p;
        envelope = p;

        const float target = p > thresholdLevel ? std::pow (p / thresholdLevel, slope) : 1.0f;
        gain = target < gain ? (gain - target) * attack + target : (gain - target) * release + target;
        meter = std::max (meter, std::fabs (1.0f - gain));

        // Three times the third is the input itself: one factor for both channels, and
        // mix 0 passes the input exactly.
        const float factor = m * gain * out * makeUp + (1.0f - m);
        left[i] *= factor;
        right[i] *= factor;
    }
}

} // namespace zarvo
