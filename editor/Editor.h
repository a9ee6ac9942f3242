#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

class BaseProcessor;

/** The plug-in window. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (BaseProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;

private:
    BaseProcessor& processor;
};

} // namespace zarvo
