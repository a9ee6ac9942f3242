/*
 * Tests check a table of F frames, each holding V-1 harmonic magnitudes and phases behind one
 * marker slot. The flat form stores all magnitude frames first, then all phase frames, each V
 * floats long. Frames are key frames or blends: a frame between two keys is a straight-line blend
 * of them, frames outside the keys copy the nearest key, and with no keys every frame copies frame
 * 0. Writes through getMagnitudes or getPhases are not re-blended until setKeyFrame or moveFrame
 * runs, which is why the fixture writes values before it sets the key flag.
 */
#include "engine/HarmonicTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
// Copies the raw bits rather than casting a pointer, so the exact pattern, including a near miss
// of the marker, reaches the table unchanged.
float floatFromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

uint32_t bitsFromFloat (float f)
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

// V is the number of floats per frame in the flat form. Slot 0 holds the marker, so only V-1 = 127
// harmonics are reachable.
constexpr int V = 128;
constexpr int F = 16;

// A wavetable whose frames each carry their own recognisable spectrum.
struct TableFixture : public ::testing::Test
{
    HarmonicTable table { V, F };

    // Each frame gets its own values: for frame 2 and harmonic 3 this gives 0.03 + 0.003 = 0.033.
    static float magnitudeOf (int frame, int k) { return (float) (frame + 1) * 0.01f + (float) k * 0.001f; }
    // Wraps at 100 steps, so frame 15 and harmonic 1 gives (105 + 1) % 100 = 6, which is 0.06.
    static float phaseOf (int frame, int k) { return (float) ((frame * 7 + k) % 100) * 0.01f; }

    void writeFrame (int frame, bool key)
    {
        float* m = table.getMagnitudes (frame);
        float* p = table.getPhases (frame);
        // Harmonic k lands at index k-1, because getMagnitudes points one past the marker slot.
        for (int k = 1; k < V; ++k)
        {
            m[k - 1] = magnitudeOf (frame, k);
            p[k - 1] = phaseOf (frame, k);
        }
        // Set last, so the re-blend it triggers sees the new values. A frame written with key
        // false is overwritten by that re-blend whenever any key exists.
        table.setKeyFrame (frame, key);
    }

    void clearAllKeys()
    {
        for (int f = 0; f < F; ++f)
            table.setKeyFrame (f, false);
    }

    // Exact equality: copied frames must be bit-identical to their source, not merely close.
    void expectFrameEquals (int frame, int source)
    {
        for (int k = 0; k < V - 1; ++k)
        {
            ASSERT_EQ (table.getMagnitudes (frame)[k], magnitudeOf (source, k + 1)) << frame << "/" << k;
            ASSERT_EQ (table.getPhases (frame)[k], phaseOf (source, k + 1)) << frame << "/" << k;
        }
    }

    void expectSameHarmonics (int a, int b)
    {
        for (int k = 0; k < V - 1; ++k)
        {
            ASSERT_EQ (table.getMagnitudes (a)[k], table.getMagnitudes (b)[k]) << a << " vs " << b;
            ASSERT_EQ (table.getPhases (a)[k], table.getPhases (b)[k]) << a << " vs " << b;
        }
    }
};
} // namespace

TEST (HarmonicTable, ConstructionIsZeroWithoutKeyFramesAndSizesAtLeastOne)
{
    HarmonicTable table (V, F);
    // findNextKeyFrame returns the first key after the given index, or -1 when there is none.
    EXPECT_EQ (table.findNextKeyFrame (-1), -1);
    EXPECT_EQ (table.getAverageLevel(), 0.0f);
    for (int f = 0; f < F; ++f)
        for (int k = 0; k < V - 1; ++k)
            ASSERT_EQ (table.getMagnitudes (f)[k], 0.0f);

    // Both sizes are raised to 1, so the flat form is one magnitude float plus one phase float.
    HarmonicTable tiny (0, -3);
    EXPECT_EQ (tiny.getValuesPerFrame(), 1);
    EXPECT_EQ (tiny.getFrameCount(), 1);
    EXPECT_EQ (tiny.getFlatSize(), 2);
}

