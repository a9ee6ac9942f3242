#pragma once

#include "core/BaseProcessor.h"
#include "engine/LinearRamp.h"

#include <array>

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

    void setSampleRate (float rate) override;
    void render (float* left, float* right, int numSamples) override;

    /** Everything after the voices and effects: the fixed pre-gain, master volume and pan
        ramps (set over twice the sub-block) and the clip to +-0.999 while "Limiter" is on. */
    void renderMasterStage (float* left, float* right, int numSamples) noexcept;

    /** The engine's own listener: keeps filter 2 linked to filter 1 while "FLT Link" is on. */
    void parameterChanged (BaseParameter* parameter) override;

    /** Keeps the offsets or moves filter 2, as the link requires after a change. */
    void updateFilterLink (bool filter1Changed, bool filter2Changed, bool linkChanged);

    /** After a state or preset load: the link follows the loaded "FLT Link" switch, with the
        loaded filters' distance as its offsets. */
    void restoreFilterLink();

    bool isFilterLinkOn() const noexcept { return filterLinkOn; }
    const LinearRamp& getVolumeRamp() const noexcept { return volumeRamp; }
    const LinearRamp& getPanRamp() const noexcept { return panRamp; }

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
    LinearRamp volumeRamp, panRamp;
    const float preGain = 0.1f;
    bool filterLinkOn = false;
    std::array<float, 4> filterLinkOffsets {}; // cutoff, resonance, output, envelope
};

} // namespace zarvo
