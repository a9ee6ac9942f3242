/*
 * Turns parameter values into the text shown for them. formatValue is a small printf-like
 * formatter built on std::to_chars, which does not depend on the process locale. The unit
 * converters choose a format string by the range the value falls in and pass the result to
 * formatValue. Choice parameters map a value to one of the name tables below, through
 * listValueText or switchValueText. Each converter overwrites the juce::String it is given.
 */
#include "core/ValueTextConverters.h"

#include "dsp/PitchTable.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{

// Divisions run from the shortest to the longest, with a triplet and a dotted length placed
// between neighbouring straight ones; the last two have neither.
const std::array<const char*, 30> kSyncDivisionNames {
    "1/128", "1/64T", "1/128D", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16",
    "1/8T",  "1/16D", "1/8",    "1/4T", "1/8D",  "1/4",   "1/2T", "1/4D",  "1/2",   "1/1T",
    "1/2D",  "1/1",   "2/1T",   "1/1D", "2/1",   "4/1T",  "2/1D", "4/1",   "8/1",   "16/1"
};

namespace
{
    // Appends x in fixed notation with the given number of decimals, as the C locale prints it.
    void appendFixed (std::string& out, double x, int decimals)
    {
        // NaN and infinity are spelled out here rather than passed to to_chars; the sign of a NaN
        // comes from its sign bit.
        if (std::isnan (x))
        {
            out += std::signbit (x) ? "-nan" : "nan";
            return;
        }
        if (std::isinf (x))
        {
            out += x < 0 ? "-inf" : "inf";
            return;
        }
        // 400 bytes hold any finite float in fixed notation with a modest number of decimals. When
        // to_chars reports the buffer too small, for example when a format asks for hundreds of
        // decimals, nothing is appended.
        char buffer[400];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            out.append (buffer, result.ptr);
    }

    void appendInteger (std::string& out, double x)
    {
        // "%d" of the value truncated toward zero; values beyond an int are held at its limits.
        int i = 0;
        // Worked cases: NaN gives "0", 3.9 gives "3", -3.9 gives "-3", and 1e10 gives
        // "2147483647".
        if (std::isnan (x))
            i = 0;
        else if (x >= (double) std::numeric_limits<int>::max())
            i = std::numeric_limits<int>::max();
        else if (x <= (double) std::numeric_limits<int>::min())
            i = std::numeric_limits<int>::min();
        else
            i = (int) x;
        // The longest result is "-2147483648", which is 11 characters.
        char buffer[16];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), i);
        out.append (buffer, result.ptr);
    }
}