TEST (HarmonicTable, ResetGivesTheSawInEveryFrameWithFrameZeroTheOnlyKey)
{
    HarmonicTable table (V, F);
    table.reset();

    // Only frame 0 is a key after reset, so every later frame copies its 1/k magnitudes.
    EXPECT_EQ (table.findNextKeyFrame (-1), 0);
    EXPECT_EQ (table.findNextKeyFrame (0), -1);
    for (int f = 0; f < F; ++f)
    {
        EXPECT_EQ (table.isKeyFrame (f), f == 0);
        for (int k = 1; k < V; ++k)
        {
            ASSERT_FLOAT_EQ (table.getMagnitudes (f)[k - 1], 1.0f / (float) k);
            ASSERT_EQ (table.getPhases (f)[k - 1], 0.0f);
        }
    }
    // The marker is stored as its exact bit pattern.
    EXPECT_EQ (bitsFromFloat (table.getMagnitudeFrame (0)[0]), 0x2cb5da75u);
    // Reset does not touch the average level: only loading computes it.
    EXPECT_EQ (table.getAverageLevel(), 0.0f);
}

TEST (HarmonicTable, MarkerIsComparedAsBits)
{
    // Flat data whose marker slots hold a near miss of the marker: frame 0 becomes key and
    // the rest copies of it.
    HarmonicTable source (V, F);
    std::vector<float> flat ((size_t) source.getFlatSize(), 0.0f);
    for (int f = 0; f < F; ++f)
    {
        flat[(size_t) (f * V)] = floatFromBits (0x2cb5da9cu);
        for (int k = 1; k < V; ++k)
        {
            flat[(size_t) (f * V + k)] = (float) (f + k);
            flat[(size_t) (F * V + f * V + k)] = 0.5f;
        }
    }
    // The two floats are close enough that a float comparison with tolerance would match.
    ASSERT_NEAR (floatFromBits (0x2cb5da9cu), floatFromBits (kKeyFrameMarker), 1e-16);

    HarmonicTable table (V, F);
    // No slot matches the marker bit for bit, so no key is found; loading then makes frame 0 the
    // key. Frame 0 holds f + k with f = 0, which is exactly k.
    table.loadFrom (flat.data());
    EXPECT_EQ (table.findNextKeyFrame (-1), 0);
    EXPECT_EQ (table.findNextKeyFrame (0), -1);
    for (int f = 1; f < F; ++f)
        for (int k = 1; k < V; ++k)
            ASSERT_EQ (table.getMagnitudes (f)[k - 1], (float) k);
}

TEST_F (TableFixture, FramesBetweenKeysAreStraightLineBlendsIncludingPhases)
{
    writeFrame (0, true);
    writeFrame (15, true);

    for (int k = 0; k < V - 1; ++k)
    {
        // Frame 5 lies a third of the way from key 0 to key 15. For harmonic 1 the expected
        // magnitude is 2/3 * 0.011 + 1/3 * 0.161 = 0.061.
        const float x = 5.0f / 15.0f;
        EXPECT_FLOAT_EQ (table.getMagnitudes (5)[k], (1.0f - x) * magnitudeOf (0, k + 1) + x * magnitudeOf (15, k + 1));
        // Phases are blended as plain numbers, with no wrapping around a turn.
        EXPECT_NEAR (table.getPhases (5)[k], (1.0f - x) * phaseOf (0, k + 1) + x * phaseOf (15, k + 1), 1e-6f);
    }
    EXPECT_FALSE (table.isKeyFrame (5));
    expectFrameEquals (0, 0);
    expectFrameEquals (15, 15);
}

TEST_F (TableFixture, FramesOutsideTheKeysRepeatTheNearestKey)
{
    clearAllKeys();
    writeFrame (7, true);

    for (int f = 0; f < F; ++f)
        expectFrameEquals (f, 7);
    EXPECT_EQ (table.findNextKeyFrame (-1), 7);
    EXPECT_EQ (table.findNextKeyFrame (6), 7);
    EXPECT_EQ (table.findNextKeyFrame (7), -1);
    // Indices out of range are limited, not read past the table.
    EXPECT_EQ (table.findNextKeyFrame (-50), 7);
    EXPECT_EQ (table.findNextKeyFrame (99), -1);
    EXPECT_TRUE (table.isKeyFrame (7));
    // Index 99 is limited to frame 15, which is not a key.
    EXPECT_FALSE (table.isKeyFrame (99));           // read as frame 15
}

