#include "dsp/MathConstants.h"
#include "dsp/SubBlockSize.h"
#include "engine/CVoiceFilter.h"
#include "engine/filters/CHyperComb.h"

#include "dsp/PitchTable.h"
#include "support/AllocationCounter.h"
#include "support/ScopedReferenceTuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{
struct Tracking
{
    float note = 52.0f, velocity = 0.0f, keyTrack = 0.0f, velocityTrack = 0.0f, cutoffModulation = 0.0f;
};

void configure (CVoiceFilter& filter, int type, float cutoff, float resonance, float envelopeAmount = 0.0f,
                const Tracking& t = {})
{
    filter.setTracking (t.note, t.velocity, t.keyTrack, t.velocityTrack, t.cutoffModulation);
    filter.setParameters (cutoff, resonance, envelopeAmount, type, kSubBlockSize);
}

// Root mean square of a filter's left output for a sine after it has settled.
double sineGain (int type, float cutoff, double hertz, float sampleRate = 44100.0f)
{
    CVoiceFilter filter;
    filter.setSampleRate (sampleRate);
    filter.setOn (true);
    configure (filter, type, cutoff, 0.0f);
    const double amplitude = 0.1;
    const int settle = (int) sampleRate / 4, measure = (int) sampleRate / 4;
    double sum = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        float left = (float) (amplitude * std::sin (2.0 * kPi * hertz * i / sampleRate));
        float right = left;
        if (i % kSubBlockSize == 0)
            configure (filter, type, cutoff, 0.0f);
        filter.process (0.0f, left, right);
        if (i >= settle)
            sum += (double) left * left;
    }
    return std::sqrt (sum / measure) / (amplitude / std::sqrt (2.0));
}

struct SweepResult
{
    bool finite = true;
    double peak = 0.0;
};

// A 110 Hz saw at the given level with a burst of full-level steps half-way, while the
// envelope moves the cutoff by up to half the type's span and back.
SweepResult sweep (int type, float sampleRate, float cutoff, float resonance, float level, int samples)
{
    CVoiceFilter filter;
    filter.setSampleRate (sampleRate);
    filter.setOn (true);
    filter.reset();

    SweepResult result;
    double phase = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        if (i % kSubBlockSize == 0)
            configure (filter, type, cutoff, resonance, 0.5f, { 60.0f, 1.0f, 0.5f, 0.5f, 0.0f });
        const float env = (float) std::abs (1.0 - 2.0 * i / samples);
        phase += 110.0 / sampleRate;
        phase -= std::floor (phase);
        const bool burst = i > samples / 2 && i < samples / 2 + 64;
        float left = level * (burst ? ((i / 3) % 2 ? 1.0f : -1.0f) : (float) (2.0 * phase - 1.0));
        float right = -left;
        filter.process (env, left, right);
        if (! std::isfinite (left) || ! std::isfinite (right))
        {
            result.finite = false;
            return result;
        }
        result.peak = std::max ({ result.peak, (double) std::abs (left), (double) std::abs (right) });
    }
    return result;
}
} // namespace

class VoiceFilterSweep : public ::testing::TestWithParam<int>
{
};

