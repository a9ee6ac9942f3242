/*
 * Times the commands through a CommandList aimed at a HarmonicTable, with an owner whose edit
 * brackets do nothing and a UI environment that answers file choosers itself. Each import
 * benchmark writes its WAV file once before timing, imports it on every iteration, and removes it
 * afterwards. Smoothing refills the table outside the timed part, so every pass starts from the
 * same values.
 */
#include "controls/UiEnvironment.h"
#include "editor/HarmonicCommands.h"
#include "engine/HarmonicTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The harmonic editor's heavier commands, as the menu runs them: smoothing the filter's
// 8192 values, and importing ten seconds of audio into all 16 frames of a wavetable and
// into the filter table (the file read, the analysis into a copy, and taking the copy).
namespace
{
namespace fs = std::filesystem;

struct NoOwner : public zarvo::HarmonicEditOwner
{
    void beginEdit() override {}
    void endEdit() override {}
};

/** Answers every file chooser at once with the same file. */
struct ChooserAnswers : public zarvo::UiEnvironment
{
    // Installs itself for its whole lifetime and uninstalls on destruction, so it must outlive
    // every command that asks for a file.
    explicit ChooserAnswers (juce::File f) : file (std::move (f)) { install (this); }
    ~ChooserAnswers() override { install (nullptr); }
    void chooseFile (const FileRequest&, std::function<void (const juce::File&)> callback) override { callback (file); }
    // Any alert counts as a failed import; it is checked only after the timed loop.
    void showAlert (const juce::String&, const juce::String&) override { failed = true; }
    juce::File file;
    bool failed = false;
};

// Writes the low numBytes bytes of value, least significant first; for example, 16 over two bytes
// gives 0x10 then 0x00.
void put (std::ofstream& out, uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.put ((char) ((value >> (8 * i)) & 0xff));
}

// Ten seconds of 16-bit mono at 44.1 kHz: a tone with a few harmonics.
fs::path writeTenSeconds()
{
    // 441000 frames of two bytes each make 882000 data bytes, so the RIFF size is 882036 (36
    // header bytes follow that field).
    constexpr uint32_t rate = 44100, numFrames = rate * 10;
    const auto path = fs::temp_directory_path() / ("zarvo-bench-import-" + std::to_string (::getpid()) + ".wav");
    std::ofstream out (path, std::ios::binary);
    out.write ("RIFF", 4);
    put (out, 36 + numFrames * 2, 4);
    out.write ("WAVEfmt ", 8);
    // PCM format chunk: one channel, a byte rate of 88200 and two bytes per frame of 16 bits.
    put (out, 16, 4);
    put (out, 1, 2);
    put (out, 1, 2);
    put (out, rate, 4);
    put (out, rate * 2, 4);
    put (out, 2, 2);
    put (out, 16, 2);
    out.write ("data", 4);
    put (out, numFrames * 2, 4);
    for (uint32_t i = 0; i < numFrames; ++i)
    {
        const double t = (double) i / rate;
        const double v = std::sin (2 * M_PI * 110.0 * t) + 0.5 * std::sin (2 * M_PI * 330.0 * t) + 0.25 * std::sin (2 * M_PI * 770.0 * t);
        // The peak is at most 1.75 × 12000 = 21000, inside 16 bits; negative samples pass through
        // int32_t, so their low two bytes are two's complement.
        put (out, (uint32_t) (int32_t) std::lround (12000.0 * v), 2);
    }
    return path;
}

void smoothFilterTable (benchmark::State& state)
{
    NoOwner owner;
    zarvo::HarmonicTable table (8192, 1);
    zarvo::CommandList commands (owner);
    commands.setTarget (&table, 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int k = 0; k < 8191; ++k)
        {
            // Values fall in [0, 0.999]; for example, k = 1 gives a magnitude of 0.919.
            table.getMagnitudes (0)[k] = (float) ((k * 7919) % 1000) / 1000.0f;
            table.getPhases (0)[k] = (float) ((k * 104729) % 1000) / 1000.0f;
        }
        state.ResumeTiming();
        commands.handleMenuResult (zarvo::CommandList::smoothId);
        benchmark::DoNotOptimize (table.getMagnitudes (0));
    }
}
BENCHMARK (smoothFilterTable)->Unit (benchmark::kMicrosecond);

void importTenSeconds (benchmark::State& state, int values, int frames, int id)
{
    const auto path = writeTenSeconds();
    ChooserAnswers chooser (juce::File (path.string()));
    NoOwner owner;
    zarvo::HarmonicTable table (values, frames);
    zarvo::CommandList commands (owner);
    commands.setTarget (&table, 0);
    for (auto _ : state)
    {
        commands.handleMenuResult (id);
        benchmark::DoNotOptimize (table.getMagnitudes (0));
    }
    // The import counts only if no alert was raised and the last frame is a key frame.
    if (chooser.failed || ! table.isKeyFrame (frames - 1))
        state.SkipWithError ("the file did not import");
    fs::remove (path);
}

void importTenSecondsIntoAllFrames (benchmark::State& state)
{
    importTenSeconds (state, 128, 16, zarvo::CommandList::importAllId);
}
BENCHMARK (importTenSecondsIntoAllFrames)->Unit (benchmark::kMillisecond);

void importTenSecondsIntoTheFilterTable (benchmark::State& state)
{
    importTenSeconds (state, 8192, 1, zarvo::CommandList::importSingleId);
}
BENCHMARK (importTenSecondsIntoTheFilterTable)->Unit (benchmark::kMillisecond);
} // namespace
