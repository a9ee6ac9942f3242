/*
 * Formats floats as locale-independent text through std::to_chars, in general form (20 significant
 * digits for stored state, 6 for settings shown to the user) or in fixed form with an optional
 * plus sign. It also reads numbers back through std::from_chars.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>

namespace zarvo
{

namespace
{
    juce::String generalForm (double value, int significantDigits)
    {
        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                           std::chars_format::general, significantDigits);
        // to_chars writes no terminator, so the length comes from result.ptr.
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }
}

juce::String formatStateNumber (float value)
{
    return generalForm ((double) value, 20);
}

juce::String formatSettingNumber (float value)
{
    return generalForm ((double) value, 6);
}

juce::String formatFixedNumber (float value, int decimals, bool withSign)
{
    char buffer[400]; // the widest double in fixed form with a few decimals
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value,
                                       std::chars_format::fixed, juce::jlimit (0, 20, decimals));
    juce::String text (buffer, (size_t) (result.ptr - buffer));
    // Only non-negative text gains a sign: 0.5 with 2 decimals gives "+0.50".
    if (withSign && ! text.startsWithChar ('-'))
        text = "+" + text;
    return text;
}

double parseNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.c_str();
    const char* end = begin + utf8.size();
    // from_chars rejects a leading '+', so one is skipped after trimming leading spaces. Trailing
    // text is ignored ("1.5dB" gives 1.5), and unparsable text gives 0.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

int parseLeadingInt (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.c_str();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;
    long long value = 0;
    const auto result = std::from_chars (begin, end, value);
    // Out-of-range text saturates by its sign, so "99999999999999999999" gives INT_MAX.
    if (result.ec == std::errc::result_out_of_range)
        return (begin != end && *begin == '-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (result.ec != std::errc())
        return 0;
    // Values that fit a long long but not an int are clamped, so 3000000000 gives 2147483647.
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

} // namespace zarvo
