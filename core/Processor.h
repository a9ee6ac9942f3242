#pragma once

#include "core/BaseProcessor.h"

namespace zarvo
{

/** The synthesizer engine on top of the plug-in core. */
class Processor : public BaseProcessor
{
public:
    static constexpr int numParameters = 529;
    static constexpr int numHostParameters = 524;
    static constexpr int numDataBlocks = 57;
    static constexpr int noiseSampleBlock = 28;

    explicit Processor (JuceProcessorWrapper& wrapper);
    ~Processor() override;

    void fillDefaultBlock (DataBlock* block) override;

    juce::AudioProcessorEditor* createEditor() override;
    juce::String getProgramName() const override;

    void render (float* left, float* right, int numSamples) override;

    /** <data folder>/"Plug-In Presets"/"Default Preset". */
    const juce::File& getDefaultPresetPath() const noexcept { return defaultPresetPath; }

private:
    /** Registers the settings with their defaults, reads the settings file and applies the
        reference tuning it holds. */
    void loadSettings();

    /** The whole parameter table and the data blocks, in registration order. */
    void createParameters();
    void createDataBlocks();

    juce::File defaultPresetPath;
};

} // namespace zarvo
