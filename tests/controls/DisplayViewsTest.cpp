#include "controls/HarmonicFilterView.h"
#include "controls/WavetableView.h"
#include "core/DataBlock.h"
#include "dsp/LookupTables.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** The rows of a column where anything was drawn, as [top, bottom], or { -1, -1 }. */
std::pair<int, int> drawnRows (const juce::Image& image, int x)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() != 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return { top, bottom };
}

/** Bins of the response the filter view's column group starting at e reaches: the power
    curve at e / 250 over 8191 bins, at most 8190. */
int groupEnd (int e)
{
    return std::min ((int) (kPowerCurve ((float) e / 250.0f) * 8191.0f), 8190);
}

struct ClickCounter : public UICOntrolListener
{
    void uiControlChanged (UIControl* control) override { changed.push_back (control); }
    std::vector<UIControl*> changed;
};

} // namespace

//==============================================================================
TEST (WavetableView, ASilentWaveIsAFlatLineThroughTheCentre)
{
    // The engine's buffer is exactly 256 floats on the heap, so a read past it is caught by
    // the address sanitizer build.
    auto samples = std::make_unique<float[]> (256);
    std::fill_n (samples.get(), 256, 0.0f);
    WavetableView view (664, samples.get(), 256);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (196, 664, 250, 60));

    const auto image = snapshot (view);
    // c = (60 - 2) / 2 + 1 = 30: a 1-pixel line on y = 30 covers rows 29 and 30, nothing else.
    for (int x = 0; x < 249; ++x)
    {
        const auto [top, bottom] = drawnRows (image, x);
        ASSERT_GE (top, 29) << x;
        ASSERT_LE (bottom, 30) << x;
        ASSERT_NE (top, -1) << x;
    }
    const auto line = image.getPixelAt (100, 30);
    EXPECT_NEAR (line.getRed(), 80, 2);
    EXPECT_NEAR (line.getGreen(), 174, 2);
    EXPECT_NEAR (line.getBlue(), 255, 2);
}

TEST (WavetableView, EachColumnShowsTheLargerExtremeOfItsSamples)
{
    // 256 samples over 250 columns: column x covers samples floor (1.024 x) .. + 2 (at most 255).
    auto samples = std::make_unique<float[]> (256);
    std::fill_n (samples.get(), 256, 0.0f);
    samples[100] = 1.0f;   // columns 96, 97, 98
    samples[199] = 0.4f;   // beside -1: the larger size wins
    samples[200] = -1.0f;  // columns 194, 195, 196
    WavetableView view (340, samples.get(), 256);
    const auto image = snapshot (view);

    auto coveredBy = [] (int x, int i) { const int i0 = (int) std::floor (x * 256.0 / 250.0); return i >= i0 && i <= std::min (i0 + 2, 255); };
    auto nearSomething = [&coveredBy] (int x)
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int i : { 100, 199, 200 })
                if (coveredBy (x + dx, i))
                    return true;
        return false;
    };
    for (int x = 0; x < 249; ++x)
    {
        SCOPED_TRACE (x);
        const auto [top, bottom] = drawnRows (image, x);
        if (coveredBy (x, 100))
            EXPECT_LE (top, 0);           // +1 reaches the top (y = 30 - 30)
        else if (coveredBy (x, 200))
            EXPECT_GE (bottom, 59);       // -1 the bottom (y = 30 + 30)
        else if (! nearSomething (x))
        {
            EXPECT_GE (top, 29);          // elsewhere the centre line only
            EXPECT_LE (bottom, 30);
        }
    }
    // Where 0.4 and -1 share a column, -1 is drawn: nothing above the centre there.
    EXPECT_GE (drawnRows (image, 194).first, 29);

    // The last columns end at sample 255 (the buffer's last): -0.5 there is drawn at y = 45.
    std::fill_n (samples.get(), 256, 0.0f);
    samples[255] = -0.5f;
    const auto last = snapshot (view);
    EXPECT_GE (drawnRows (last, 248).second, 44);
    EXPECT_LE (drawnRows (last, 248).second, 46);
}

