/*
 * Paints the curve and step editors into off-screen images so that only their paint cost is timed.
 * Each benchmark sets the control's data once and makes an image of the control's size. Every
 * iteration then wraps that image in a fresh Graphics and calls paint, and DoNotOptimize on the
 * pixel data keeps the drawing from being dropped.
 */
#include "controls/MsegControl.h"
#include "controls/StepperControl.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The MSEG editors' paint: a full curve of 64 bent points (with shuffle and tension, so every
// point's drawn position goes through the shuffle rule) and a full step row with swing.
namespace
{
// Exists only because the controls' constructors take a listener; it ignores changes, since
// nothing here edits the controls.
struct NoListener : zarvo::UICOntrolListener
{
    void uiControlChanged (zarvo::UIControl*) override {}
};
} // namespace

static void msegCurvePaint64Points (benchmark::State& state)
{
    NoListener listener;
    zarvo::MsegControl curve (&listener);
    float times[64], levels[64], curves[64];
    for (int i = 0; i < 64; ++i)
    {
        // Points sit 0.25 apart, so the 64 of them run from 0 to 15.75.
        times[i] = 0.25f * (float) i;
        const float level = 0.5f + 0.45f * std::sin (0.7f * (float) i);
        // Levels of 0.05 to 0.95 squared stay between 0.0025 and 0.9025.
        levels[i] = level * level;
        curves[i] = (i % 3 == 0) ? 0.6f : -0.4f;
    }
    curve.setPoints (times, levels, curves);
    curve.setShuffle (0.4f);
    curve.setTensionOffset (-0.5f);
    curve.setPlayhead (5.5f);

    juce::Image image (juce::Image::ARGB, curve.getWidth(), curve.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        curve.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["points"] = curve.getNumPoints();
}
BENCHMARK (msegCurvePaint64Points)->Unit (benchmark::kMicrosecond);

static void stepRowPaint16Steps (benchmark::State& state)
{
    NoListener listener;
    zarvo::StepperControl steps (&listener);
    float ends[16], levels[16];
    for (int k = 0; k < 16; ++k)
    {
        // Step ends run from 1 to 16. Because 5 and 16 share no factor, the levels are the
        // sixteenths from 0 to 15/16, each used once in shuffled order.
        ends[k] = (float) (k + 1);
        levels[k] = (float) ((k * 5) % 16) / 16.0f;
    }
    steps.setSteps (ends, levels);
    steps.setShuffle (0.5f);
    steps.setPlayingStep (3.5f);

    juce::Image image (juce::Image::ARGB, steps.getWidth(), steps.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        steps.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (stepRowPaint16Steps)->Unit (benchmark::kMicrosecond);
