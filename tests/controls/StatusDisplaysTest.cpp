/*
 * Tests the status bar's timing on a UI clock that the test advances by hand, the decibel meter's
 * level mapping and drawing, and the version label's text. run advances ui.now by 100 ms and calls
 * timerCallback directly for each tick, so no real time passes.
 */
#include "controls/StatusBar.h"
#include "support/MessagePump.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

class StatusBarTiming : public ::testing::Test
{
protected:
    /** Runs the 100 ms tick for a while on the UI clock. */
    void run (StatusBar& bar, int ms)
    {
        // The tick count is ms / 100 rounded up, so run (bar, 4900) makes 49 ticks.
        for (int t = 0; t < ms; t += 100)
        {
            ui.now += 100;
            bar.timerCallback();
        }
    }

    TestUiEnvironment ui;
    ControlTestModel model;
    BaseParameter& cutoff = model.add ("Cutoff", ParameterCurve::Linear, 0.0f, 1.0f, 0.5f, percentText);
};

} // namespace

TEST_F (StatusBarTiming, ShowsTheTouchedParameterFollowsItAndClearsFiveSecondsLater)
{
    // The last argument is the 5000 ms delay before a touched parameter's text clears.
    StatusBar bar (juce::Font (22.0f), juce::Colours::white, 5000.0);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (1478, 64, 330, 34));
    EXPECT_EQ (bar.getText(), "");

    bar.showParameter (&cutoff);
    run (bar, 100);
    EXPECT_EQ (bar.getText(), "Cutoff = " + cutoff.getText());
    cutoff.setValue (0.25f);
    run (bar, 100);
    EXPECT_EQ (bar.getText(), "Cutoff = " + cutoff.getText()); // follows the value

    // By now 100 + 100 + 2800 = 3000 ms have passed since the first touch; the second touch
    // restarts the countdown.
    run (bar, 2800); // 3 s after the touch: touched again
    bar.showParameter (&cutoff);
    run (bar, 4900);
    EXPECT_NE (bar.getText(), "");
    // 4900 + 200 = 5100 ms after the second touch, just past the 5 s delay, so the text and the
    // shown parameter are cleared.
    run (bar, 200); // 5.1 s after the second touch
    EXPECT_EQ (bar.getText(), "");
    EXPECT_EQ (bar.getShownParameter(), nullptr);
}

TEST_F (StatusBarTiming, TextsAndTheCountdownAcrossTheCounterWrap)
{
    // 0xffffff00 is 256 below 2^32, so the 32-bit counter wraps 256 ms into the 900 ms run.
    ui.now = 0xffffff00u;
    StatusBar bar (juce::Font (22.0f), juce::Colours::white, 5000.0);
    bar.showText ("Loaded", 1000.0);
    run (bar, 900); // the counter wraps on the way
    EXPECT_EQ (bar.getText(), "Loaded");
    run (bar, 200);
    EXPECT_EQ (bar.getText(), "");
    // When the timed text expires, the remaining time returns to the bar's 5000 ms delay.
    EXPECT_DOUBLE_EQ (bar.getRemainingTime(), 5000.0);

    // A zero delay and a zero text time keep the text for good.
    StatusBar forever (juce::Font (22.0f), juce::Colours::white, 0.0);
    forever.showText ("Stays", 0.0);
    run (forever, 10000);
    EXPECT_EQ (forever.getText(), "Stays");
}

TEST (DecibelMeterLevel, InvertedGainReductionWithItsFloor)
{
    const auto image = makeColourStrip (1, 10, 100);
    DecibelMeter meter (&image, -36.0f, 0.0f);
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (192, 94, 10, 100));

    struct Case { float gain; float level; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The meter spans -36 to 0 dB, inverted: gain 0.25 is about -12.04 dB, giving 12.04 / 36 ≈
    // 0.3345. Gain 0.01 (-40 dB) clamps to 1, and zero, negative, NaN and infinite gains also read
    // as 1.
    for (const Case c : { Case { 1.0f, 0.0f }, Case { 0.25f, 0.33448f }, Case { 0.01f, 1.0f }, Case { 0.0f, 1.0f },
                          Case { -1.0f, 1.0f }, Case { nan, 1.0f }, Case { inf, 1.0f } })
    {
        meter.setLevel (c.gain);
        EXPECT_NEAR (meter.getLevel(), c.level, 1e-4f) << c.gain;
    }

    meter.setLevel (0.25f);
    // Level 0.3345 of the 100-pixel strip gives 33 rows, drawn from the bottom at y 66.
    EXPECT_EQ (meter.getShownArea(), juce::Rectangle<int> (0, 66, 10, 33)); // the lower third
    EXPECT_FALSE (drawnAt (meter, 5, 60));
    EXPECT_TRUE (drawnAt (meter, 5, 70));
}

TEST (VersionLabelText, FormatNameByWrapperType)
{
    using P = juce::AudioProcessor;
    struct Case { P::WrapperType type; const char* text; };
    // Undefined and LV2 have no name, which leaves a leading space before the architecture.
    const Case cases[] = {
        { P::wrapperType_VST, "VST x64 v1.0.1" },
        { P::wrapperType_VST3, "VST3 x64 v1.0.1" },
        { P::wrapperType_AudioUnit, "AU x64 v1.0.1" },
        { P::wrapperType_AudioUnitv3, "AUv3 x64 v1.0.1" },
        { P::wrapperType_AAX, "AAX x64 v1.0.1" },
        { P::wrapperType_Standalone, "STA x64 v1.0.1" },
        { P::wrapperType_Undefined, " x64 v1.0.1" },
        { P::wrapperType_LV2, " x64 v1.0.1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VersionLabel::makeText (c.type), c.text);

    VersionLabel label (nullptr, juce::Colour (40, 40, 40), P::wrapperType_VST3);
    EXPECT_EQ (label.getText(), "VST3 x64 v1.0.1");
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (156, 10, 258, 24));
}
