#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo
{

/** The command line of zarvo-osc-render: which sound source, its settings, and the file. */
struct SourceOptions
{
    enum class Source { oscillator, noise };

    Source source = Source::oscillator;
    std::string outFile;
    float seconds = 2.0f;
    float sampleRate = 48000.0f;
    float note = 60.0f;

    // Oscillator
    std::string wave = "saw";       // built-in table: saw, square, sine, sub2, sub3
    std::string tableFile;          // or a flat wavetable file (16384 bytes)
    float position = 0.0f;
    float phase = 0.0f;
    int unison = 1;
    float spread = 0.0f;
    float detune = 0.5f;
    int fxMode = -1;                // -1: none
    float fxAmount = 0.0f;
    float subLevel = 0.0f;
    int subShape = 0;
    bool oversampling = false;
    bool filter = false;
    float filterBalance = 0.5f;
    float filterShape = 0.5f;
    bool filterMakeup = false;

    // Noise oscillator
    std::string sampleFile;         // a WAV file; none plays noise
    float offset = 0.0f;
    bool loop = true;
    bool keyTrack = false;
    float semitones = 0.0f;
    float volume = 0.25f;
    float pan = 0.5f;

    bool raw = false;               // keep peaks above 1 rather than scaling the file down
    bool showHelp = false;

    /** Reads the arguments (without the program name); returns an error text, empty when
        they are all understood. */
    std::string parse (const std::vector<std::string_view>& arguments);

    static const char* usage();
};

} // namespace zarvo
