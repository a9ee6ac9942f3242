#include "core/JuceProcessorWrapper.h"
#include "editor/Editor.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The harmonic editor panels: one step of a stroke from the mouse to the sound and back
// (draw, block write, the engine's block listener, the panel's reload), and painting a panel.
namespace
{
void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

juce::MouseEvent leftMouseAt (juce::Component& component, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position { x, y };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, now, position, now, 1, false);
}

struct Window
{
    Window() : plugin (createPluginFilter())
    {
        editor.reset (dynamic_cast<zarvo::Editor*> (plugin->createEditor()));
        dispatchPendingMessages();
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    std::unique_ptr<zarvo::Editor> editor;
};

/** Drags across the panel's control, one step per iteration, each delivered end to end. */
void dragSteps (benchmark::State& state, zarvo::HarmonicEditor& panel)
{
    auto& control = *panel.getHarmonicControl();
    control.mouseDown (leftMouseAt (control, 100.0f, 60.0f));
    dispatchPendingMessages();
    int step = 0;
    for (auto _ : state)
    {
        // A short sloped segment, as a mouse moves between two timer ticks.
        const float x = 100.0f + (float) (step % 400);
        const float y = 40.0f + (float) (step % 7) * 20.0f;
        control.mouseDrag (leftMouseAt (control, x, y));
        dispatchPendingMessages();
        ++step;
    }
    control.mouseUp (leftMouseAt (control, 100.0f, 60.0f));
}
} // namespace

static void harmonicDragStepWavetable (benchmark::State& state)
{
    Window window;
    window.editor->showOscEditor (0);
    dragSteps (state, *window.editor->getOscEditor());
}
BENCHMARK (harmonicDragStepWavetable)->Unit (benchmark::kMicrosecond);

static void harmonicDragStepFilter (benchmark::State& state)
{
    Window window;
    window.editor->showHarmonicFilterEditor();
    dragSteps (state, *window.editor->getHarmonicFilterEditor());
}
BENCHMARK (harmonicDragStepFilter)->Unit (benchmark::kMicrosecond);

// The whole panel with every child, at 100 %: what a repaint during a stroke costs at most.
static void paintHarmonicPanel (benchmark::State& state)
{
    Window window;
    zarvo::HarmonicEditor* panel = nullptr;
    if (state.range (0) == 0)
    {
        window.editor->showOscEditor (0);
        panel = window.editor->getOscEditor();
    }
    else
    {
        window.editor->showHarmonicFilterEditor();
        panel = window.editor->getHarmonicFilterEditor();
    }
    for (auto _ : state)
    {
        auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (paintHarmonicPanel)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
