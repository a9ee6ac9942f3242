#include "dsp/PitchTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zarvo;

namespace
{
// Pitch of a note as the instrument plays it: the table is read with a spacing of
// 255000 steps over 170 notes while it was filled with 254999, so note n sounds at
// n * 255000 / 254999, and everything from the last table entry up is note 170.
double expectedHertz (double note, double tuning)
{
    if (std::isnan (note))
        note = 0.0;
    note = std::clamp (note, 0.0, 170.0);
    const double played = std::min (note * 255000.0 / 254999.0, 170.0);
    return tuning * std::pow (2.0, (played - 69.0) / 12.0);
}

// The reference tuning is process-wide: every test leaves it as it found it.
class PitchTableTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = getReferenceTuning(); setReferenceTuning (440.0f); }
    void TearDown() override { setReferenceTuning (saved); }
    float saved = 440.0f;
};
} // namespace

TEST_F (PitchTableTest, A4IsSlightlySharpOfTheTuning)
{
    EXPECT_NEAR (pitchToFrequency (69.0f), 440.0 * 1.0000156, 0.0005);
    EXPECT_NEAR (pitchToFrequency (69.0f), 440.0069, 0.0005);
}

TEST_F (PitchTableTest, NotesFollowTheTableSpacingAndClamp)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float notes[] = { -1000.0f, -inf, 0.0f, 0.5f, 21.0f, 60.0f, 60.37f, 99.99f,
                            127.0f, 169.9f, 169.9995f, 170.0f, 500.0f, inf,
                            std::numeric_limits<float>::quiet_NaN() };

    for (float note : notes)
    {
        const double expected = expectedHertz (note, 440.0);
        EXPECT_NEAR (pitchToFrequency (note), expected, expected * 3e-6) << "note " << note;
    }

    // The ends stated plainly.
    EXPECT_NEAR (pitchToFrequency (-3.0f), 8.1758, 0.0005);
    EXPECT_NEAR (pitchToFrequency (171.0f), 150356.0, 1.0);
}

TEST_F (PitchTableTest, NoteSixtyIsReadAFractionOfASemitoneSharp)
{
    // 0.0004 semitone is 2.3e-5 relative: the equal-tempered value must not be what we get.
    const double tempered = 440.0 * std::pow (2.0, (60.0 - 69.0) / 12.0);
    const double ratio = pitchToFrequency (60.0f) / tempered;
    EXPECT_NEAR (std::log2 (ratio) * 12.0, 60.0 / 254999.0, 0.00003);
}

TEST_F (PitchTableTest, ReferenceTuningAcceptsOnly420To460)
{
    struct Case { float request; float stored; };
    const Case cases[] = {
        { 432.0f, 432.0f }, { 420.0f, 420.0f }, { 460.0f, 460.0f },
        { 419.9f, 440.0f }, { 460.1f, 440.0f }, { -440.0f, 440.0f },
        { std::numeric_limits<float>::quiet_NaN(), 440.0f },
        { std::numeric_limits<float>::infinity(), 440.0f },
    };

    for (const auto& c : cases)
    {
        setReferenceTuning (440.0f);
        const float returned = setReferenceTuning (c.request);
        if (std::isnan (c.request))
            EXPECT_TRUE (std::isnan (returned));
        else
            EXPECT_EQ (returned, c.request);
        EXPECT_EQ (getReferenceTuning(), c.stored) << "request " << c.request;
    }
}

TEST_F (PitchTableTest, ConversionScalesWithTheTuning)
{
    setReferenceTuning (432.0f);
    EXPECT_NEAR (pitchToFrequency (57.0f), expectedHertz (57.0, 432.0), 0.001);
    EXPECT_NEAR (pitchToFrequency (69.0f), 432.0 * 1.0000156, 0.0005);
}