TEST (WavetableView, AClickTellsTheListenersAndKeepsTheValue)
{
    float samples[256] {};
    WavetableView view (340, samples, 256);
    ClickCounter counter;
    view.addListener (&counter);
    view.setValue (7, false);
    clickAt (view, 10, 10);
    ASSERT_EQ (counter.changed.size(), 1u);
    EXPECT_EQ (counter.changed[0], static_cast<UIControl*> (&view));
    EXPECT_EQ (view.getValue(), 7);

    // A view without a buffer draws nothing.
    WavetableView empty (340, nullptr, 256);
    EXPECT_FALSE (snapshot (empty).isValid() && drawnRows (snapshot (empty), 100).first >= 0);
}

//==============================================================================
TEST (HarmonicFilterView, AllOnesFillTheAxisAllZerosNothing)
{
    auto response = std::make_unique<float[]> (8192);
    std::fill_n (response.get(), 8192, 1.0f);
    response[500] = std::numeric_limits<float>::quiet_NaN(); // bad values: no harm
    response[9000 - 1000] = 1e30f;
    HarmonicFilterView view (response.get(), 8192);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (920, 509, 250, 60));

    // Groups of 6 columns start at 0 .. 240 (250 / 6 = 41 groups); each bar fills the columns
    // before its group, so columns 0 .. 239 show bars.
    auto image = snapshot (view);
    for (int x = 0; x < 250; ++x)
    {
        const auto [top, bottom] = drawnRows (image, x);
        EXPECT_EQ (top, x < 240 ? 0 : -1) << x;
        EXPECT_EQ (bottom, x < 240 ? 59 : -1) << x;
    }

    std::fill_n (response.get(), 8192, 0.0f);
    image = snapshot (view);
    for (int x = 0; x < 250; ++x)
        ASSERT_EQ (drawnRows (image, x).first, -1) << x;
}

TEST (HarmonicFilterView, BinsSitOnTheLogAxisAndHeightsOnTheLogCurve)
{
    auto response = std::make_unique<float[]> (8192);
    std::fill_n (response.get(), 8192, 0.0f);
    HarmonicFilterView view (response.get(), 8192);

    // The bins of the group at 12 (after those of the group at 6) are drawn in the columns
    // before 12, from where the last group that added bins began.
    ASSERT_LT (groupEnd (6), groupEnd (12));
    response[(size_t) groupEnd (12)] = 1.0f;
    // A bin of the group at 120 at half level: h = logCurve (0.5).
    ASSERT_LT (groupEnd (114), groupEnd (120));
    response[(size_t) groupEnd (120)] = 0.5f;
    const int halfTop = 60 - (int) (60.0f * kLogCurve (0.5f));

    int previousEnd = 0, previousStart = 0, start6 = -1, start120 = -1;
    for (int e = 0; e <= 240; e += 6)
    {
        if (groupEnd (e) == previousEnd)
            continue;
        if (e == 12) start6 = previousStart;
        if (e == 120) start120 = previousStart;
        previousEnd = groupEnd (e);
        previousStart = e;
    }
    ASSERT_GE (start6, 0);
    ASSERT_GE (start120, 0);

    const auto image = snapshot (view);
    for (int x = 0; x < 250; ++x)
    {
        SCOPED_TRACE (x);
        const auto [top, bottom] = drawnRows (image, x);
        if (x >= start6 && x < 12)
            EXPECT_EQ (top, 0);
        else if (x >= start120 && x < 120)
            EXPECT_EQ (top, halfTop);
        else
            EXPECT_EQ (top, -1);
    }

    HarmonicFilterView empty (nullptr, 8192);
    EXPECT_EQ (drawnRows (snapshot (empty), 10).first, -1);
}

TEST (DisplayView, ListensUntilItGoes)
{
    ControlTestModel model;
    auto& position = model.add ("OSC1 Pos", ParameterCurve::Linear, 0.0f, 100.0f, 0.0f);
    DataBlock block (19, ParameterUuid {}, 4, "Oscillator/OSC 1");
    const int before = position.getListeners().size();
    {
        float samples[256] {};
        WavetableView view (340, samples, 256);
        view.listenTo (position);
        view.listenTo (block);
        EXPECT_TRUE (position.getListeners().contains (&view));
        EXPECT_TRUE (block.getListeners().contains (&view));
    }
    EXPECT_EQ (position.getListeners().size(), before);
    EXPECT_TRUE (block.getListeners().isEmpty());
}
