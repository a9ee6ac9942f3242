#include "controls/ModulationKnob.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>

#include <memory>

// One matrix depth changing (automation, undo) with the window open: every modulation knob
// hears it, follows its parameter and asks for a repaint. Measured up to the repaint request;
// the painting itself is the window's paint benchmark.
static void depthChangeReachesEveryModulationKnob (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& engine = dynamic_cast<zarvo::Processor&> (*dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine());
    std::unique_ptr<zarvo::Editor> editor (dynamic_cast<zarvo::Editor*> (plugin->createEditor()));

    // A few links, so the knobs that show one look their slot up.
    for (int target : { zarvo::Param::osc1Volume, zarvo::Param::osc1Volume, zarvo::Param::flt1Cutoff, zarvo::Param::glitchMix })
        engine.getModMatrix().addModulation (target, zarvo::ModSource::lfo1);

    int knobs = 0;
    for (const auto& control : editor->getControls())
        if (dynamic_cast<zarvo::ModulationKnob*> (control.get()) != nullptr)
            ++knobs;

    auto* depth = engine.getParameter (zarvo::Param::modMtx01Depth);
    float value = 10.0f;
    for (auto _ : state)
    {
        value = value > 50.0f ? 10.0f : value + 1.0f;
        depth->setValue (value);
        depth->cancelPendingUpdate();
        depth->handleAsyncUpdate(); // the listeners, as the message loop would call them
    }
    state.counters["modulationKnobs"] = knobs;
}
BENCHMARK (depthChangeReachesEveryModulationKnob)->Unit (benchmark::kMicrosecond);
