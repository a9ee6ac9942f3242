// zarvo-osc-render: renders one sound source of a voice on its own (a wavetable oscillator
// with any settings, or the noise oscillator playing noise or a WAV file) to a WAV file, the
// way a voice drives it: settings once per 32-sample sub-block, then one call per sample.

#include "FloatWavFile.h"
#include "SourceOptions.h"

#include "core/WavReader.h"
#include "dsp/PitchTable.h"
#include "dsp/SubBlockSize.h"
#include "dsp/SyncStepTable.h"
#include "engine/CHarmonicFilter.h"
#include "engine/HarmonicTableOsc.h"
#include "engine/NoiseSampleOsc.h"
#include "engine/NoiseSampleRecord.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace
{
using namespace zarvo;

// Prints the message with the tool's name to standard error and returns 1, so callers can hand the
// result straight back as the exit status.
int fail (const std::string& message)
{
    std::cerr << "zarvo-osc-render: " << message << std::endl;
    return 1;
}

// Formats with exactly three decimals, so 1.23456 becomes "1.235"; result.ptr marks where to_chars
// stopped writing, which sets the string's end.
std::string numberText (float value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof text, value, std::chars_format::fixed, 3);
    return std::string (text, result.ptr);
}

// The flat form of a built-in wave: one spectrum in frame 0, which loading copies to every
// frame.
std::vector<float> builtInWave (const std::string& name)
{
    if (name == "sub2")
        return makeSubOscShapeFlat ((int) SubOscShape::sub2);
    if (name == "sub3")
        return makeSubOscShapeFlat ((int) SubOscShape::sub3);
    if (name == "square")
        return makeSubOscShapeFlat ((int) SubOscShape::square);

    // The same 4096-float size as a table file (16384 bytes). Only the first 128 entries, frame 0,
    // are filled; index 0 stays 0 because n starts at 1. Any name left after the sub shapes, other
    // than "sine", gets the 1/n spectrum, so harmonic 3 has 0.333.
    std::vector<float> flat (2 * 16 * 128, 0.0f);
    for (int n = 1; n < 128; ++n)
        flat[(size_t) n] = name == "sine" ? (n == 1 ? 1.0f : 0.0f) : 1.0f / (float) n;
    return flat;
}

// Uses a built-in wave when no --table is given; otherwise it reads the whole file and lets
// loadFromBytes accept or reject the bytes, and on rejection it fills error and returns false.
bool loadWave (const SourceOptions& options, SharedHarmonicTable& table, std::string& error)
{
    if (options.tableFile.empty())
    {
        table.load (builtInWave (options.wave).data());
        return true;
    }

    std::ifstream file (options.tableFile, std::ios::binary);
    // The extra parentheses around the first iterator keep this from parsing as a function
    // declaration. A file that failed to open yields an empty vector, which is passed on as size
    // 0.
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (! table.loadFromBytes (bytes.data(), bytes.size()))
    {
        error = options.tableFile + " is not a flat 16 x 128 wavetable (16384 bytes)";
        return false;
    }
    return true;
}

int renderOscillator (const SourceOptions& options, std::vector<float>& left, std::vector<float>& right)
{
    // The oscillator and filter hold raw pointers into these tables. Declaring the tables first
    // means they are destroyed after filter and osc.
    SharedHarmonicTable wave (128, 16), sub (128, 16), filterTable (8192, 1);
    std::string error;
    if (! loadWave (options, wave, error))
        return fail (error);
    sub.load (makeSubOscShapeFlat (options.subShape).data());
    buildBandLimitedStep (options.sampleRate);

    CHarmonicFilter filter;
    filter.table = &filterTable.getActive();
    filter.enabled = options.filter;
    filter.balance = options.filterBalance;
    filter.stretch = options.filterShape;
    filter.makeup = options.filterMakeup;

    HarmonicTableOsc osc;
    osc.harmonicTable = &wave.getActive();
    osc.subOsc.harmonicTable = &sub.getActive();
    osc.harmonicFilter = &filter;
    osc.oversampling = options.oversampling;
    osc.positionTarget = options.position;
    osc.phaseTarget = options.phase;
    osc.pitch = osc.basePitch = options.note;
    osc.detune = options.detune;
    osc.unison.spread = options.spread;
    // Maps detune 0..1 onto -1..1: 0.5 gives 0, 1 gives 1, 0 gives -1.
    osc.unison.detuneAmount = 2.0f * options.detune - 1.0f;
    osc.fxMode = options.fxMode;
    osc.fxAmount = options.fxAmount;
    osc.subLevelTarget = options.subLevel;
    // The sub oscillator runs only when its level is above 0. A level of exactly 0 turns it off,
    // not just silent.
    osc.subEnabled = options.subLevel > 0.0f;

    // The voices start their unison phases spread over the cycle.
    float phases[HarmonicTableOsc::maxUnison];
    // Fills all maxUnison slots at j / unison. With 4 voices this gives 0, 0.25, 0.5 and 0.75, and
    // slots past the voice count go on from 1.0. The parser keeps unison at 1..8, so the division
    // never has a zero divisor.
    for (int j = 0; j < HarmonicTableOsc::maxUnison; ++j)
        phases[j] = (float) j / (float) options.unison;
    osc.start (options.sampleRate, options.unison, phases);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Settings are applied once, before the first sample of each 32-sample sub-block (samples
        // 0, 32, 64 and so on), as a voice applies them.
        if (i % kSubBlockSize == 0)
            osc.updateBlock (kSubBlockSize);
        float modOut;
        osc.render (&left[i], &right[i], &modOut, 0.0f);
    }
    return 0;
}

