#include "controls/NoiseOscMenu.h"
#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"

#include <benchmark/benchmark.h>

#include <memory>

// Importing a sample into the noise oscillator as the menu does it: decoding a 60 s stereo
// 16-bit WAV at 44.1 kHz and storing it in the noise-sample block.
namespace
{
/** The file, written once per process under the temporary folder and removed at exit. */
class MinuteOfStereo
{
public:
    static const juce::File& get()
    {
        static MinuteOfStereo file;
        return file.path;
    }

private:
    MinuteOfStereo()
        : path (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-minute", ".wav", false))
    {
        constexpr int rate = 44100, frames = 60 * rate;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt (36 + frames * 4);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);        // PCM
        out.writeShort (2);        // stereo
        out.writeInt (rate);
        out.writeInt (rate * 4);
        out.writeShort (4);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (frames * 4);
        juce::Random random (7);
        for (int i = 0; i < 2 * frames; ++i)
            out.writeShort ((short) random.nextInt ({ -20000, 20000 }));
        path.replaceWithData (out.getData(), out.getDataSize());
    }

    ~MinuteOfStereo() { path.deleteFile(); }

    juce::File path;
};
} // namespace

static void noiseSampleImportMinuteOfStereo (benchmark::State& state)
{
    const auto& file = MinuteOfStereo::get();
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
    zarvo::NoiseOscMenu menu (*engine, nullptr, nullptr);
    for (auto _ : state)
    {
        if (! menu.importWav (file))
            state.SkipWithError ("the file did not import");
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
}
BENCHMARK (noiseSampleImportMinuteOfStereo)->Unit (benchmark::kMillisecond);