TEST_F (TableFixture, ClearingTheLastKeyMakesEveryFrameACopyOfFrameZero)
{
    writeFrame (0, false);
    writeFrame (9, true);
    // Frame 0, though written, is re-blended into a copy of the only key.
    expectFrameEquals (0, 9);                       // frames before the only key repeat it
    writeFrame (12, false);                         // frame 12 gets its own values, not key
    table.setKeyFrame (9, false);

    EXPECT_EQ (table.findNextKeyFrame (-1), -1);
    for (int f = 1; f < F; ++f)
        expectSameHarmonics (f, 0);
    expectFrameEquals (12, 9);
}

TEST_F (TableFixture, MovingAFrameSlidesTheFramesBetweenWithTheirMarkers)
{
    for (int f = 0; f < F; ++f)
        writeFrame (f, true);

    // Frame 2 is taken out and reinserted at 9, so frames 3..9 each move down one place.
    table.moveFrame (2, 9);
    for (int f = 0; f < F; ++f)
    {
        // For f = 5 the source is 6; for f = 9 it is the moved frame 2.
        const int source = f < 2 || f > 9 ? f : (f == 9 ? 2 : f + 1);
        expectFrameEquals (f, source);
        EXPECT_TRUE (table.isKeyFrame (f));
    }

    table.moveFrame (9, 2);                          // and back again
    for (int f = 0; f < F; ++f)
        expectFrameEquals (f, f);
}

TEST_F (TableFixture, AMovedKeyFrameStaysKeyAndTheRestIsReblended)
{
    clearAllKeys();
    writeFrame (0, true);
    writeFrame (2, true);
    writeFrame (15, true);

    // The moved key now sits at 9. Frames 1..8 lie between keys 0 and 9, so frame 4 uses x = 4/9.
    table.moveFrame (2, 9);
    EXPECT_TRUE (table.isKeyFrame (0));
    EXPECT_TRUE (table.isKeyFrame (9));
    EXPECT_TRUE (table.isKeyFrame (15));
    EXPECT_FALSE (table.isKeyFrame (2));
    expectFrameEquals (9, 2);

    const float x = 4.0f / 9.0f;
    EXPECT_FLOAT_EQ (table.getMagnitudes (4)[10], (1.0f - x) * magnitudeOf (0, 11) + x * magnitudeOf (2, 11));
}

TEST_F (TableFixture, MovingAFrameOntoItselfDoesNotEvenReblend)
{
    writeFrame (0, true);
    writeFrame (15, true);
    table.getMagnitudes (4)[3] = 123.0f;            // stale, not yet re-blended

    // Moving a frame onto itself returns before any re-blend, so the stale 123 survives.
    table.moveFrame (4, 4);
    EXPECT_EQ (table.getMagnitudes (4)[3], 123.0f);
}

TEST (HarmonicTable, FlatFormLayout)
{
    HarmonicTable table (V, F);
    table.reset();
    table.getMagnitudes (3)[4] = 0.75f;             // harmonic 5 of frame 3
    table.getPhases (2)[0] = 0.25f;                 // harmonic 1 of frame 2
    table.setKeyFrame (3, true);

    // 2 * 128 * 16 floats of 4 bytes give 16384 bytes; 2 * 8192 * 4 gives 65536.
    EXPECT_EQ (table.getFlatBytes(), 16384u);
    EXPECT_EQ (HarmonicTable (8192, 1).getFlatBytes(), 65536u);

    std::vector<float> flat = table.toFlat();
    ASSERT_EQ (flat.size(), 2u * V * F);

    std::vector<unsigned char> bytes (flat.size() * 4);
    std::memcpy (bytes.data(), flat.data(), bytes.size());

    // Frame 0's marker, little-endian, at the very start.
    EXPECT_EQ (bytes[0], 0x75);
    EXPECT_EQ (bytes[1], 0xda);
    EXPECT_EQ (bytes[2], 0xb5);
    EXPECT_EQ (bytes[3], 0x2c);
    EXPECT_EQ (bitsFromFloat (flat[3 * V]), kKeyFrameMarker);
    EXPECT_EQ (flat[3 * V + 5], 0.75f);
    // Index 5 is harmonic 5 of frame 0, the saw's 1/5.
    EXPECT_FLOAT_EQ (flat[5], 1.0f / 5.0f);
    // Phases follow all magnitudes; frame 2 lies between the keys 0 and 3.
    EXPECT_FLOAT_EQ (flat[F * V + 2 * V + 1], 0.0f);
    EXPECT_EQ (flat[F * V + 3 * V + 1], 0.0f);

    HarmonicTable copy (V, F);
    ASSERT_TRUE (copy.loadFromBytes (bytes.data(), bytes.size()));
    EXPECT_EQ (copy.toFlat(), flat);
}

