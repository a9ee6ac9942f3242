#include "dsp/MathConstants.h"
#include "dsp/SyncStepTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
// The windowed-sinc integral in double precision, with the library's Bessel function.
std::vector<double> referenceStep (double sampleRate)
{
    const int n = SyncStepTable::size;
    const double r = 15000.0 / sampleRate;
    std::vector<double> out ((size_t) n);
    double sum = 0.0;
    for (int a = 0; a < n; ++a)
    {
        const double b = -4.0 * kPi * r + 8.0 * kPi * r * a / (n - 1);
        const double sinc = b == 0.0 ? 1.0 : std::sin (b) / b;
        const double t = (2.0 * a - (n - 1)) / (n - 1);
        const double w = std::cyl_bessel_i (0.0, 8.3 * std::sqrt (std::max (0.0, 1.0 - t * t))) / std::cyl_bessel_i (0.0, 8.3);
        sum += w * sinc;
        out[(size_t) a] = sum;
    }
    const double peak = *std::max_element (out.begin(), out.end());
    for (auto& v : out)
        v /= peak;
    return out;
}

std::vector<float> snapshot()
{
    const float* table = SyncStepTable::get();
    return std::vector<float> (table, table + SyncStepTable::size);
}
} // namespace

TEST (SyncStepTable, MatchesTheWindowedSincIntegral)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        buildBandLimitedStep (rate);
        EXPECT_EQ (SyncStepTable::getSampleRate(), rate);

        const std::vector<float> table = snapshot();
        const std::vector<double> expected = referenceStep (rate);

        EXPECT_EQ (*std::max_element (table.begin(), table.end()), 1.0f);
        EXPECT_NEAR (table[0], 0.0, 1e-3);
        EXPECT_NEAR (table[54000], 0.5, 0.01);
        EXPECT_NEAR (table[108000], 1.0, 0.01);
        for (int a : { 0, 10000, 30000, 50000, 54000, 60000, 80000, 100000, 108000 })
            EXPECT_NEAR (table[(size_t) a], expected[(size_t) a], 2e-4) << rate << " at " << a;
    }
}

TEST (SyncStepTable, BadRatesLeaveTheTableAsItWas)
{
    buildBandLimitedStep (44100.0f);
    const float* before = SyncStepTable::get();
    const std::vector<float> content = snapshot();

    for (float rate : { 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity() })
    {
        buildBandLimitedStep (rate);
        EXPECT_EQ (SyncStepTable::get(), before);
        EXPECT_EQ (SyncStepTable::getSampleRate(), 44100.0f);
    }
    EXPECT_EQ (snapshot(), content);
}

TEST (SyncStepTable, ARateChangeDoesNotRewriteATableInUse)
{
    buildBandLimitedStep (44100.0f);
    const float* at44 = SyncStepTable::get();
    const std::vector<float> content44 = snapshot();

    buildBandLimitedStep (88200.0f);
    EXPECT_NE (SyncStepTable::get(), at44);
    EXPECT_NE (snapshot()[30000], content44[30000]);
    // The table that was current is still intact for whoever read it before the change.
    EXPECT_TRUE (std::equal (content44.begin(), content44.end(), at44));

    buildBandLimitedStep (44100.0f);
    EXPECT_EQ (snapshot(), content44);
}

TEST (SyncStepTable, ReadersOnlyEverSeeCompleteTables)
{
    buildBandLimitedStep (8000.0f);
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 };

    std::thread reader ([&] {
        while (! done.load())
        {
            const float* table = SyncStepTable::get();
            if (! (table[0] < 0.01f && table[54000] > 0.4f && table[54000] < 0.6f && table[108000] > 0.9f))
                ++bad;
        }
    });

    for (float rate : { 22050.0f, 32000.0f, 44100.0f, 64000.0f, 176400.0f, 192000.0f, 48000.0f })
        buildBandLimitedStep (rate);

    done = true;
    reader.join();
    EXPECT_EQ (bad.load(), 0);
}

namespace
{
std::vector<float> computed (float rate)
{
    std::vector<float> table ((size_t) SyncStepTable::size);
    EXPECT_TRUE (SyncStepTable::compute (rate, table.data()));
    return table;
}
} // namespace

TEST (SyncStepTable, EveryRateGetsItsOwnTableBeyondTheKeptOnes)
{
    // More distinct rates than tables are kept: each still gets the step for its own rate,
    // and so does an early rate asked for again after its table made room.
    static_assert (SyncStepTable::maxTables < 30, "");
    std::vector<float> rates;
    for (int i = 0; i < 30; ++i)
        rates.push_back (30000.0f + 1000.0f * (float) i + 0.5f);

    for (float rate : rates)
    {
        buildBandLimitedStep (rate);
        ASSERT_EQ (SyncStepTable::getSampleRate(), rate);
        ASSERT_EQ (snapshot(), computed (rate)) << rate;
    }
    for (float rate : { rates[0], rates[1], rates[29] })
    {
        buildBandLimitedStep (rate);
        ASSERT_EQ (SyncStepTable::getSampleRate(), rate);
        ASSERT_EQ (snapshot(), computed (rate)) << rate;
    }
}

TEST (SyncStepTable, ANewRateTakesThePlaceOfTheLeastRecentlyUsed)
{
    const int kept = SyncStepTable::maxTables;
    std::vector<float> rates;
    std::vector<const float*> tables;
    for (int i = 0; i < kept; ++i)
    {
        rates.push_back (70000.0f + 10.0f * (float) i);
        buildBandLimitedStep (rates.back());
        tables.push_back (SyncStepTable::get());
    }

    // Use the first rate again, then every other one: the first is now the least recent.
    for (int i = 0; i < kept; ++i)
    {
        buildBandLimitedStep (rates[(size_t) i]);
        EXPECT_EQ (SyncStepTable::get(), tables[(size_t) i]) << "kept tables are reused, not rebuilt";
    }
    const float* firstTable = tables[0];
    const std::vector<float> firstContent (firstTable, firstTable + SyncStepTable::size);

    // A new rate builds its own table in the first rate's place; the others stay.
    buildBandLimitedStep (69000.0f);
    EXPECT_EQ (snapshot(), computed (69000.0f));
    for (int i = 1; i < kept; ++i)
    {
        buildBandLimitedStep (rates[(size_t) i]);
        EXPECT_EQ (SyncStepTable::get(), tables[(size_t) i]) << i;
    }

    // A reader that took the first table just before it made room still reads it whole.
    EXPECT_TRUE (std::equal (firstContent.begin(), firstContent.end(), firstTable));

    // The first rate comes back as a table built again, for its own rate.
    buildBandLimitedStep (rates[0]);
    EXPECT_EQ (snapshot(), computed (rates[0]));
}
