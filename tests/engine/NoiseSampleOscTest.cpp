#include "dsp/MathConstants.h"
#include "engine/NoiseSampleOsc.h"
#include "engine/NoiseSampleRecord.h"

#include "core/SampleLimit.h"
#include "dsp/LittleEndian.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

using Bytes = std::vector<unsigned char>;

float floatAt (const Bytes& b, size_t index) { return readLittleEndianFloat (b.data() + 4 * index); }

// A record whose left frame i holds left (i) and right frame i right (i).
template <typename Left, typename Right>
Bytes record (int frames, float rate, Left left, Right right)
{
    std::vector<float> l ((size_t) frames), r ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        l[(size_t) i] = left (i);
        r[(size_t) i] = right (i);
    }
    Bytes b;
    storeNoiseSample (b, frames, rate, l.data(), r.data());
    return b;
}

// Left frame i holds i, right frame i holds -i, so a value read tells where it was read.
// Written raw: the writer limits values to a peak of about 1.
Bytes rampRecord (int frames, float rate)
{
    Bytes b (8 + 8 * (size_t) frames);
    writeLittleEndianFloat (b.data(), rate);
    writeLittleEndianFloat (b.data() + 4, (float) frames);
    for (int i = 0; i < frames; ++i)
    {
        writeLittleEndianFloat (b.data() + 8 + 4 * (size_t) i, (float) i);
        writeLittleEndianFloat (b.data() + 8 + 4 * (size_t) (frames + i), -(float) i);
    }
    return b;
}

// Raw bytes with any header, for records no writer of ours makes.
Bytes rawRecord (float rate, float frames, size_t sampleFloats, float value)
{
    Bytes b (8 + 4 * sampleFloats);
    writeLittleEndianFloat (b.data(), rate);
    writeLittleEndianFloat (b.data() + 4, frames);
    for (size_t i = 0; i < sampleFloats; ++i)
        writeLittleEndianFloat (b.data() + 8 + 4 * i, value);
    return b;
}

// An oscillator at centre pan and full volume (a gain of 4, so each side carries 2 y),
// whose inputs to the DC blockers are worked back from its outputs:
// x[n] = x[n - 1] + (y[n] - a y[n - 1]) / b0, with a = e^(-2 pi 25 / rate), b0 = (1 + a) / 2.
struct NoiseFixture
{
    explicit NoiseFixture (float rate = 48000.0f) : hostRate (rate)
    {
        osc.setSampleRate (rate);
        a = std::exp (-2.0 * kPi * 25.0 / rate);
        b0 = (1.0 + a) / 2.0;
    }

    void start (const Bytes* bytes)
    {
        osc.setSample (readNoiseSampleRecord (bytes));
        osc.updateBlock (32);
        osc.start();
        xl = yl = xr = yr = 0.0;
    }

    struct Inputs
    {
        double left, right;
    };

    Inputs next()
    {
        float l = 0.0f, r = 0.0f, m = 0.0f;
        osc.render (&l, &r, &m);
        lastLeft = l;
        lastRight = r;
        lastMono = m;
        const double ylNew = l / 2.0, yrNew = r / 2.0;
        xl += (ylNew - a * yl) / b0;
        xr += (yrNew - a * yr) / b0;
        yl = ylNew;
        yr = yrNew;
        return { xl, xr };
    }

    float hostRate;
    NoiseSampleOsc osc;
    double a = 0.0, b0 = 1.0;
    double xl = 0.0, yl = 0.0, xr = 0.0, yr = 0.0;
    float lastLeft = 0.0f, lastRight = 0.0f, lastMono = 0.0f;
};
} // namespace

//==============================================================================
TEST (StoreNoiseSample, WritesTheRecordLayout)
{
    const auto fraction = [] (int i) { return (float) i / 1000.0f; };
    const Bytes b = record (1000, 44100.0f, fraction, [&] (int i) { return -fraction (i); });
    ASSERT_EQ (b.size(), 8008u);
    EXPECT_EQ (floatAt (b, 0), 44100.0f);
    EXPECT_EQ (floatAt (b, 1), 1000.0f);
    for (int i : { 0, 1, 500, 999 })
    {
        EXPECT_EQ (floatAt (b, 2 + (size_t) i), fraction (i));
        EXPECT_EQ (floatAt (b, 1002 + (size_t) i), -fraction (i));
    }

    // Louder values than an imported file holds are limited to what a state loads again.
    const Bytes loud = record (2, 48000.0f, [] (int) { return 65536.0f; }, [] (int) { return -1.5f; });
    EXPECT_EQ (floatAt (loud, 2), largestSampleValue);
    EXPECT_EQ (floatAt (loud, 5), -largestSampleValue);

    // Values that are not finite are stored as 0: the record loads again.
    const Bytes cleaned = record (3, 48000.0f, [] (int i) { return i == 1 ? notANumber : 1.0f; }, [] (int i) { return i == 2 ? -infinity : 1.0f; });
    EXPECT_EQ (floatAt (cleaned, 3), 0.0f);
    EXPECT_EQ (floatAt (cleaned, 7), 0.0f);
    EXPECT_EQ (floatAt (cleaned, 6), 1.0f);
}

