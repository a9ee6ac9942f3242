#include "controls/ComponentLookup.h"
#include "controls/OrderControl.h"
#include "core/BaseProcessor.h"
#include "core/DisplayState.h"
#include "core/JuceProcessorWrapper.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <memory>

// The FX page: a refresh tick while the compressor's gain meters move, and one drag step of
// the effect order strip (the order stored for the audio thread and the columns laid out).
namespace
{
struct FxPageWindow
{
    FxPageWindow()
        : plugin (createPluginFilter()),
          engine (*dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine())
    {
        engine.setDisplayValue (zarvo::DisplayState::lowerPage, 2.0f);
        engine.setDisplayValue (zarvo::DisplayState::firstEffectShown, 8.0f); // compressor in the first column
        editor.reset (dynamic_cast<zarvo::Editor*> (plugin->createEditor()));
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    zarvo::BaseProcessor& engine;
    std::unique_ptr<zarvo::Editor> editor;
};

juce::MouseEvent dragEvent (juce::Component& item, float x, float downX)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 20.0f }, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &item, &item, now, { downX, 20.0f }, now, 1, true);
}
} // namespace

static void fxPageTimerTickWithMovingMeters (benchmark::State& state)
{
    FxPageWindow window;
    float reduction = 0.0f;
    for (auto _ : state)
    {
        reduction = reduction > 0.3f ? 0.05f : 0.6f; // every meter changes every tick
        window.engine.setDisplayValue (zarvo::DisplayState::compressorGainReduction, reduction);
        window.editor->timerCallback();
    }
    state.counters["meters"] = (double) zarvo::findComponentRow<zarvo::DecibelMeter> (*window.editor, "GainMeter").size();
}
BENCHMARK (fxPageTimerTickWithMovingMeters)->Unit (benchmark::kMicrosecond);

static void fxOrderStripDragStep (benchmark::State& state)
{
    FxPageWindow window;
    auto& item = *zarvo::findComponentById<zarvo::OrderControl> (*window.editor, "EffectOrder")->getItemById (0);
    item.mouseDown (dragEvent (item, 20.0f, 20.0f));
    const float downX = (float) item.getX() + 20.0f;
    int dx = 0;
    for (auto _ : state)
    {
        dx = dx >= 1100 ? 0 : dx + 37; // across the whole strip and back to the start
        const float itemX = (float) item.getX();
        item.mouseDrag (dragEvent (item, downX + (float) dx - itemX, downX - itemX));
    }
    item.mouseUp (dragEvent (item, 20.0f, 20.0f));
}
BENCHMARK (fxOrderStripDragStep)->Unit (benchmark::kMicrosecond);
