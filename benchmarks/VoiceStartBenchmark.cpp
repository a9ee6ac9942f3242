// What one note start costs a voice, apart from rendering: 64 voices of the default sound
// started in turn at an unchanged rate, as a burst of notes starts them.

#include "core/JuceProcessorWrapper.h"
#include "engine/CVoice.h"
#include "engine/ModMatrix.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void voiceStarts (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& engine = *dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
    engine.setSampleRate (44100.0f);
    zarvo::ModMatrix matrix (engine);

    constexpr int numVoices = 64;
    std::vector<std::unique_ptr<zarvo::CVoice>> voices;
    for (int v = 0; v < numVoices; ++v)
    {
        voices.push_back (std::make_unique<zarvo::CVoice> (engine, matrix));
        voices.back()->setFilterSampleRate (44100.0f);
    }

    for (auto _ : state)
    {
        for (int v = 0; v < numVoices; ++v)
            voices[(size_t) v]->start (30 + v, 0.8f, false, 1.0f / (float) (v + 2));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * numVoices);
}
BENCHMARK (voiceStarts)->Unit (benchmark::kMicrosecond);
} // namespace
