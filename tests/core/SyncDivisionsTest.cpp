#include "dsp/SyncDivisions.h"
#include "core/ValueTextConverters.h"

#include <gtest/gtest.h>

#include <string>

using namespace zarvo;

namespace
{
// The length a note value's name stands for: "a/b" whole notes, a third shorter as a
// triplet ("T"), half as long again dotted ("D").
double lengthNamed (const std::string& name)
{
    const auto slash = name.find ('/');
    double length = std::stod (name.substr (0, slash)) / std::stod (name.substr (slash + 1));
    if (name.back() == 'T')
        length *= 2.0 / 3.0;
    else if (name.back() == 'D')
        length *= 1.5;
    return length;
}
} // namespace

TEST (SyncDivisions, EveryLengthIsTheNoteValueItsNameSays)
{
    ASSERT_EQ (kSyncDivisionLengths.size(), kSyncDivisionNames.size());
    for (size_t i = 0; i < kSyncDivisionLengths.size(); ++i)
        EXPECT_EQ (kSyncDivisionLengths[i], (float) lengthNamed (kSyncDivisionNames[i])) << kSyncDivisionNames[i];
}

TEST (SyncDivisions, LengthsRiseAndThirdsAreStoredAsTheNearestFloat)
{
    for (size_t i = 1; i < kSyncDivisionLengths.size(); ++i)
        EXPECT_LT (kSyncDivisionLengths[i - 1], kSyncDivisionLengths[i]) << i;

    EXPECT_EQ (kSyncDivisionLengths[1], 0.010416667f);  // 1/64T
    EXPECT_EQ (kSyncDivisionLengths[19], 0.6666667f);   // 1/1T
    EXPECT_EQ (kSyncDivisionLengths[25], 2.6666667f);   // 4/1T
}

TEST (SyncDivisions, PeriodAtTempo)
{
    EXPECT_FLOAT_EQ (syncDivisionSeconds (15, 120.0f), 0.5f);  // a quarter note at 120 BPM
    EXPECT_FLOAT_EQ (syncDivisionSeconds (21, 60.0f), 4.0f);   // a whole note at 60 BPM
}