TEST (HarmonicTable, LoadingTakesTheAverageLevelOfFrameZero)
{
    HarmonicTable table (8, 1);
    const float flat[16] = { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    table.loadFrom (flat);
    // Frame 0 sums to 7 over its 8 slots. The marker slot here is 0, yet frame 0 still loads as
    // key.
    EXPECT_FLOAT_EQ (table.getAverageLevel(), 7.0f / 8.0f);     // divided by 8, not 7
    EXPECT_TRUE (table.isKeyFrame (0));

    table.reset();
    EXPECT_FLOAT_EQ (table.getAverageLevel(), 7.0f / 8.0f);
    // A null source keeps the current saw contents. The level is then (1 + 1/2 + ... + 1/7) / 8,
    // about 0.324.
    table.loadFrom (nullptr);                                   // recomputed from the saw
    EXPECT_FLOAT_EQ (table.getAverageLevel(), (1.0f + 1.0f / 2 + 1.0f / 3 + 1.0f / 4 + 1.0f / 5 + 1.0f / 6 + 1.0f / 7) / 8.0f);
}

TEST (HarmonicTable, OutsideBlockContentIsCheckedBeforeUse)
{
    HarmonicTable table (V, F);
    table.reset();
    const std::vector<float> before = table.toFlat();

    // Wrong sizes are ignored, never read past their end.
    std::vector<unsigned char> shortBlock (16383, 0xff);
    // One float longer than the 16384 bytes expected.
    std::vector<unsigned char> longBlock (16388, 0x00);
    EXPECT_FALSE (table.loadFromBytes (shortBlock.data(), shortBlock.size()));
    EXPECT_FALSE (table.loadFromBytes (longBlock.data(), longBlock.size()));
    EXPECT_FALSE (table.loadFromBytes (nullptr, 16384));
    // None of the rejected loads changed the table.
    EXPECT_EQ (table.toFlat(), before);

    // Values that are not finite become 0.
    std::vector<float> flat = before;
    // flat[1] is frame 0's first harmonic magnitude, which is getMagnitudes (0)[0].
    flat[1] = std::numeric_limits<float>::quiet_NaN();
    flat[2] = std::numeric_limits<float>::infinity();
    flat[F * V + 3] = -std::numeric_limits<float>::infinity();
    ASSERT_TRUE (table.loadFromBytes (flat.data(), flat.size() * sizeof (float)));
    EXPECT_EQ (table.getMagnitudes (0)[0], 0.0f);
    // Frame 0 is the only key, so frame 7 copies it. The infinity put in flat[2] shows up as 0 at
    // harmonic 2 of frame 7.
    EXPECT_EQ (table.getMagnitudes (7)[1], 0.0f);
    // flat[F * V + 3] is the phase of frame 0's harmonic 3, seen here through the copy in frame 7.
    EXPECT_EQ (table.getPhases (7)[2], 0.0f);
}

TEST (HarmonicTable, ReleasedTableIgnoresEveryOperation)
{
    HarmonicTable table (V, F);
    table.reset();
    table.release();
    EXPECT_TRUE (table.isReleased());
    EXPECT_EQ (table.getMagnitudes (0), nullptr);
    EXPECT_FALSE (table.isKeyFrame (0));
    // After release these calls change nothing, and toFlat returns an empty vector.
    table.reset();
    table.setKeyFrame (3, true);
    table.moveFrame (1, 4);
    table.loadFrom (nullptr);
    EXPECT_TRUE (table.toFlat().empty());
}