TEST (StoreNoiseSample, EmptiesTheBlockForWhatCannotBeASample)
{
    const std::vector<float> channel (16, 0.5f);
    struct Case
    {
        const char* what;
        int frames;
        float rate;
        const float* left;
        const float* right;
    };
    const Case cases[] {
        { "no frames", 0, 44100.0f, channel.data(), channel.data() },
        { "negative frames", -5, 44100.0f, channel.data(), channel.data() },
        { "more frames than a sample may hold", (int) maxSampleFrames + 1, 44100.0f, channel.data(), channel.data() },
        { "rate 0", 16, 0.0f, channel.data(), channel.data() },
        { "negative rate", 16, -44100.0f, channel.data(), channel.data() },
        { "rate not a number", 16, notANumber, channel.data(), channel.data() },
        { "infinite rate", 16, infinity, channel.data(), channel.data() },
        { "no left channel", 16, 44100.0f, nullptr, channel.data() },
        { "no right channel", 16, 44100.0f, channel.data(), nullptr },
    };
    for (const auto& c : cases)
    {
        Bytes block = rampRecord (10, 44100.0f);
        storeNoiseSample (block, c.frames, c.rate, c.left, c.right);
        EXPECT_TRUE (block.empty()) << c.what;
    }
}

//==============================================================================
TEST (NoiseSampleOsc, StartsAtTheCubedOffsetAndReadsAcrossTheSample)
{
    // L = 1000 at the host rate, offset 0.5: start at 0.95 * 0.125 * 1000 = 118.75; the read
    // spreads the frames over the length, so position p reads (L - 1) p / L.
    NoiseFixture f (44100.0f);
    const Bytes ramp = rampRecord (1000, 44100.0f);
    f.osc.offset = 0.5f;
    f.start (&ramp);
    EXPECT_DOUBLE_EQ (f.osc.getPosition(), 118.75);

    for (int n = 0; n < 200; ++n)
    {
        const auto in = f.next();
        const double p = 118.75 + n;
        ASSERT_NEAR (in.left, 999.0 * p / 1000.0, 2e-3) << n;
        ASSERT_NEAR (in.right, -999.0 * p / 1000.0, 2e-3) << n;
    }

    // Offset 1: a one-shot starts at 95 % of its length.
    f.osc.offset = 1.0f;
    f.osc.loop = false;
    f.start (&ramp);
    EXPECT_DOUBLE_EQ (f.osc.getPosition(), 950.0);
}

TEST (NoiseSampleOsc, LoopKeepsItsOvershootAndOneShotFallsSilent)
{
    // Half a frame per sample (rates where every step is exact), L = 1000, offset 0.5: from
    // 118.75 the 1763rd step reaches 1000.25, which wraps to 0.25 + 118.75 = 119.
    const Bytes ramp = rampRecord (1000, 16384.0f);
    for (const bool loop : { true, false })
    {
        NoiseFixture f (32768.0f);
        f.osc.offset = 0.5f;
        f.osc.loop = loop;
        f.start (&ramp);

        for (int n = 0; n < 1762; ++n)
            f.next();
        EXPECT_EQ (f.osc.getPosition(), 999.75);
        EXPECT_NEAR (f.next().left, 999.0 * 999.75 / 1000.0, 2e-2);
        EXPECT_EQ (f.osc.getPosition(), 119.0) << "the overshoot carries over";
        EXPECT_EQ (f.osc.isFinished(), ! loop);

        if (loop)
        {
            EXPECT_NEAR (f.next().left, 999.0 * 119.0 / 1000.0, 2e-2);
        }
        else
        {
            for (int n = 0; n < 100; ++n)
                ASSERT_NEAR (f.next().left, 0.0, 2e-2) << n;
        }
    }
}

