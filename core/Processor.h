#pragma once

#include "core/BaseProcessor.h"

namespace zarvo
{

/** The synthesizer engine on top of the plug-in core. */
class Processor : public BaseProcessor
{
public:
    explicit Processor (JuceProcessorWrapper& wrapper);
    ~Processor() override;

    juce::AudioProcessorEditor* createEditor() override;
    juce::String getProgramName() const override;

    void render (float* left, float* right, int numSamples) override;
};

} // namespace zarvo
