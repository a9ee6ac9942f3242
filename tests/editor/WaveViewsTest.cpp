// The wavetable and harmonic-filter views on the main page, and a sine loaded through the
// edit commands into the first oscillator, saved, and played by the render tool.

#include "controls/ComponentLookup.h"
#include "controls/HarmonicFilterView.h"
#include "controls/WavetableView.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/FftwLibrary.h"
#include "editor/Editor.h"
#include "editor/HarmonicCommands.h"
#include "editor/TableBlockLink.h"
#include "engine/HarmonicTable.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"
#include "support/UiHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

class MainPageViews : public PluginFixture
{
protected:
    void TearDown() override
    {
        editor.reset();
        PluginFixture::TearDown();
    }

    Editor& open()
    {
        editor.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    /** The highest row drawn anywhere in the image, or -1. */
    static int topmostDrawnRow (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return y;
        return -1;
    }

    /** Writes a table into the engine's block as the harmonic editors do, and tells it. */
    struct BlockWriter : public HarmonicEditOwner
    {
        BlockWriter (DataBlock& b, HarmonicTable& t) : block (b), table (t) {}
        void beginEdit() override {}
        void endEdit() override { ASSERT_TRUE (writeTableToBlock (table, &block)); }
        DataBlock& block;
        HarmonicTable& table;
    };

    TestUiEnvironment ui;
    std::unique_ptr<Editor> editor;
};

} // namespace

TEST_F (MainPageViews, ViewsDrawTheEngineBuffersAndClicksChooseTheOscillator)
{
    auto* pos1 = engine->getParameter (Param::osc1Pos);
    auto* wave3 = engine->getDataBlock (Block::osc3Wavetable);
    auto* shape = engine->getParameter (Param::harmFilterShape);
    auto* curve = engine->getDataBlock (Block::harmonicFilterCurve);
    const int listening[] = { pos1->getListeners().size(), wave3->getListeners().size(),
                              shape->getListeners().size(), curve->getListeners().size() };

    auto& window = open();
    dispatchPendingMessages();
    for (int k = 0; k < 3; ++k)
    {
        auto* view = findComponentById<WavetableView> (window, "WavetableView", k);
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (196, 340 + 324 * k, 250, 60));
        EXPECT_EQ (view->getParentComponent(), window.getMainComponent());
        // The default wave is peak-normalised: it reaches the view's edge.
        const int top = topmostDrawnRow (snapshot (*view));
        EXPECT_GE (top, 0) << k;
        EXPECT_LE (top, 1) << k;
    }
    ASSERT_NE (findComponentById<HarmonicFilterView> (window, "HarmonicFilterView"), nullptr);
    EXPECT_EQ (findComponentById<HarmonicFilterView> (window, "HarmonicFilterView")->getBounds(), juce::Rectangle<int> (920, 509, 250, 60));
    EXPECT_TRUE (pos1->getListeners().contains (findComponentById<WavetableView> (window, "WavetableView", 0)));
    EXPECT_TRUE (wave3->getListeners().contains (findComponentById<WavetableView> (window, "WavetableView", 2)));
    EXPECT_TRUE (shape->getListeners().contains (findComponentById<HarmonicFilterView> (window, "HarmonicFilterView")));
    EXPECT_TRUE (curve->getListeners().contains (findComponentById<HarmonicFilterView> (window, "HarmonicFilterView")));

    // A click on the third view chooses oscillator 3 for the oscillator editor.
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 2), 100, 30);
    EXPECT_EQ (engine->getDisplayValue (DisplayState::shownOscillator), 2.0f);
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 0), 100, 30);
    EXPECT_EQ (engine->getDisplayValue (DisplayState::shownOscillator), 0.0f);

    editor.reset();
    EXPECT_EQ (pos1->getListeners().size(), listening[0]);
    EXPECT_EQ (wave3->getListeners().size(), listening[1]);
    EXPECT_EQ (shape->getListeners().size(), listening[2]);
    EXPECT_EQ (curve->getListeners().size(), listening[3]);
}

TEST_F (MainPageViews, ASineLoadedIntoOscillatorOneShowsAndIsWhatTheSavedSoundPlays)
{
    // "Load" -> "Sine" on frame 0 of oscillator 1's table, written back into its block.
    auto& block = *engine->getDataBlock (Block::osc1Wavetable);
    HarmonicTable table (128, 16);
    ASSERT_TRUE (table.loadFromBytes (block.getData().getData(), block.getData().getSize()));
    BlockWriter writer (block, table);
    CommandList commands (writer);
    commands.setTarget (&table, 0);
    commands.handleMenuResult (CommandList::loadSineId);

    // The engine renders the new wave; the view shows one cycle of a sine: +1 a quarter of the
    // way along, -1 at three quarters.
    auto& window = open();
    dispatchPendingMessages();
    const auto image = snapshot (*findComponentById<WavetableView> (window, "WavetableView", 0));
    auto rowsAt = [&image] (int x)
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
        return std::pair { top, bottom };
    };
    const auto quarter = rowsAt (62), threeQuarters = rowsAt (187);
    const bool upFirst = quarter.first <= 1;
    EXPECT_TRUE (upFirst ? threeQuarters.second >= 58 : (quarter.second >= 58 && threeQuarters.first <= 1));
    EXPECT_LE (std::abs (rowsAt (125).first - 30), 2); // through the centre half way

    // Saved as a preset and played by the render tool: A4 (220 Hz with the default "Master
    // Tune" of -12) is a sine, every other harmonic 40 dB or more below it.
    const TempFolder temp;
    const auto& folder = temp.get();
    const auto preset = folder.getChildFile ("sine.zarvo");
    const auto out = folder.getChildFile ("sine.wav");
    ASSERT_TRUE (engine->savePresetFile (preset));

    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { ZARVO_TEST_RENDER_PATH, "--preset", preset.getFullPathName(), "--notes", "69@0:1.5",
                                                   "--rate", "48000", "--seconds", "1.5", "--out", out.getFullPathName() },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = render.readAllProcessOutput();
    ASSERT_TRUE (render.waitForProcessToFinish (60000));
    ASSERT_EQ (render.getExitCode(), 0u) << output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    constexpr int n = 32768;
    juce::AudioBuffer<float> audio (1, n);
    ASSERT_TRUE (reader->read (&audio, 0, n, 24000, true, false)); // from 0.5 s: past the attack

    FftPlan fft (n, FftPlan::Direction::forward);
    for (int i = 0; i < n; ++i)
    {
        const float hann = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) n);
        fft.getInput()[i] = { audio.getSample (0, i) * hann, 0.0f };
    }
    fft.execute();
    std::vector<float> level (n / 2);
    for (int k = 0; k < n / 2; ++k)
        level[(size_t) k] = std::hypot (fft.getOutput()[k].re, fft.getOutput()[k].im);

    const double binHz = 48000.0 / n;
    auto peakNear = [&] (double hz)
    {
        const int centre = (int) std::lround (hz / binHz);
        float peak = 0.0f;
        for (int k = std::max (1, centre - 4); k <= std::min (n / 2 - 1, centre + 4); ++k)
            peak = std::max (peak, level[(size_t) k]);
        return peak;
    };
    const auto loudest = std::max_element (level.begin() + 1, level.end());
    EXPECT_NEAR ((double) (loudest - level.begin()) * binHz, 220.0, 2.0);
    const float fundamental = peakNear (220.0);
    ASSERT_GT (fundamental, 0.0f);
    for (int h = 2; h <= 40; ++h)
        EXPECT_LT (20.0f * std::log10 (peakNear (220.0 * h) / fundamental), -40.0f) << "harmonic " << h;

}