TEST (NoiseSampleOsc, PlaybackRateFollowsSampleRateKeyAndPitch)
{
    struct Case
    {
        float sampleRate;
        float key;
        bool keyTrack;
        float semitones;
        double framesPerSample;
    };
    const Case cases[] {
        { 48000.0f, 60.0f, true, 0.0f, 1.0 },
        { 48000.0f, 72.0f, true, 0.0f, 2.0 },          // key 72 against 60: twice the rate
        { 48000.0f, 48.0f, true, 0.0f, 0.5 },
        { 48000.0f, 72.0f, false, 0.0f, 1.0 },         // without key tracking every key alike
        { 24000.0f, 60.0f, false, 0.0f, 0.5 },         // the sample's own rate counts
        { 48000.0f, 60.0f, false, 12.0f, 2.0 },
        { 48000.0f, 60.0f, false, -24.0f, 0.25 },
        { 48000.0f, 60.0f, false, 100.0f, 16.0 },      // beyond +48 semitones: +48
    };
    for (const auto& c : cases)
    {
        NoiseFixture f (48000.0f);
        const Bytes ramp = rampRecord (100000, c.sampleRate);
        f.osc.key = c.key;
        f.osc.keyTrack = c.keyTrack;
        f.osc.semitones = c.semitones;
        f.start (&ramp);
        for (int n = 0; n < 64; ++n)
            f.next();
        EXPECT_NEAR (f.osc.getPosition(), 64.0 * c.framesPerSample, 64.0 * c.framesPerSample * 1e-4)
            << "rate " << c.sampleRate << ", key " << c.key << ", semitones " << c.semitones;
    }
}

//==============================================================================
TEST (NoiseSampleOsc, NoiseOnANewThreadStartsWithTheRuntimeSequence)
{
    // Without a sample the input is rand () / 32767 * 0.75, the same on both sides.
    std::vector<double> inputs;
    std::thread ([&] {
        NoiseFixture f;
        f.start (nullptr);
        for (int n = 0; n < 5; ++n)
        {
            const auto in = f.next();
            EXPECT_EQ (f.lastLeft, f.lastRight);
            inputs.push_back (in.left);
        }
    }).join();

    const int expected[] { 41, 18467, 6334, 26500, 19169 };
    ASSERT_EQ (inputs.size(), 5u);
    for (size_t n = 0; n < 5; ++n)
        EXPECT_NEAR (inputs[n], expected[n] / 32767.0 * 0.75, 1e-5) << n;
}

TEST (NoiseSampleOsc, NoiseIsBoundedAndFreeOfDirectCurrent)
{
    NoiseFixture f (48000.0f);
    f.start (nullptr);
    double sum = 0.0, squares = 0.0;
    constexpr int n = 48000;
    for (int i = 0; i < 4800; ++i)                     // the blocker settles in 0.1 s
        f.next();
    for (int i = 0; i < n; ++i)
    {
        f.next();
        ASSERT_EQ (f.lastLeft, f.lastRight) << "left and right differ before the pan";
        ASSERT_LE (std::abs (f.lastLeft), 2.0f * 0.75f);
        ASSERT_FLOAT_EQ (f.lastMono, 2.0f * f.lastLeft);   // not panned: 4 y
        sum += f.lastLeft;
        squares += (double) f.lastLeft * f.lastLeft;
    }
    // Input uniform over 0..0.75 (mean 0.375) times 2: the mean goes, the spread stays.
    EXPECT_NEAR (sum / n, 0.0, 0.01);
    EXPECT_NEAR (std::sqrt (squares / n), 2.0 * 0.75 / std::sqrt (12.0), 0.03);
}

TEST (NoiseSampleOsc, PanAndVolumeShareOutTheSignal)
{
    // Pan 0 sends everything left, volume 0.25 is a gain of 1.
    NoiseFixture f;
    const Bytes dc = record (1000, 48000.0f, [] (int) { return 1.0f; }, [] (int) { return 1.0f; });
    f.osc.pan = 0.0f;
    f.osc.volume = 0.25f;
    f.start (&dc);
    f.next();
    EXPECT_NEAR (f.lastLeft, f.b0, 1e-6);             // y = b0 x for the first sample
    EXPECT_EQ (f.lastRight, 0.0f);
    EXPECT_NEAR (f.lastMono, f.b0, 1e-6);
}

