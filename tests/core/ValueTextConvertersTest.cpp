/*
 * Tests the functions that turn a parameter value into display text, each called through the
 * ValueTextConverter signature that fills a juce::String from a float. Table cases fix the
 * rounding, sign, unit and range choices for numeric formats and the names for list parameters,
 * where an index outside the list gives empty text. Other tests show that cutoff text depends on
 * the global reference tuning, that output ignores the C locale's decimal comma, and how
 * formatValue rounds, clamps and passes text through.
 */
#include "core/ValueTextConverters.h"
#include "dsp/PitchTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

using namespace zarvo;

namespace
{
// Starts from empty text so the result shows only what the converter wrote, including empty text
// for values it rejects.
juce::String run (ValueTextConverter converter, float value)
{
    juce::String text;
    converter (text, value);
    return text;
}

struct TextCase
{
    ValueTextConverter converter;
    float value;
    const char* expected;
};
} // namespace

TEST (ValueTextConverters, NumericTexts)
{
    // The unit and number of decimals are chosen from the raw value before rounding: 9999 Hz is
    // still below 10000 and takes the two-decimal kHz form, giving "10.00kHz", while 10000 gives
    // "10.0kHz". The sign works the same way: 1e-7 dB prints as "+0.00dB" and panning 1e-7 as
    // "R0".
    const TextCase cases[] = {
        { percentText, 25.0f, "25%" },
        { percentText, 33.4f, "33%" },
        { percentText, 100.0f, "100%" },
        { decimalText, 5.0f, "5.00" },
        { decimalText, -47.999f, "-48.00" },
        { integerText, -0.7f, "0" },
        { integerText, 359.9f, "359" },
        { integerText, -12.0f, "-12" },
        { decibelText, 0.0f, "0.00dB" },
        { decibelText, -0.0f, "0.00dB" },
        { decibelText, -6.0f, "-6.00dB" },
        { decibelText, 3.5f, "+3.50dB" },
        { decibelText, 1e-7f, "+0.00dB" },
        { panText, 0.0f, "C" },
        { panText, -100.0f, "L100" },
        { panText, 37.0f, "R37" },
        { panText, 1e-7f, "R0" },
        { frequencyText, 99.9f, "99.9Hz" },
        { frequencyText, 100.0f, "100Hz" },
        { frequencyText, 440.0f, "440Hz" },
        { frequencyText, 1500.0f, "1.50kHz" },
        { frequencyText, 9999.0f, "10.00kHz" },
        { frequencyText, 10000.0f, "10.0kHz" },
        { frequencyText, 12000.0f, "12.0kHz" },
        { timeText, 0.5f, "0.50ms" },
        { timeText, 7.0f, "7.0ms" },
        { timeText, 25.0f, "25.0ms" },
        { timeText, 250.0f, "250ms" },
        { timeText, 999.0f, "999ms" },
        { timeText, 1000.0f, "1.00s" },
        { timeText, 2500.0f, "2.50s" },
        { timeText, 10000.0f, "10.0s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (run (c.converter, c.value), juce::String (c.expected)) << c.value;
}

TEST (ValueTextConverters, ListTexts)
{
    // List converters use the value as an index into a name table; anything past either end, NaN
    // or 1e30 gives empty text instead of a wrong name.
    const TextCase cases[] = {
        { syncDivisionText, 12.0f, "1/8" },
        { syncDivisionText, 0.0f, "1/128" },
        { syncDivisionText, 29.0f, "16/1" },
        { syncDivisionText, 30.0f, "" },
        { syncDivisionText, -1.0f, "" },
        { oscFxTypeText, 13.0f, "" },
        { oscFxTypeText, 12.0f, "PWM" },
        { filterModeText, 16.0f, "H-Comb" },
        { filterModeText, 0.0f, "Off" },
        { glideModeText, 0.6f, "Legato" },
        { glideModeText, 0.5f, "Normal" },
        { onOffText, 1.0f, "On" },
        { onOffText, 2.0f, "" },
        { onOffText, -0.5f, "Off" }, // truncated toward zero
        { modSourceText, 0.0f, "---" },
        { modSourceText, 21.0f, "Random" },
        { modSourceText, 9.0f, "Vibrato Env" },
        { modSourceText, 22.0f, "" },
        { arpOctavesText, 3.0f, "4" },
        { lfoShapeText, 8.0f, "Rnd Slide" },
        { phaserModeText, 3.0f, "Wide 4X" },
        { glitchPositionText, 1.0f, "Pre FX" },
        { triggerModeText, 2.0f, "Mono Sync" },
        { polyModeText, 2.0f, "Legato" },
        { onOffText, std::numeric_limits<float>::quiet_NaN(), "" },
        { syncDivisionText, 1.0e30f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (run (c.converter, c.value), juce::String (c.expected)) << c.value;

    // Reads the sync division table directly, at three indices the converter cases above do not
    // reach.
    EXPECT_STREQ (kSyncDivisionNames[10], "1/8T");
    EXPECT_STREQ (kSyncDivisionNames[26], "2/1D");
    EXPECT_STREQ (kSyncDivisionNames[25], "4/1T");
}

TEST (ValueTextConverters, CutoffFollowsTheReferenceTuning)
{
    // The reference tuning is global state, so it is saved first and put back at the end; the
    // checks before that use EXPECT, so a failure still reaches the restore.
    const float saved = getReferenceTuning();
    setReferenceTuning (440.0f);
    const auto at440 = run (cutoffText, 135.2f);
    EXPECT_TRUE (at440.endsWith ("kHz")) << at440;
    // Cutoff text has to match frequency text for the same pitch converted at the current tuning,
    // so changing the tuning to 460 must change the text.
    EXPECT_EQ (run (cutoffText, 135.2f), run (frequencyText, pitchToFrequency (135.2f)));
    setReferenceTuning (460.0f);
    EXPECT_NE (run (cutoffText, 135.2f), at440);
    setReferenceTuning (saved);
}

TEST (ValueTextConverters, FormattingIgnoresTheProcessLocale)
{
    // Saved as a std::string because the pointer setlocale returns may not stay valid after the
    // next call.
    const std::string saved = std::setlocale (LC_NUMERIC, nullptr);
    const char* commaLocales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" };
    const char* set = nullptr;
    // Tries each decimal-comma locale in turn and stops at the first one the system has.
    for (auto* name : commaLocales)
        if ((set = std::setlocale (LC_NUMERIC, name)) != nullptr)
            break;
    // If none is installed the test is skipped; the locale was not changed, so nothing needs
    // restoring.
    if (set == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";

    EXPECT_EQ (run (decimalText, 2.5f), "2.50");
    EXPECT_EQ (run (timeText, 2500.0f), "2.50s");
    EXPECT_EQ (formatValue ("%.1fkHz", 12.25f), "12.2kHz");
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (ValueTextConverters, FormatValuePrimitive)
{
    // These cases show rounding, clamping to 2147483647 when %d gets 1e20, "inf" for infinity, and
    // a format without conversions returned unchanged.
    EXPECT_EQ (formatValue ("%.f%%", 0.5f), "0%");  // an exact half goes to even
    EXPECT_EQ (formatValue ("%.f%%", 1.5f), "2%");
    EXPECT_EQ (formatValue ("L%.f", 49.6f), "L50");
    EXPECT_EQ (formatValue ("%d", 1.0e20f), "2147483647");
    EXPECT_EQ (formatValue ("%.2f", std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ (formatValue ("plain", 3.0f), "plain");
}