// Without --sample the record stays empty and nullptr is passed on, which is the white-noise case.
// With a sample, the WAV is decoded and packed into the record first.
int renderNoise (const SourceOptions& options, std::vector<float>& left, std::vector<float>& right)
{
    std::vector<unsigned char> record;
    if (! options.sampleFile.empty())
    {
        std::vector<float> sampleLeft, sampleRight;
        int64_t frames = 0;
        uint32_t rate = 0;
        if (! loadWavStereo (options.sampleFile, sampleLeft, sampleRight, frames, rate))
            return fail ("cannot read " + options.sampleFile + " as a WAV file");
        storeNoiseSample (record, (int) frames, (float) rate, sampleLeft.data(), sampleRight.data());
    }

    NoiseSampleOsc noise;
    noise.setSample (readNoiseSampleRecord (record.empty() ? nullptr : &record));
    noise.key = options.note;
    noise.semitones = options.semitones;
    noise.offset = options.offset;
    noise.loop = options.loop;
    noise.keyTrack = options.keyTrack;
    noise.volume = options.volume;
    noise.pan = options.pan;
    // The sample rate is set before start(), and all the other settings are set before the first
    // updateBlock.
    noise.setSampleRate (options.sampleRate);
    noise.start();

    for (size_t i = 0; i < left.size(); ++i)
    {
        if (i % kSubBlockSize == 0)
            noise.updateBlock (kSubBlockSize);
        float mono;
        noise.render (&left[i], &right[i], &mono);
    }
    return 0;
}
} // namespace

// showHelp is tested before the error. A --help read before a failing argument still prints the
// usage and exits 0.
int main (int argc, char** argv)
{
    std::vector<std::string_view> arguments (argv + 1, argv + argc);
    SourceOptions options;
    const std::string error = options.parse (arguments);
    if (options.showHelp)
    {
        std::cout << SourceOptions::usage();
        return 0;
    }
    if (! error.empty())
        return fail (error + " (--help lists the options)");

    // The frame count is the length times the rate, rounded: 2 s at 48000 Hz gives 96000 frames.
    // The limits of 600 s and 384000 Hz allow up to 230,400,000 frames per channel.
    const size_t frames = (size_t) std::lround (options.seconds * options.sampleRate);
    std::vector<float> left (frames, 0.0f), right (frames, 0.0f);

    const int result = options.source == SourceOptions::Source::noise ? renderNoise (options, left, right)
                                                                      : renderOscillator (options, left, right);
    if (result != 0)
        return result;

    // The peak is the largest absolute sample across both channels.
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });

    // Eight unison voices and a sub can peak well above 1: scaled down unless asked not to,
    // so that players do not clip the file.
    std::string scaled;
    // A peak of 2.5 divides every sample by 2.5 and adds " (scaled by 1/2.500)" to the report.
    // With --raw, or a peak of 1 or less, the samples stay as rendered.
    if (peak > 1.0f && ! options.raw)
    {
        for (size_t i = 0; i < frames; ++i)
        {
            left[i] /= peak;
            right[i] /= peak;
        }
        scaled = " (scaled by 1/" + numberText (peak) + ")";
    }

    const std::string writeError = writeFloatWav (options.outFile, options.sampleRate, left, right);
    if (! writeError.empty())
        return fail (writeError);

    // The peak printed here is the one measured before any scaling.
    std::cout << options.outFile << ": " << frames << " frames, peak " << numberText (peak) << scaled << std::endl;
    return 0;
}
