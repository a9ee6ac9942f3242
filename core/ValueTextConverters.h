#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zarvo
{

/** Turns a parameter value in its own units into the text shown to the user and the host.
    Receives an empty text and writes into it. Null means the parameter has no text. */
using ValueTextConverter = void (*) (juce::String& text, float value);

/** The 30 tempo-sync note values, shortest first; "T" a triplet, "D" a dotted value. */
extern const std::array<const char*, 30> kSyncDivisionNames;

/** printf-style formatting of one number with literal text around it ("%.2fdB", "%.f%%", "%d").
    Numbers are written the same whatever the process locale is. */
juce::String formatValue (const char* format, float x);

/** names[i] for i = value truncated toward zero, or the empty text outside the list. */
template <size_t N>
void listValueText (const std::array<const char*, N>& names, juce::String& text, float value)
{
    if (! (value > -1.0f && value < (float) N))
        return; // also catches NaN
    const int i = (int) value;
    if (i >= 0 && i < (int) N)
        text = names[(size_t) i];
}

/** names[1] when value is above 0.5, else names[0]. */
void switchValueText (const std::array<const char*, 2>& names, juce::String& text, float value);

void percentText (juce::String& text, float value);
void decimalText (juce::String& text, float value);
void integerText (juce::String& text, float value);
void decibelText (juce::String& text, float value);
void panText (juce::String& text, float value);
void frequencyText (juce::String& text, float value);
/** A filter note shown as the frequency it sounds at (follows the reference tuning). */
void cutoffText (juce::String& text, float value);
void timeText (juce::String& text, float value);
void syncDivisionText (juce::String& text, float value);

void onOffText (juce::String& text, float value);
void glideModeText (juce::String& text, float value);
void polyModeText (juce::String& text, float value);
void phaseModeText (juce::String& text, float value);
void subOscShapeText (juce::String& text, float value);
void oscFxTypeText (juce::String& text, float value);
void filterModeText (juce::String& text, float value);
void envSourceText (juce::String& text, float value);
void lfoShapeText (juce::String& text, float value);
void triggerModeText (juce::String& text, float value);
void polarityText (juce::String& text, float value);
void modSourceText (juce::String& text, float value);
void msegModeText (juce::String& text, float value);
void distortionModeText (juce::String& text, float value);
void reverbModeText (juce::String& text, float value);
void phaserModeText (juce::String& text, float value);
void arpModeText (juce::String& text, float value);
void arpOctavesText (juce::String& text, float value);
void glitchPositionText (juce::String& text, float value);
void glitchSyncText (juce::String& text, float value);

} // namespace zarvo
