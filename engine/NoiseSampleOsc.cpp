#include "engine/NoiseSampleOsc.h"
#include "dsp/DefaultSampleRate.h"

#include "core/SampleLimit.h"
#include "dsp/NonFinite.h"
#include "dsp/LittleEndian.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "dsp/RuntimeRand.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void NoiseSampleOsc::setSampleRate (float rate) noexcept
{
    if (! isUsableSampleRate (rate))
        return;

    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    dcA = std::exp (-kTwoPiF * 25.0f / rate);
    dcB0 = (1.0f + dcA) * 0.5f;
}

double NoiseSampleOsc::startPosition (float atOffset, int frames) noexcept
{
    // The offset counts cubed, and never beyond 95 % of the sample.
    const double o = unitValue (atOffset);
    return 0.95 * o * o * o * (double) frames;
}

void NoiseSampleOsc::start() noexcept
{
    // Only the record's length is read here: the bytes it points into may already be in a
    // writer's hands. The hand-over before the first sample works the position out again.
    startOffset = offset;
    startPending = true;
    position = startPosition (startOffset, record.hasSample() ? record.frames : -1);
    finished = false;
    dcLeft = {};
    dcRight = {};
}

void NoiseSampleOsc::updateBlock (int blockLength) noexcept
{
    const int n = std::max (1, blockLength);

    volumeRamp.setTarget (4.0f * unitValue (volume), n);
    panRamp.setTarget (unitValue (pan), n);
    // The key and the pitch knob seldom move: their ratios are worked out again only when
    // they have.
    if (! (keyTrack == ratiosFrom.keyTrack && key == ratiosFrom.key))
    {
        ratiosFrom.keyTrack = keyTrack;
        ratiosFrom.key = key;
        keyRatio = keyTrack ? pitchToFrequency (key) / pitchToFrequency (60.0f) : 1.0f;
    }

    const float shift = std::isfinite (semitones) ? std::clamp (semitones, -48.0f, 48.0f) : 0.0f;
    if (! (shift == ratiosFrom.shift))
    {
        ratiosFrom.shift = shift;
        ratiosFrom.pitchRatio = std::exp2 (shift / 12.0f);
    }
    pitchRamp.setTarget (ratiosFrom.pitchRatio, n);
}

void NoiseSampleOsc::readSample (float& left, float& right) noexcept
{
    const int frames = record.frames;

    // The position may come from a longer sample or a note started without one.
    double w = position / (double) frames;
    if (w > 1.0)
        w -= std::floor (w);
    if (! (w >= 0.0))
        w = 0.0;

    const double x = (double) (frames - 1) * w;
    const int i = std::min ((int) x, frames - 1);
    const int next = std::min (i + 1, frames - 1);
    const float fraction = (float) (x - (double) i);

    auto at = [] (const unsigned char* channel, int index) { return readLittleEndianFloat (channel + 4 * (size_t) index); };

    // The block may hold anything a writer put there: a value that is not finite, or a huge
    // one, would overflow the DC blocker and stay in it.
    const auto value = [] (float v) { return limited (v, -sampleReadLimit, sampleReadLimit, 0.0f); };
    left = value (fraction * value (at (record.left, next)) + (1.0f - fraction) * value (at (record.left, i)));
    right = value (fraction * value (at (record.right, next)) + (1.0f - fraction) * value (at (record.right, i)));
}

void NoiseSampleOsc::render (float* left, float* right, float* mono) noexcept
{
    const float v = volumeRamp.next();
    const float p = panRamp.next();
    const float k = pitchRamp.next();
    startPending = false;

    float inLeft, inRight;
    if (record.hasSample())
    {
        if (finished)
        {
            inLeft = inRight = 0.0f;
        }
        else
        {
            readSample (inLeft, inRight);
        }

        const double frames = (double) record.frames;
        position += (double) k * (double) keyRatio * (double) record.rate * (double) invSampleRate;
        if (position >= frames)
        {
            // Keep the overshoot, so a loop stays in time.
            position = std::fmod (position, frames) + startPosition (offset, record.frames);
            if (! loop)
                finished = true;
        }
    }
    else
    {
        inLeft = inRight = (float) runtimeRand() / (float) kRuntimeRandMax * 0.75f;
    }

    auto block = [this] (DcBlocker& dc, float in) {
        float out = dcB0 * in - dcB0 * dc.previousInput + dcA * dc.previousOutput;
        if (! std::isfinite (out))
            out = in = 0.0f;            // start afresh rather than keep a bad state
        dc.previousInput = in;
        dc.previousOutput = out;
        return out;
    };
    const float yLeft = block (dcLeft, inLeft);
    const float yRight = block (dcRight, inRight);

    if (left != nullptr)
        *left = (1.0f - p) * v * yLeft;
    if (right != nullptr)
        *right = p * v * yRight;
    if (mono != nullptr)
        *mono = (v * yRight + v * yLeft) * 0.5f;
}

} // namespace zarvo
