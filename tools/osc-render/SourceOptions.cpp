/*
 * Turns the command-line tokens of zarvo-osc-render into SourceOptions fields. parse walks the
 * tokens once: bare flags set booleans, every other option takes the next token as its value, and
 * ranged options are checked as they are read. The helpers accept a number only when the whole
 * token parses. Effect names map to their position in fxNames. Parsing stops at the first error,
 * whose text is returned.
 */
#include "SourceOptions.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zarvo
{

namespace
{
// The position in this list is the effect's mode number: "phaser" is 0 and "pwm" is 12. readFxMode
// depends on this order.
constexpr std::array<std::string_view, 13> fxNames { "phaser", "screamer", "wah", "notch", "shift", "comb",
                                                     "octaves", "primes", "fm", "rm", "sync", "wsync", "pwm" };

// Succeeds only when from_chars consumes the whole token and the result is finite. "1.5x", "+3"
// (from_chars takes no plus sign), "inf" and "nan" all fail, and on failure value is left
// untouched.
bool readFloat (std::string_view text, float& value)
{
    float parsed = 0.0f;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

// Succeeds only when the whole token is one integer that fits in an int. "3.0" fails because
// parsing stops at the dot, and an out-of-range number fails because of result_out_of_range.
bool readInt (std::string_view text, int& value)
{
    int parsed = 0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Names are tried first. Otherwise a number from -1 (no effect) to 12 is accepted. For a number
// out of range, such as 20, readInt has already stored it before the range test fails, and parse
// then returns its error.
bool readFxMode (std::string_view text, int& mode)
{
    for (size_t i = 0; i < fxNames.size(); ++i)
    {
        if (text == fxNames[i])
        {
            mode = (int) i;
            return true;
        }
    }
    return readInt (text, mode) && mode >= -1 && mode < (int) fxNames.size();
}
} // namespace

const char* SourceOptions::usage()
{
    return "zarvo-osc-render: renders one sound source of a voice to a 32-bit float stereo WAV file.\n"
           "\n"
           "  --out FILE            the WAV file to write (required)\n"
           "  --source osc|noise    the wavetable oscillator (default) or the noise oscillator\n"
           "  --seconds S           length (default 2, at most 600)\n"
           "  --rate HZ             sample rate (default 48000)\n"
           "  --note N              note number (default 60)\n"
           "  --raw                 keep peaks above 1 (by default such a file is scaled to 1)\n"
           "\n"
           "Oscillator:\n"
           "  --wave NAME           built-in table: saw (default), square, sine, sub2, sub3\n"
           "  --table FILE          a flat 16 x 128 wavetable (16384 bytes of floats) instead\n"
           "  --pos P --phase P     morph position and phase offset, 0..1\n"
           "  --unison N            unison voices 1..8; --spread S and --detune D, 0..1\n"
           "  --fx MODE             phaser screamer wah notch shift comb octaves primes fm rm sync\n"
           "                        wsync pwm (or 0..12); --amount A, 0..1\n"
           "  --sub LEVEL           sub oscillator level 0..1; --sub-shape 0..2\n"
           "  --oversample          2x oversampling\n"
           "  --filter              the harmonic filter with a flat table; --balance B --shape S\n"
           "                        0..1, --makeup\n"
           "\n"
           "Noise oscillator:\n"
           "  --sample FILE         a WAV file to play (default: white noise)\n"
           "  --offset O            start within the sample, 0..1; --one-shot; --keytrack\n"
           "  --semitones S         pitch -48..48; --volume V and --pan P, 0..1\n";
}

// A later repeat of an option overwrites the earlier one. The first bad token ends parsing, so the
// fields set so far stay set.
std::string SourceOptions::parse (const std::vector<std::string_view>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view name = arguments[i];
        // Compares the current token with one option name.
        auto flag = [&] (std::string_view wanted) { return name == wanted; };

        if (flag ("--help") || flag ("-h"))  { showHelp = true; continue; }
        if (flag ("--oversample"))           { oversampling = true; continue; }
        if (flag ("--filter"))               { filter = true; continue; }
        if (flag ("--makeup"))               { filterMakeup = true; continue; }
        if (flag ("--one-shot"))             { loop = false; continue; }
        if (flag ("--keytrack"))             { keyTrack = true; continue; }
        if (flag ("--raw"))                  { raw = true; continue; }

        // This test comes before any value-taking name is matched. An unknown token at the very
        // end, such as "--bogus", is therefore reported as "missing value after --bogus".
        if (i + 1 >= arguments.size())
            return "missing value after " + std::string (name);
        // The ++i consumes the value so the loop skips it. Any token is taken as the value, so
        // "--out --raw" names a file called "--raw".
        const std::string_view value = arguments[++i];
        bool ok = true;

        if (flag ("--out"))             outFile = value;
        else if (flag ("--table"))      tableFile = value;
        else if (flag ("--sample"))     sampleFile = value;
        else if (flag ("--wave"))
        {
            wave = value;
            // The wave name is stored before it is checked. An unknown name is reported through
            // ok.
            ok = wave == "saw" || wave == "square" || wave == "sine" || wave == "sub2" || wave == "sub3";
        }
        else if (flag ("--source"))
        {
            ok = value == "osc" || value == "noise";
            // Only "noise" selects the noise source. Any other text falls back to the oscillator,
            // but ok rejects anything besides "osc".
            source = value == "noise" ? Source::noise : Source::oscillator;
        }
        else if (flag ("--seconds"))    ok = readFloat (value, seconds) && seconds > 0.0f && seconds <= 600.0f;
        else if (flag ("--rate"))       ok = readFloat (value, sampleRate) && sampleRate >= 8000.0f && sampleRate <= 384000.0f;
        else if (flag ("--note"))       ok = readFloat (value, note);
        else if (flag ("--pos"))        ok = readFloat (value, position);
        else if (flag ("--phase"))      ok = readFloat (value, phase);
        else if (flag ("--unison"))     ok = readInt (value, unison) && unison >= 1 && unison <= 8;
        else if (flag ("--spread"))     ok = readFloat (value, spread);
        else if (flag ("--detune"))     ok = readFloat (value, detune);
        else if (flag ("--fx"))         ok = readFxMode (value, fxMode);
        else if (flag ("--amount"))     ok = readFloat (value, fxAmount);
        else if (flag ("--sub"))        ok = readFloat (value, subLevel);
        else if (flag ("--sub-shape"))  ok = readInt (value, subShape) && subShape >= 0 && subShape <= 2;
        else if (flag ("--balance"))    ok = readFloat (value, filterBalance);
        else if (flag ("--shape"))      ok = readFloat (value, filterShape);
        else if (flag ("--offset"))     ok = readFloat (value, offset);
        else if (flag ("--semitones"))  ok = readFloat (value, semitones);
        else if (flag ("--volume"))     ok = readFloat (value, volume);
        else if (flag ("--pan"))        ok = readFloat (value, pan);
        else
            return "unknown option " + std::string (name);

        // Produces an error such as "bad value for --unison: 9".
        if (! ok)
            return "bad value for " + std::string (name) + ": " + std::string (value);
    }

    // --out is required unless help was asked for.
    if (! showHelp && outFile.empty())
        return "no --out file given";
    return {};
}

} // namespace zarvo
