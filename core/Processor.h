#pragma once

#include "core/BaseProcessor.h"

#include <atomic>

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

    /** "referenceTuningFreq" and "polyphonyStealing" of the host chunk. */
    void readExtraState (const juce::XmlElement& element) override;
    void writeExtraState (juce::XmlElement& element) override;
    /** The built-in defaults, then the default preset file when there is one. */
    bool loadInitialState() override;

    /** Deletes the default preset file and falls back to the built-in defaults. */
    void resetDefaultPreset();
    /** Saves the current sound as the default preset. */
    bool saveDefaultPreset();
    const juce::File& getDefaultPresetPath() const noexcept { return defaultPresetPath; }

    /** Voice stealing: whether a new note may take a sounding voice when all are busy. Kept
        here and read by the voices' allocator. */
    bool getPolyphonyStealing() const noexcept { return polyphonyStealing.load (std::memory_order_relaxed); }
    void setPolyphonyStealing (bool on) noexcept { polyphonyStealing.store (on, std::memory_order_relaxed); }

private:
    /** Settings, reference tuning, the default MIDI map and the initial sound. */
    void loadStartupState();

    /** The whole parameter table and the data blocks, in registration order. */
    void createParameters();
    void createDataBlocks();

    juce::File defaultPresetPath;
    std::atomic<bool> polyphonyStealing { true };
};

} // namespace zarvo
