#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

class Processor;

/** The plug-in window. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;

private:
    Processor& processor;
};

} // namespace zarvo
