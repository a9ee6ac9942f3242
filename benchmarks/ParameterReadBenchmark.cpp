#include "core/JuceProcessorWrapper.h"
#include "core/ModulationTarget.h"

#include <benchmark/benchmark.h>

#include <memory>

// The engine's per-sub-block parameter work: every parameter read once, smoothed and with its
// modulation sum. With newTickEachTime every read is the first of its tick (each smoother
// takes its step); otherwise the reads hit the tick's cached value, as in the later
// sub-blocks of one host block.
static void readAllParameters (benchmark::State& state)
{
    const bool newTickEachTime = state.range (0) != 0;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (48000.0, 512);
    auto* engine = dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
    const int n = engine->getNumParameters();

    // Some parameters moving and some modulated, so smoothers and sums do real work.
    std::atomic<float> source { 0.3f }, control { 1.0f };
    zarvo::ModulationTarget target;
    target.count = 3;
    for (int e = 0; e < 3; ++e)
        target.entries[e] = { &source, &control, 0.1f * (float) (e + 1), 1, 0, e };
    for (int i = 0; i < n; i += 7)
    {
        auto* p = engine->getParameter (i);
        p->setValue (p->denormalise (0.6f));
        p->parameterChanged (p); // re-armed as the change notification would
        if (i % 3 == 0)
            p->setModulation (&target);
    }

    int block = 0;
    for (auto _ : state)
    {
        if (newTickEachTime || (block++ % 16) == 0)
            engine->advanceTick();
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += engine->getNormalisedParameter (i, true, true);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * n);

    for (int i = 0; i < n; ++i)
        if (auto* p = engine->getParameter (i))
            p->setModulation (nullptr);
}
BENCHMARK (readAllParameters)->ArgName ("newTick")->Arg (1)->Arg (0);
