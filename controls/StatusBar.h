#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace zarvo
{

class BaseParameter;
class FilmStrip;

/** Shows the name and value text of the parameter last touched for a while, keeping the text
    current on its 100 ms timer, and clears it once the display time has run out. */
class StatusBar : public juce::Label,
                  private juce::Timer
{
public:
    StatusBar (const juce::Font& font, juce::Colour textColour, double displayTimeMs);

    /** Shows the parameter (the text follows at the next tick) and restarts the display time. */
    void showParameter (BaseParameter* parameter);
    /** Shows a text for timeMs (the display time when timeMs <= 0). */
    void showText (const juce::String& text, double timeMs);

    BaseParameter* getShownParameter() const noexcept { return parameter; }
    double getRemainingTime() const noexcept { return remainingTime; }

    /** The tick: refreshes the text and counts the display time down on the UI clock. */
    void timerCallback() override;

private:
    BaseParameter* parameter = nullptr;
    uint32_t lastTickTime = 0;
    double displayTime = 0.0;
    double remainingTime = 0.0;
};

/** A level in decibels shown by revealing part of a meter image: the lower part (vertical) or
    the left part, inverted by default so that more gain reduction shows more bar. */
class DecibelMeter : public juce::Component
{
public:
    DecibelMeter (const FilmStrip* image, float floorDb, float ceilingDb);

    /** A gain factor; 0, below or not finite shows the floor. Repaints when the shown part
        changes. */
    void setLevel (float gain);
    float getLevel() const noexcept { return level; }
    /** The part of the image shown for the level. */
    juce::Rectangle<int> getShownArea() const;

    void paint (juce::Graphics& g) override;

private:
    const FilmStrip* image = nullptr;
    float level = 0.0f;
    float floorDb = -36.0f;
    float ceilingDb = 0.0f;
    bool inverted = true;
    bool vertical = true;
};

/** The plug-in format the deliverable was built for, and the version: "VST3 x64 v1.0.1". */
class VersionLabel : public juce::Label
{
public:
    VersionLabel (const juce::Font* font, juce::Colour textColour, juce::AudioProcessor::WrapperType wrapperType);

    /** The format's short name: VST, VST3, AU, AUv3, AAX, STA (stand-alone), else empty. */
    static juce::String getFormatName (juce::AudioProcessor::WrapperType wrapperType);
    static juce::String makeText (juce::AudioProcessor::WrapperType wrapperType);
};

} // namespace zarvo