//==============================================================================
TEST (NoiseSampleOsc, HostileRecordsPlayNoise)
{
    // Every sample value is 100: a read of the sample would show, noise stays within 0..0.75.
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] {
        { "the default 4 zero bytes", Bytes (4, 0) },
        { "shorter than the header", Bytes (6, 0x40) },
        { "more frames than bytes", rawRecord (44100.0f, 1000.0f, 20, 100.0f) },
        { "fewer frames than bytes", rawRecord (44100.0f, 5.0f, 20, 100.0f) },
        { "no frames", rawRecord (44100.0f, 0.0f, 0, 100.0f) },
        { "negative frames", rawRecord (44100.0f, -10.0f, 20, 100.0f) },
        { "fractional frames", rawRecord (44100.0f, 9.5f, 20, 100.0f) },
        { "frames not a number", rawRecord (44100.0f, notANumber, 20, 100.0f) },
        { "more frames than a sample may hold", rawRecord (44100.0f, (float) maxSampleFrames * 2.0f, 20, 100.0f) },
        { "rate 0", rawRecord (0.0f, 10.0f, 20, 100.0f) },
        { "negative rate", rawRecord (-44100.0f, 10.0f, 20, 100.0f) },
        { "rate not a number", rawRecord (notANumber, 10.0f, 20, 100.0f) },
        { "infinite rate", rawRecord (infinity, 10.0f, 20, 100.0f) },
    };
    for (const auto& c : cases)
    {
        NoiseFixture f;
        f.osc.offset = 0.7f;
        f.start (&c.bytes);
        for (int n = 0; n < 2000; ++n)
        {
            const auto in = f.next();
            ASSERT_GE (in.left, -1e-3) << c.what << ", sample " << n;
            ASSERT_LE (in.left, 0.75 + 1e-3) << c.what << ", sample " << n;
        }
    }

    // A sound record of the same values plays them.
    NoiseFixture f;
    const Bytes sound = rawRecord (44100.0f, 10.0f, 20, 100.0f);
    f.start (&sound);
    EXPECT_NEAR (f.next().left, 100.0, 1e-3);
}

TEST (NoiseSampleOsc, ASampleArrivingMidNoteIsReadWithinItsBounds)
{
    // A note sounding on a long sample carries its position to a short one; a note sounding
    // without one (position below 0) reads from the start.
    NoiseFixture f;
    const Bytes longRamp = rampRecord (100000, 48000.0f), shortRamp = rampRecord (10, 48000.0f);
    f.osc.offset = 1.0f;
    f.start (&longRamp);
    f.next();
    f.osc.setSample (readNoiseSampleRecord (&shortRamp));
    f.osc.updateBlock (32);
    for (int n = 0; n < 100; ++n)
    {
        const auto in = f.next();
        ASSERT_GE (in.left, -1e-2);
        ASSERT_LE (in.left, 9.0 + 1e-2);
    }

    NoiseFixture g;
    g.osc.offset = 1.0f;
    g.start (nullptr);
    g.next();
    EXPECT_LT (g.osc.getPosition(), 0.0);
    g.osc.setSample (readNoiseSampleRecord (&shortRamp));
    g.osc.updateBlock (32);
    EXPECT_NEAR (g.next().left, 0.0, 1e-6);
}

TEST (NoiseSampleOsc, ValuesThatAreNotFinitePlayAsSilence)
{
    // Frames 4 and 5 are not finite (a record from outside): their reads give 0, and the DC
    // blocker goes on with the finite frames after them.
    Bytes bytes = rawRecord (48000.0f, 10.0f, 20, 1.0f);
    writeLittleEndianFloat (bytes.data() + 8 + 4 * 4, notANumber);
    writeLittleEndianFloat (bytes.data() + 8 + 4 * 5, infinity);
    NoiseFixture f;
    f.start (&bytes);
    for (int n = 0; n < 30; ++n)
    {
        f.next();
        ASSERT_TRUE (std::isfinite (f.lastLeft) && std::isfinite (f.lastRight)) << n;
    }
    EXPECT_NE (f.lastLeft, 0.0f);
}

TEST (NoiseSampleOsc, CallerFieldsOutOfRangeAreLimited)
{
    NoiseFixture f;
    const Bytes ramp = rampRecord (1000, 48000.0f);
    f.osc.setSampleRate (0.0f);
    f.osc.setSampleRate (notANumber);
    f.osc.offset = notANumber;
    f.osc.volume = notANumber;
    f.osc.pan = 7.0f;
    f.osc.semitones = notANumber;
    f.osc.key = notANumber;
    f.osc.keyTrack = true;
    f.osc.setSample (readNoiseSampleRecord (&ramp));
    f.osc.updateBlock (0);                             // a block of at least 1
    f.osc.start();
    EXPECT_EQ (f.osc.getPosition(), 0.0);
    for (int n = 0; n < 100; ++n)
    {
        float l = 0.0f, r = 0.0f, m = 0.0f;
        f.osc.render (&l, &r, &m);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (m)) << n;
    }
    EXPECT_TRUE (std::isfinite (f.osc.getPosition()));
}

TEST (NoiseSampleOsc, UpdateAndRenderAllocateNothing)
{
    NoiseFixture f;
    const Bytes ramp = rampRecord (1000, 44100.0f);
    f.start (&ramp);
    const test::AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        f.osc.setSample (readNoiseSampleRecord (block % 2 == 0 ? &ramp : nullptr));
        f.osc.updateBlock (32);
        for (int n = 0; n < 32; ++n)
            f.next();
    }
    EXPECT_EQ (counter.count(), 0u);
}
