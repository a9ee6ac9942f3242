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
/** What the detector takes in silence: the floor it adds to every peak. */
constexpr float silencePeak = 1e-24f;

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
    settledForSilence = false;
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
    // Silence comes out of silence whatever the gain: skipQuiet moves the detector, the gain
    // and the meter on as the silence would.
    return ! on
           || (mixRamp.standsStillFor (clampUnit (mix), numSamples)
               && outputRamp.standsStillFor (outputLevel (outputDb), numSamples));
}

void CCompressor::skipQuiet (int numSamples) noexcept
{
    decayMeter();
    if (! on || numSamples <= 0)
        return;

    // Silence holds the envelope at its floor and the gain at 1 (or wherever rounding leaves
    // them standing): from there only the meter moves, towards the gain's reduction.
    if (settledForSilence)
    {
        meter = std::max (meter, std::fabs (1.0f - gain));
        return;
    }
    const Detector d = detector();
    for (int i = 0; i < numSamples && ! settledForSilence; ++i)
    {
        const float envelopeBefore = envelope, gainBefore = gain;
        follow (silencePeak, d);
        // Standing still once, they stand still for good: the rest of the silence would only
        // take the meter to the gain's reduction again, as it has just done.
        settledForSilence = envelope == envelopeBefore && gain == gainBefore;
    }
}

void CCompressor::decayMeter() noexcept
{
    meter *= meterDecay;
    if (! std::isfinite (meter))
        meter = 0.0f;
}

CCompressor::Detector CCompressor::detector() const noexcept
{
    const float rate = isUsableSampleRate (sampleRate) ? sampleRate : kDefaultSampleRate;
    Detector d;
    d.thresholdLevel = std::pow (10.0f, -30.0f * clampUnit (threshold) / 20.0f);
    d.slope = -(0.2f + 0.6f * clampUnit (ratio));
    d.attack = sixtyDbCoefficient (rate, clampSetting (attackMs, 0.5f, 250.0f, 0.5f));
    d.release = sixtyDbCoefficient (rate, clampSetting (releaseMs, 1.0f, 500.0f, 1.0f));
    return d;
}

void CCompressor::follow (float p, const Detector& d) noexcept
{
    if (envelope > p)
        p = (envelope - p) * d.release + p;
    envelope = p;

    const float target = p > d.thresholdLevel ? std::pow (p / d.thresholdLevel, d.slope) : 1.0f;
    gain = target < gain ? (gain - target) * d.attack + target : (gain - target) * d.release + target;
    meter = std::max (meter, std::fabs (1.0f - gain));
}

void CCompressor::process (float* left, float* right, int numSamples) noexcept
{
    decayMeter();

    if (! on || numSamples <= 0)
        return;

    settledForSilence = false;
    const Detector d = detector();
    const float th = clampUnit (threshold);
    const float ra = clampUnit (ratio);
    const float makeUp = std::pow (10.0f, th * th * ra * 27.0f * 0.05f);

    mixRamp.setTarget (clampUnit (mix), numSamples);
    outputRamp.setTarget (outputLevel (outputDb), numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float out = outputRamp.next();
        const float xl = left[i] / 3.0f, xr = right[i] / 3.0f;

        float p = std::max (std::fabs (xl), std::fabs (xr)) + silencePeak;
        // A sample that is not a number or infinite does not reach the detector, so the
        // envelope and the gain stay finite.
        if (! std::isfinite (p))
            p = 0.0f;
        follow (p, d);

        // Three times the third is the input itself: one factor for both channels, and
        // mix 0 passes the input exactly.
        const float factor = m * gain * out * makeUp + (1.0f - m);
        left[i] *= factor;
        right[i] *= factor;
    }
}

} // namespace zarvo
