#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** A float as stored in state XML: widened to double, 20 significant digits, shortest
    general form ("%.20g"), always with a full stop whatever the host's locale. */
juce::String formatStateNumber (float value);

/** A float as stored in the settings file: 6 significant digits, shortest general form ("%g"). */
juce::String formatSettingNumber (float value);

/** A float with a fixed number of decimals ("%.2f"), with a leading "+" on values that show no
    minus when withSign ("%+.2f"); locale-independent. */
juce::String formatFixedNumber (float value, int decimals, bool withSign = false);

/** Reads a decimal number the way state and settings readers do: the leading number of the
    text, 0 when there is none. Locale-independent. */
double parseNumber (const juce::String& text);

/** The leading decimal integer of a text, 0 when there is none. */
int parseLeadingInt (const juce::String& text);

} // namespace zarvo