// Every type at every supported rate, over the knob ranges and the drive levels (the voice's
// gain into the filters, 0 to 24 dB): the output stays finite and within 24 times the input's
// peak (full resonance rings at up to about 14 times a unit input). Below 44.1 kHz the cutoff
// range reaches past what the models can run.
TEST_P (VoiceFilterSweep, OutputStaysFiniteAndBounded)
{
    const int type = GetParam();
    for (float sampleRate : { 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (float cutoff : { 20.0f, 60.0f, 100.0f, 135.2f })
            for (float resonance : { 0.0f, 0.5f, 1.0f })
                for (float driveDb : { 0.0f, 12.0f, 24.0f })
                {
                    const float level = std::pow (10.0f, driveDb / 20.0f);
                    const SweepResult r = sweep (type, sampleRate, cutoff, resonance, level, 4096);
                    ASSERT_TRUE (r.finite) << sampleRate << " Hz, cutoff " << cutoff << ", resonance " << resonance << ", drive " << driveDb;
                    EXPECT_LT (r.peak, 24.0 * level) << sampleRate << " Hz, cutoff " << cutoff << ", resonance " << resonance << ", drive " << driveDb;
                }
}

INSTANTIATE_TEST_SUITE_P (Types, VoiceFilterSweep, ::testing::Range (0, (int) kNumFilterTypes));

struct CutoffCase
{
    const char* name;
    int type;
    float knob, env, envelopeAmount;
    Tracking tracking;
    float expectedNote;
};

class VoiceFilterCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

// The knob's 20..135.2 is mapped onto the type's range (13: 45..128, 15: 22..111, 16: 90..135,
// the others 20..135.2); the envelope and the cutoff modulation move it by the type's span
// (83, 89, 45, 115.2); key tracking is centred on note 52; full velocity tracking adds half
// the span; the result stays within the type's range.
TEST_P (VoiceFilterCutoff, MapsKnobEnvelopeAndTracking)
{
    const CutoffCase c = GetParam();
    CVoiceFilter filter;
    configure (filter, c.type, c.knob, 0.0f, c.envelopeAmount, c.tracking);
    EXPECT_NEAR (filter.computeCutoff (c.env), c.expectedNote, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, VoiceFilterCutoff, ::testing::Values (
    CutoffCase { "crispTop", 13, 135.2f, 0.0f, 0.0f, {}, 128.0f },
    CutoffCase { "crispMiddle", 13, 77.6f, 0.0f, 0.0f, {}, 86.5f },
    CutoffCase { "bandPassBottom", 15, 20.0f, 0.0f, 0.0f, {}, 22.0f },
    CutoffCase { "bandPassTop", 15, 135.2f, 0.0f, 0.0f, {}, 111.0f },
    CutoffCase { "combMiddle", 16, 77.6f, 0.0f, 0.0f, {}, 112.5f },
    CutoffCase { "subtleKnob", 14, 60.0f, 0.0f, 0.0f, {}, 60.0f },
    CutoffCase { "keyTrackOctave", 14, 60.0f, 0.0f, 0.0f, { 64.0f, 0.0f, 1.0f, 0.0f, 0.0f }, 72.0f },
    CutoffCase { "keyTrackHalfBelow", 1, 60.0f, 0.0f, 0.0f, { 40.0f, 0.0f, 0.5f, 0.0f, 0.0f }, 54.0f },
    CutoffCase { "envelopeDownSpansSubtle", 14, 135.2f, 1.0f, -1.0f, {}, 20.0f },
    CutoffCase { "envelopeDownSpansCrisp", 13, 135.2f, 1.0f, -1.0f, {}, 45.0f },
    CutoffCase { "envelopeDownSpansBandPass", 15, 135.2f, 1.0f, -1.0f, {}, 22.0f },
    CutoffCase { "envelopeDownSpansComb", 16, 135.2f, 1.0f, -1.0f, {}, 90.0f },
    CutoffCase { "envelopeUpSpansComb", 16, 20.0f, 1.0f, 1.0f, {}, 135.0f },
    CutoffCase { "envelopeQuarter", 7, 60.0f, 0.5f, 0.5f, {}, 88.8f },
    CutoffCase { "velocityTrack", 4, 60.0f, 0.0f, 0.0f, { 52.0f, 1.0f, 0.0f, 1.0f, 0.0f }, 117.6f },
    CutoffCase { "velocityTrackNegative", 4, 60.0f, 0.0f, 0.0f, { 52.0f, 0.5f, 0.0f, -0.5f, 0.0f }, 45.6f },
    CutoffCase { "modulationBandPass", 15, 77.6f, 0.0f, 0.0f, { 52.0f, 0.0f, 0.0f, 0.0f, 0.1f }, 75.4f },
    CutoffCase { "limitedAtTop", 14, 135.2f, 0.0f, 0.0f, { 127.0f, 0.0f, 1.0f, 0.0f, 0.0f }, 135.2f },
    CutoffCase { "limitedAtBottom", 13, 20.0f, 0.0f, 0.0f, { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, 45.0f },
    CutoffCase { "modulationNotANumber", 15, 77.6f, 0.0f, 0.0f,
                 { 52.0f, 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN() }, 22.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Knob moves glide over the sub-block and arrive exactly at its end.
TEST (VoiceFilter, CutoffGlidesOverTheSubBlock)
{
    CVoiceFilter filter;
    configure (filter, 14, 40.0f, 0.0f);
    filter.computeCutoff (0.0f);
    configure (filter, 14, 104.0f, 0.0f);
    for (int i = 1; i < kSubBlockSize / 2; ++i)
        filter.computeCutoff (0.0f);
    EXPECT_NEAR (filter.computeCutoff (0.0f), 72.0f, 1e-3f);
    for (int i = kSubBlockSize / 2 + 1; i < kSubBlockSize; ++i)
        filter.computeCutoff (0.0f);
    EXPECT_NEAR (filter.computeCutoff (0.0f), 104.0f, 1e-4f);
    EXPECT_NEAR (filter.computeCutoff (0.0f), 104.0f, 1e-4f);
}

struct ResonanceCase
{
    int type;
    float knob, effective;
};

class VoiceFilterResonance : public ::testing::TestWithParam<ResonanceCase>
{
};

// The fat types (7 to 12) take 1 - (1 - r)^2, the subtle low-pass (14) r^2, the others r.
TEST_P (VoiceFilterResonance, MapsTheKnobPerType)
{
    const ResonanceCase c = GetParam();
    CVoiceFilter filter;
    configure (filter, c.type, 60.0f, c.knob);
    EXPECT_FLOAT_EQ (filter.getResonance(), c.effective);
}

INSTANTIATE_TEST_SUITE_P (Table, VoiceFilterResonance, ::testing::Values (
    ResonanceCase { 7, 0.0f, 0.0f },
    ResonanceCase { 7, 0.5f, 0.75f },
    ResonanceCase { 12, 0.2f, 0.36f },
    ResonanceCase { 10, 1.0f, 1.0f },
    ResonanceCase { 14, 0.5f, 0.25f },
    ResonanceCase { 14, 0.9f, 0.81f },
    ResonanceCase { 1, 0.5f, 0.5f },
    ResonanceCase { 13, 0.3f, 0.3f },
    ResonanceCase { 15, 0.3f, 0.3f },
    ResonanceCase { 16, 0.7f, 0.7f }));

// Type "Off", and a type outside the list, leave the sample exactly as it was.
TEST (VoiceFilter, OffPassesTheSampleUnchanged)
{
    for (int type : { 0, -1, 17 })
    {
        CVoiceFilter filter;
        filter.setOn (true);
        configure (filter, type, 60.0f, 1.0f);
        for (int i = 0; i < 100; ++i)
        {
            const float in = (float) std::sin (0.37 * i) * 3.0f;
            float left = in, right = -in;
            filter.process (1.0f, left, right);
            ASSERT_EQ (left, in) << "type " << type;
            ASSERT_EQ (right, -in) << "type " << type;
        }
    }
}

struct ResponseCase
{
    int type;
    FilterOutput response;
};

class VoiceFilterResponse : public ::testing::TestWithParam<ResponseCase>
{
};

// Each type has the response its name says. With the cutoff at note 72 (523 Hz; for the
// band-pass type the band centre, 1.25 to 2 times it): a low-pass passes three octaves below
// at least 4 times louder than three octaves above, a high-pass the reverse, and a band-pass
// is at least 4 times quieter four octaves either side than at its centre.
TEST_P (VoiceFilterResponse, PassesItsBand)
{
    const ResponseCase c = GetParam();
    // The knob value that puts this type's cutoff at note 72.
    const float lowest = c.type == 13 ? 45.0f : c.type == 15 ? 22.0f : 20.0f;
    const float highest = c.type == 13 ? 128.0f : c.type == 15 ? 111.0f : 135.2f;
    const float knob = 20.0f + (72.0f - lowest) / (highest - lowest) * 115.2f;
    const double cutoffHertz = pitchToFrequency (72.0f);
    const double centre = c.type == 15 ? cutoffHertz * 1.6 : cutoffHertz;
    const double spread = c.response == FilterOutput::bandPass ? 16.0 : 8.0;

    const double below = sineGain (c.type, knob, centre / spread);
    const double at = sineGain (c.type, knob, centre);
    const double above = sineGain (c.type, knob, centre * spread);

    switch (c.response)
    {
        case FilterOutput::lowPass:
            EXPECT_GT (below, 4.0 * above);
            EXPECT_GT (below, 0.25);
            break;
        case FilterOutput::highPass:
            EXPECT_GT (above, 4.0 * below);
            EXPECT_GT (above, 0.25);
            break;
        case FilterOutput::bandPass:
            EXPECT_GT (at, 4.0 * below);
            EXPECT_GT (at, 4.0 * above);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (Types, VoiceFilterResponse, ::testing::Values (
    ResponseCase { 1, FilterOutput::lowPass }, ResponseCase { 2, FilterOutput::bandPass }, ResponseCase { 3, FilterOutput::highPass },
    ResponseCase { 4, FilterOutput::lowPass }, ResponseCase { 5, FilterOutput::bandPass }, ResponseCase { 6, FilterOutput::highPass },
    ResponseCase { 7, FilterOutput::lowPass }, ResponseCase { 8, FilterOutput::bandPass }, ResponseCase { 9, FilterOutput::highPass },
    ResponseCase { 10, FilterOutput::lowPass }, ResponseCase { 11, FilterOutput::bandPass }, ResponseCase { 12, FilterOutput::highPass },
    ResponseCase { 13, FilterOutput::lowPass }, ResponseCase { 14, FilterOutput::lowPass }, ResponseCase { 15, FilterOutput::bandPass }));

namespace
{
// The left output of every type for a fixed input, the filter prepared by the caller.
std::vector<float> renderAllTypes (CVoiceFilter& filter)
{
    std::vector<float> out;
    for (int type = 1; type < kNumFilterTypes; ++type)
    {
        filter.reset();
        for (int i = 0; i < 256; ++i)
        {
            if (i % kSubBlockSize == 0)
                configure (filter, type, 70.0f, 0.6f, 0.3f, { 60.0f, 0.8f, 0.5f, 0.2f, 0.0f });
            float left = (float) std::sin (0.05 * i), right = 0.5f;
            filter.process (0.7f, left, right);
            out.push_back (left);
        }
    }
    return out;
}
} // namespace

// A filter used before any sample rate is set runs at 44.1 kHz, and a rate that is not
// positive or not a number leaves the rate in force.
TEST (VoiceFilter, RunsAtTheDefaultRateUntilARateIsSet)
{
    CVoiceFilter unset;
    CVoiceFilter set;
    set.setSampleRate (48000.0f);
    set.setSampleRate (44100.0f);
    EXPECT_EQ (renderAllTypes (unset), renderAllTypes (set));

    for (float bad : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        unset.setSampleRate (bad);
    EXPECT_EQ (unset.getSampleRate(), 44100.0f);
    EXPECT_EQ (renderAllTypes (unset), renderAllTypes (set));
}

// Only a change of sample rate allocates (the comb's lines); parameters, samples, resets and
// a repeated rate do not, even after the reference tuning changed (a note start passes the
// rate again).
TEST (VoiceFilter, AllocatesNothingOnTheAudioPath)
{
    CVoiceFilter filter;
    filter.setSampleRate (96000.0f);
    setReferenceTuning (460.0f);

    const test::AllocationCounter counter;
    filter.setSampleRate (96000.0f);
    renderAllTypes (filter);   // the vector it fills is counted too
    const auto vectorAllocations = counter.count();

    const test::AllocationCounter audioPath;
    for (int type = 0; type < kNumFilterTypes; ++type)
    {
        filter.reset();
        for (int i = 0; i < 64; ++i)
        {
            if (i % kSubBlockSize == 0)
            {
                filter.setTracking (60.0f, 1.0f, 1.0f, 1.0f, 0.2f);
                filter.setParameters (100.0f, 0.9f, 1.0f, type, kSubBlockSize);
            }
            float left = 1.0f, right = -1.0f;
            filter.process (1.0f, left, right);
        }
    }
    filter.setSampleRate (96000.0f);
    const auto audioPathAllocations = audioPath.count();
    setReferenceTuning (kDefaultReferenceTuning);
    EXPECT_EQ (audioPathAllocations, 0u);
    EXPECT_LT (vectorAllocations, 20u);
}

namespace
{
std::vector<float> combImpulseResponse (CHyperComb& comb, float f, int samples)
{
    comb.setup (f, 0.5f);
    std::vector<float> response;
    for (int i = 0; i < samples; ++i)
    {
        float left = i == 0 ? 1.0f : 0.0f, right = 0.0f;
        comb.process (left, right);
        response.push_back (left);
    }
    return response;
}
} // namespace

// The comb's lines hold the period of note 78 at the rate (the lowest comb cutoff, note 90,
// an octave deeper). Every delay is at least one sample: at the highest cutoff allowed (0.48
// of the rate, a period of 2.08 samples) the shorter diffuser would otherwise read the
// oldest sample in its line, so the sound would depend on how long the lines are.
// A filter that has run at one cutoff, the tuning then moved: after a reset it sounds as a
// filter that starts at the new tuning, for a cutoff that stands still throughout.
TEST (VoiceFilter, TheCutoffFollowsTheReferenceTuning)
{
    const auto run = [] (CVoiceFilter& filter, int type) {
        std::vector<float> out;
        filter.reset();
        for (int i = 0; i < 256; ++i)
        {
            if (i % kSubBlockSize == 0)
                configure (filter, type, 70.0f, 0.6f);
            float left = (float) std::sin (0.05 * i), right = 0.5f;
            filter.process (0.0f, left, right);
            out.push_back (left);
        }
        return out;
    };

    test::ScopedReferenceTuning tuning;
    for (int type = 1; type < kNumFilterTypes; ++type)
    {
        tuning.set (440.0f);
        CVoiceFilter played;
        const auto at440 = run (played, type);

        tuning.set (460.0f);
        CVoiceFilter fresh;
        const auto expected = run (fresh, type);
        ASSERT_NE (expected, at440) << "type " << type << " hears the tuning";
        EXPECT_EQ (run (played, type), expected) << "type " << type;
    }
}

TEST (HyperComb, LinesFitTheRateAndDelaysStayWithinThem)
{
    EXPECT_EQ (CHyperComb().getLineLength(), 60) << "44.1 kHz until a rate is set";

    CHyperComb shortLines, longLines;
    shortLines.setSampleRate (22050.0f);
    longLines.setSampleRate (192000.0f);
    EXPECT_EQ (shortLines.getLineLength(), (int) std::ceil (22050.0f / pitchToFrequency (78.0f)));
    EXPECT_EQ (longLines.getLineLength(), (int) std::ceil (192000.0f / pitchToFrequency (78.0f)));

    // From the highest cutoff down to the lowest comb note at 22.05 kHz (0.067 of the rate).
    for (float f : { 0.48f, 0.3f, 0.07f })
    {
        const int samples = 4 * longLines.getLineLength();
        const std::vector<float> expected = combImpulseResponse (longLines, f, samples);
        EXPECT_EQ (combImpulseResponse (shortLines, f, samples), expected) << "f " << f;
        longLines.reset();
        shortLines.reset();
    }
}

TEST (HyperComb, EveryResetLeavesTheLinesAsANewCombHasThem)
{
    // Reset after sound, reset twice, reset with nothing run: each time the next impulse
    // response is a new comb's.
    const std::vector<float> expected = combImpulseResponse (*std::make_unique<CHyperComb>(), 0.2f, 400);
    CHyperComb comb;
    comb.reset();
    EXPECT_EQ (combImpulseResponse (comb, 0.2f, 400), expected) << "reset before any sound";
    comb.reset();
    EXPECT_EQ (combImpulseResponse (comb, 0.2f, 400), expected) << "reset after sound";
    comb.reset();
    comb.reset();
    EXPECT_EQ (combImpulseResponse (comb, 0.2f, 400), expected) << "reset twice";
}

namespace
{
// Peak of the filter's output over the given samples of a loud 55 Hz saw, with the type,
// cutoff and resonance set every sub-block.
float runSaw (CVoiceFilter& filter, int type, float cutoff, float resonance, int samples, int& clock)
{
    float peak = 0.0f;
    for (int i = 0; i < samples; ++i, ++clock)
    {
        if (clock % kSubBlockSize == 0)
            configure (filter, type, cutoff, resonance);
        const double phase = std::fmod (55.0 * clock / 44100.0, 1.0);
        float left = (float) (4.0 * phase - 2.0), right = left;
        filter.process (0.0f, left, right);
        peak = std::max ({ peak, std::abs (left), std::abs (right) });
    }
    return peak;
}
} // namespace

// A type of another model taken up again starts from rest: the state it was left with, long
// ago, must not come out as a burst. Each visit fills a model's state with a resonant low
// cutoff, moves to another model, and comes back to a type of the first.
TEST (VoiceFilter, ReturningToAModelGivesNoBurst)
{
    struct Visit
    {
        int stir, away, back;
    };
    for (const Visit v : { Visit { kFilterDirtyLowPass, kFilterSubtleLowPass, kFilterDirtyHighPass },
                           Visit { kFilterDirtyLowPass, kFilterFatHighPass12, kFilterDirtyHighPass },
                           Visit { kFilterDirtyBandPass, kFilterHyperComb, kFilterDirtyBandPass },
                           Visit { kFilterCleanLowPass, kFilterCrispLowPass, kFilterCleanHighPass },
                           Visit { kFilterFatLowPass24, kFilterDirtyLowPass, kFilterFatHighPass24 },
                           Visit { kFilterBandPass, kFilterCleanLowPass, kFilterBandPass } })
    {
        CVoiceFilter filter;
        filter.setOn (true);
        int clock = 0;
        runSaw (filter, v.stir, 30.0f, 1.0f, 22050, clock);
        runSaw (filter, v.away, 60.0f, 0.5f, 11025, clock);
        const float returned = runSaw (filter, v.back, 70.0f, 0.0f, 4096, clock);

        CVoiceFilter fresh;
        fresh.setOn (true);
        int freshClock = clock - 4096;
        const float expected = runSaw (fresh, v.back, 70.0f, 0.0f, 4096, freshClock);
        EXPECT_LT (returned, 2.0f * expected) << "types " << v.stir << ", " << v.away << ", " << v.back;
    }
}

namespace
{
// Peak of a filter's output for a five-note saw chord (peak 2) while its cutoff and
// resonance jump at random every few sub-blocks.
float chordUnderRandomSettings (int type, float sampleRate, unsigned seed)
{
    CVoiceFilter filter;
    filter.setSampleRate (sampleRate);
    filter.setOn (true);
    filter.setTracking (60.0f, 0.8f, 0.5f, 0.0f, 0.0f);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const double hertz[] = { 130.8, 196.0, 261.6, 329.6, 392.0 };
    double phases[5] = {};
    float cutoff = 60.0f, resonance = 0.5f, peak = 0.0f;
    for (int block = 0; block < (int) (2.0f * sampleRate) / kSubBlockSize; ++block)
    {
        if (block % 4 == 0)
        {
            cutoff = 20.0f + 115.2f * unit (random);
            resonance = unit (random);
        }
        configure (filter, type, cutoff, resonance, 0.0f, { 60.0f, 0.8f, 0.5f, 0.0f, 0.0f });
        for (int i = 0; i < kSubBlockSize; ++i)
        {
            float x = 0.0f;
            for (int k = 0; k < 5; ++k)
            {
                phases[k] += hertz[k] / sampleRate;
                phases[k] -= std::floor (phases[k]);
                x += (float) (0.4 * phases[k] - 0.2);
            }
            float left = x, right = x;
            filter.process (0.0f, left, right);
            peak = std::max ({ peak, std::abs (left), std::abs (right) });
        }
    }
    return peak;
}
} // namespace

// The clean and dirty models ease their resonance near the top of the band; below 44.1 kHz
// the cutoff range reaches further up the band, and they must ease there just as much.
TEST (VoiceFilter, LowRatesRingNoLouderThanTheDefaultRate)
{
    for (int type : { (int) kFilterCleanLowPass, (int) kFilterCleanBandPass, (int) kFilterDirtyLowPass, (int) kFilterDirtyBandPass })
        for (unsigned seed : { 1u, 2u })
        {
            const float atDefaultRate = chordUnderRandomSettings (type, 44100.0f, seed);
            for (float rate : { 8000.0f, 11025.0f, 16000.0f, 22050.0f })
                EXPECT_LT (chordUnderRandomSettings (type, rate, seed), 2.0f * atDefaultRate)
                    << "type " << type << " at " << rate << " Hz, seed " << seed;
        }
}

TEST (CVoiceFilter, SkippedSamplesLeaveTheNextNoteAsProcessedSamplesWould)
{
    // A slot that skips a run (its voice silent) and one that processes it must give the
    // same samples after both are reset for the next note: the ramps stand where processing
    // would leave them, and no design the model keeps depends on the skipped samples. Every
    // type, with the knobs and the type moving during the skipped run.
    for (int type = 0; type < kNumFilterTypes; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        const int laterType = (type + 5) % kNumFilterTypes;
        CVoiceFilter processed, skipped;
        std::mt19937 random (11);
        std::uniform_real_distribution<float> loud (-2.0f, 2.0f);
        for (auto* filter : { &processed, &skipped })
        {
            filter->setSampleRate (48000.0f);
            filter->setOn (true);
            configure (*filter, type, 70.0f, 0.5f, 0.6f);
        }

        for (int block = 0; block < 6; ++block)
        {
            for (auto* filter : { &processed, &skipped })
                configure (*filter, block < 3 ? type : laterType, 60.0f + 9.0f * (float) block, 0.2f * (float) block, 0.8f);
            for (int i = 0; i < kSubBlockSize; ++i)
            {
                float left = loud (random), right = loud (random);
                processed.process (0.01f * (float) i, left, right);
            }
            skipped.skip (kSubBlockSize);
        }
        EXPECT_EQ (processed.getResonance(), skipped.getResonance());

        processed.reset();
        skipped.reset();
        for (int block = 0; block < 3; ++block)
        {
            for (auto* filter : { &processed, &skipped })
                configure (*filter, type, 100.0f - 10.0f * (float) block, 0.7f, -0.4f);
            for (int i = 0; i < kSubBlockSize; ++i)
            {
                const float x = loud (random), y = loud (random), env = 0.03f * (float) i;
                float l1 = x, r1 = y, l2 = x, r2 = y;
                processed.process (env, l1, r1);
                skipped.process (env, l2, r2);
                ASSERT_EQ (l1, l2) << "block " << block << ", sample " << i;
                ASSERT_EQ (r1, r2) << "block " << block << ", sample " << i;
            }
        }
    }
}
