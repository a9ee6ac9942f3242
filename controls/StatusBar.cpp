/*
 * Three fixed-position display widgets: a label that shows the last parameter's name and value, or
 * a given text, and blanks it when a countdown runs out; a meter that reveals part of a film
 * strip's image for a gain in decibels; and a label naming the plug-in format and version. The
 * status label counts down on its 100 ms timer but subtracts the milliseconds that really passed
 * between ticks, so late ticks do not stretch the display time.
 */
#include "controls/StatusBar.h"

#include "controls/FilmStrip.h"
#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"
#include "core/DataFolder.h"

#include <cmath>

namespace zarvo
{

StatusBar::StatusBar (const juce::Font& textFont, juce::Colour textColour, double displayTimeMs)
    : juce::Label ({}, {}), displayTime (displayTimeMs), remainingTime (displayTimeMs)
{
    // The first tick measures from here, so the first display time runs from construction.
    lastTickTime = UiEnvironment::get().getMillisecondCounter();
    setBounds (1478, 64, 330, 34);
    setFont (textFont);
    setColour (juce::Label::textColourId, textColour);
    setEditable (false, false, false);
    setJustificationType (juce::Justification::centred);
    setText ({}, juce::dontSendNotification);
    startTimer (100);
}

void StatusBar::showParameter (BaseParameter* newParameter)
{
    parameter = newParameter;
    remainingTime = displayTime;
}

void StatusBar::showText (const juce::String& text, double timeMs)
{
    remainingTime = timeMs > 0.0 ? timeMs : displayTime;
    setText (text, juce::dontSendNotification);
}

void StatusBar::timerCallback()
{
    // The text follows the value; the countdown goes on (a remaining time of exactly 0 must
    // not start it again).
    if (parameter != nullptr)
        setText (parameter->getName() + " = " + parameter->getText(), juce::dontSendNotification);

    // With no display time there is no countdown: a shown text or parameter stays until something
    // replaces it.
    if (displayTime <= 0.0)
        return;

    // The counter wraps every 49.7 days: its readings are only ever subtracted as unsigned.
    const uint32_t now = UiEnvironment::get().getMillisecondCounter();
    remainingTime -= (double) millisecondsBetween (lastTickTime, now);
    // Once the time is used up the parameter is dropped and the text blanked; the negative
    // remaining time passed on makes showText fall back to the full display time. With 2000 ms and
    // ticks 100 ms apart, the 21st tick leaves -100, blanks the text and restarts at 2000.
    if (remainingTime < 0.0)
    {
        parameter = nullptr;
        showText ({}, remainingTime);
    }
    lastTickTime = now;
}

//==============================================================================
DecibelMeter::DecibelMeter (const FilmStrip* meterImage, float floor, float ceiling)
    : image (meterImage), floorDb (floor), ceilingDb (ceiling)
{
    setBounds (192, 94, image != nullptr ? image->getFrameWidth() : 0, image != nullptr ? image->getFrameHeight() : 0);
}

void DecibelMeter::setLevel (float gain)
{
    constexpr float dbPerNeper = 8.685889f; // 20 / ln 10
    // ln(gain) times 20 / ln 10 gives decibels: gain 0.5 gives about -6.02 dB, which is (-6.02 +
    // 36) / 36 ≈ 0.83 of a -36..0 range, shown as 0.17 once inverted.
    const float db = gain > 0.0f && std::isfinite (gain) ? std::log (gain) * dbPerNeper : floorDb;
    float n = (db - floorDb) / (ceilingDb - floorDb);
    if (inverted)
        n = 1.0f - n;
    // A floor equal to the ceiling divides by zero; the non-finite fraction then shows nothing.
    n = std::isfinite (n) ? juce::jlimit (0.0f, 1.0f, n) : 0.0f;
    if (n == level)
        return;
    level = n;
    repaint();
}

juce::Rectangle<int> DecibelMeter::getShownArea() const
{
    // Vertical reveals a band from the bottom up: at height 100 and level 0.25 it starts at y 75
    // and is 25 tall.
    if (vertical)
        return { 0, (int) ((1.0f - level) * (float) getHeight()), getWidth(), (int) ((float) getHeight() * level) };
    return { 0, 0, (int) ((float) getWidth() * level), getHeight() };
}

void DecibelMeter::paint (juce::Graphics& g)
{
    if (image == nullptr || ! image->getImage().isValid())
        return;
    const auto area = getShownArea();
    if (area.isEmpty() || g.getClipBounds().isEmpty())
        return;
    // Only the shown part of the image is drawn, onto the same area, so the rest of the meter
    // stays transparent.
    g.drawImage (image->getImage().getClippedImage (area), area.toFloat(), juce::RectanglePlacement::fillDestination);
}

//==============================================================================
VersionLabel::VersionLabel (const juce::Font* textFont, juce::Colour textColour, juce::AudioProcessor::WrapperType wrapperType)
    : juce::Label ({}, {})
{
    setBounds (156, 10, 258, 24);
    setEditable (false, false, false);
    if (textFont != nullptr)
        setFont (*textFont);
    setColour (juce::Label::textColourId, textColour);
    setText (makeText (wrapperType), juce::dontSendNotification);
}

juce::String VersionLabel::getFormatName (juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "STA";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2:
        default: return {};
    }
}

juce::String VersionLabel::makeText (juce::AudioProcessor::WrapperType wrapperType)
{
    // The version is the one the stored state carries: 0x10001 reads 1.0.1.
    constexpr int version = StateIdentity::version;
    const juce::String versionText = juce::String (version >> 16) + "." + juce::String ((version >> 8) & 0xff) + "." + juce::String (version & 0xff);
    // An unnamed format leaves the text starting with " x64".
    return getFormatName (wrapperType) + " x64 v" + versionText;
}

} // namespace zarvo