// Only "%%", "%f", "%.Nf" and "%d" are understood. A missing precision means six decimals, and
// "%.f" means none. Any other character after '%' is consumed and prints nothing, so "%5.2f" drops
// the '5' and then copies ".2f" literally.
juce::String formatValue (const char* format, float x)
{
    std::string out;
    for (const char* p = format; *p != 0; ++p)
    {
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%')
        {
            out += '%';
            continue;
        }
        int decimals = 6;
        if (*p == '.')
        {
            ++p;
            decimals = 0;
            while (*p >= '0' && *p <= '9')
                decimals = decimals * 10 + (*p++ - '0');
        }
        if (*p == 'f')
            appendFixed (out, (double) x, decimals);
        else if (*p == 'd')
            appendInteger (out, (double) x);
        else if (*p == 0)
            break;
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

// The threshold is strict, so exactly 0.5 still picks the first name.
void switchValueText (const std::array<const char*, 2>& names, juce::String& text, float value)
{
    text = names[value > 0.5f ? 1 : 0];
}

//==============================================================================
void percentText (juce::String& text, float value) { text = formatValue ("%.f%%", value); }
void decimalText (juce::String& text, float value) { text = formatValue ("%.2f", value); }
void integerText (juce::String& text, float value) { text = formatValue ("%d", value); }

// Zero, including -0.0f, which compares equal to it, gets fixed text. Positive values get an
// explicit '+': 3.456 gives "+3.46dB", -1.5 gives "-1.50dB", and 0.001 gives "+0.00dB".
void decibelText (juce::String& text, float value)
{
    if (value == 0.0f)
        text = "0.00dB";
    else if (value < 0.0f)
        text = formatValue ("%.2fdB", value);
    else
        text = formatValue ("+%.2fdB", value);
}

// The sign picks the side and the magnitude is rounded to a whole number. For example, -25.4 gives
// "L25" and 0.4 gives "R0".
void panText (juce::String& text, float value)
{
    if (value == 0.0f)
        text = "C";
    else if (value < 0.0f)
        text = formatValue ("L%.f", std::abs (value));
    else
        text = formatValue ("R%.f", value);
}

// The range is chosen before rounding. For example, 55 gives "55.0Hz", 440 gives "440Hz", 2500
// gives "2.50kHz" and 12000 gives "12.0kHz". 99.97 stays in the first branch and prints "100.0Hz".
// NaN fails every comparison and ends in the kHz branch.
void frequencyText (juce::String& text, float value)
{
    const float kilo = 0.001f;
    if (value < 100.0f)
        text = formatValue ("%.1fHz", value);
    else if (value < 1000.0f)
        text = formatValue ("%.fHz", value);
    else if (value < 10000.0f)
        text = formatValue ("%.2fkHz", value * kilo);
    else
        text = formatValue ("%.1fkHz", value * kilo);
}

// The value is a pitch; it goes through pitchToFrequency and is then shown with the frequency
// ranges above.
void cutoffText (juce::String& text, float value)
{
    frequencyText (text, pitchToFrequency (value));
}

// The value is in milliseconds, switching to seconds from 1000. For example, 0.5 gives "0.50ms",
// 12.34 gives "12.3ms", 250 gives "250ms", 2500 gives "2.50s" and 15000 gives "15.0s".
void timeText (juce::String& text, float value)
{
    const float milli = 0.001f;
    // Because the bound is 0.9999 rather than 1, a value such as 0.99995 takes the next branch and
    // prints "1.0ms".
    if (value < 0.9999f)
        text = formatValue ("%.2fms", value);
    else if (value < 100.0f)
        text = formatValue ("%.1fms", value);
    else if (value < 1000.0f)
        text = formatValue ("%.fms", value);
    else if (value < 10000.0f)
        text = formatValue ("%.2fs", value * milli);
    else
        text = formatValue ("%.1fs", value * milli);
}

void syncDivisionText (juce::String& text, float value)
{
    listValueText (kSyncDivisionNames, text, value);
}

//==============================================================================
namespace
{
    // Names for each choice parameter, addressed by their position in the array. Changing the
    // order changes which name an existing value shows.
    const std::array<const char*, 2> onOffNames { "Off", "On" };
    const std::array<const char*, 2> glideModeNames { "Normal", "Legato" };
    const std::array<const char*, 3> polyModeNames { "Poly", "Mono", "Legato" };
    const std::array<const char*, 3> phaseModeNames { "Gate", "Rnd", "Free" };
    const std::array<const char*, 3> subOscShapeNames { "Sub1", "Sub2", "Sub3" };
    const std::array<const char*, 13> oscFxTypeNames { "PHS", "SCR", "WAH", "NCH", "SHF", "CMB", "OCT",
                                                       "PRI", "FM",  "RM",  "SNC", "WSNC", "PWM" };
    const std::array<const char*, 17> filterModeNames { "Off",      "Clean LP", "Clean BP", "Clean HP", "Dirty LP", "Dirty BP",
                                                        "Dirty HP", "Fat LP12", "Fat BP12", "Fat HP12", "Fat LP24", "Fat BP24",
                                                        "Fat HP24", "Crisp LP", "Subtle LP", "Bandpass", "H-Comb" };
    const std::array<const char*, 2> envSourceNames { "Env 1", "Env 2" };
    const std::array<const char*, 9> lfoShapeNames { "Sine", "Triangle", "Square", "Saw Up", "Saw Dn",
                                                     "Fade Dn", "Fade Up", "Rnd Step", "Rnd Slide" };
    const std::array<const char*, 3> triggerModeNames { "Poly", "Mono", "Mono Sync" };
    const std::array<const char*, 2> polarityNames { "Monopolar", "Bipolar" };
    const std::array<const char*, 22> modSourceNames { "---",       "Amp Env",    "Env 1",     "Env 2",      "LFO 1",
                                                       "LFO 2",     "Vibrato",    "MSEG 1",    "MSEG 2",     "Vibrato Env",
                                                       "LFO1 Env",  "LFO2 Env",   "ModWheel",  "PitchWheel", "Aftertouch",
                                                       "Sustain",   "Breath",     "Expression", "KeyFollow", "Velocity",
                                                       "Gate",      "Random" };
    const std::array<const char*, 2> msegModeNames { "Steps", "Curve" };
    const std::array<const char*, 6> distortionModeNames { "Tube", "Hyper", "Soft", "Hard", "Sine", "Tri" };
    const std::array<const char*, 2> reverbModeNames { "Plate", "Space" };
    const std::array<const char*, 4> phaserModeNames { "Classic 2X", "Classic 4X", "Wide 2X", "Wide 4X" };
    const std::array<const char*, 7> arpModeNames { "Up", "Dn", "Up-Dn", "Dn-Up", "Rnd", "Poly", "Mono" };
    const std::array<const char*, 4> arpOctavesNames { "1", "2", "3", "4" };
    const std::array<const char*, 2> glitchPositionNames { "Post FX", "Pre FX" };
    const std::array<const char*, 2> glitchSyncNames { "Key", "Env" };
}

void onOffText (juce::String& text, float value) { listValueText (onOffNames, text, value); }
// Unlike its neighbours, glide mode goes through switchValueText, so any value above 0.5 reads
// "Legato".
void glideModeText (juce::String& text, float value) { switchValueText (glideModeNames, text, value); }
void polyModeText (juce::String& text, float value) { listValueText (polyModeNames, text, value); }
void phaseModeText (juce::String& text, float value) { listValueText (phaseModeNames, text, value); }
void subOscShapeText (juce::String& text, float value) { listValueText (subOscShapeNames, text, value); }
void oscFxTypeText (juce::String& text, float value) { listValueText (oscFxTypeNames, text, value); }
void filterModeText (juce::String& text, float value) { listValueText (filterModeNames, text, value); }
void envSourceText (juce::String& text, float value) { listValueText (envSourceNames, text, value); }
void lfoShapeText (juce::String& text, float value) { listValueText (lfoShapeNames, text, value); }
void triggerModeText (juce::String& text, float value) { listValueText (triggerModeNames, text, value); }
void polarityText (juce::String& text, float value) { listValueText (polarityNames, text, value); }
void modSourceText (juce::String& text, float value) { listValueText (modSourceNames, text, value); }
void msegModeText (juce::String& text, float value) { listValueText (msegModeNames, text, value); }
void distortionModeText (juce::String& text, float value) { listValueText (distortionModeNames, text, value); }
void reverbModeText (juce::String& text, float value) { listValueText (reverbModeNames, text, value); }
void phaserModeText (juce::String& text, float value) { listValueText (phaserModeNames, text, value); }
void arpModeText (juce::String& text, float value) { listValueText (arpModeNames, text, value); }
void arpOctavesText (juce::String& text, float value) { listValueText (arpOctavesNames, text, value); }
void glitchPositionText (juce::String& text, float value) { listValueText (glitchPositionNames, text, value); }
void glitchSyncText (juce::String& text, float value) { listValueText (glitchSyncNames, text, value); }

} // namespace zarvo
