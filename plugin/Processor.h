#pragma once

#include "core/BaseProcessor.h"
#include "engine/CArpEffect.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/LinearRamp.h"

#include <array>
#include <atomic>
#include <mutex>

namespace zarvo
{

/** The synthesizer engine on top of the plug-in core. */
class Processor : public BaseProcessor
{
public:
    explicit Processor (JuceProcessorWrapper& wrapper);
    ~Processor() override;

    void fillDefaultBlock (DataBlock* block) override;

    juce::AudioProcessorEditor* createEditor() override;
    /** The main preset last chosen (block 0), or "Default Preset". Any thread: it reads the
        block's shared copy, so a load rewriting the block meanwhile is no race. */
    juce::String getProgramName() const override;

    void setSampleRate (float rate) override;
    void render (float* left, float* right, int numSamples) override;

    /** Everything after the voices and effects: the fixed pre-gain, master volume and pan
        ramps (set over twice the sub-block) and the clip to +-0.999 while "Limiter" is on. */
    void renderMasterStage (float* left, float* right, int numSamples) noexcept;

    /** The engine's own listener (message thread): keeps filter 2 linked to filter 1 while
        "FLT Link" is on. Does nothing for the link while a load is under way. */
    void parameterChanged (BaseParameter* parameter) override;

    /** Keeps the offsets or moves filter 2, as the link requires after a change. Filter 2
        follows only the filter-1 parameters whose value moved since the offsets were taken,
        so the notifications of a load (which set both filters) never move it. */
    void updateFilterLink (bool filter1Changed, bool filter2Changed, bool linkChanged);

    /** After a state or preset load: the link follows the loaded "FLT Link" switch, with the
        loaded filters' distance as its offsets. */
    void restoreFilterLink();

    bool isFilterLinkOn() const noexcept { return filterLinkOn.load (std::memory_order_relaxed); }
    const LinearRamp& getVolumeRamp() const noexcept { return volumeRamp; }
    const LinearRamp& getPanRamp() const noexcept { return panRamp; }

    /** <data folder>/"Plug-In Presets"/"Default Preset". */
    const juce::File& getDefaultPresetPath() const noexcept { return defaultPresetPath; }

    /** Host chunk and presets; after a load the filter link follows the loaded switch. */
    void setState (const void* data, int size) override;
    bool loadPresetFile (const juce::File& file) override;
    /** "referenceTuningFreq" and "polyphonyStealing" of the host chunk. */
    void readExtraState (const juce::XmlElement& element) override;
    void writeExtraState (juce::XmlElement& element) override;
    /** The built-in defaults, then the default preset file when there is one. */
    bool loadInitialState() override;

    /** Deletes the default preset file and falls back to the built-in defaults. */
    void resetDefaultPreset();
    /** Saves the current sound as the default preset. */
    bool saveDefaultPreset();

    /** Voice stealing: whether a new note may take a sounding voice when all are busy. Kept
        here for the voices' allocator to read. */
    bool getPolyphonyStealing() const noexcept { return polyphonyStealing.load (std::memory_order_relaxed); }
    void setPolyphonyStealing (bool on) noexcept { polyphonyStealing.store (on, std::memory_order_relaxed); }

    /** Any thread: the arpeggiator's current step while it is on, else 0. */
    int getArpStep() const noexcept override { return arpeggiator->getShownStep(); }
    const CArpEffect& getArpEffect() const noexcept { return *arpeggiator; }

private:
    /** Registers the settings with their defaults, reads the settings file and applies the
        reference tuning it holds. */
    void loadSettings();
    /** The default MIDI map, the stealing setting and the initial sound. */
    void loadStartupState();

    /** The whole parameter table and the data blocks, in registration order. */
    void createParameters();
    void createDataBlocks();

    /** Marks a load (state, preset or initial state) on whichever thread runs it: while one
        is under way the message thread leaves the filter link alone, and at its end the link
        is restored from the loaded values (or, for a load that failed, left as it was). */
    class LoadScope;
    void updateFilterLinkLocked (bool filter1Changed, bool filter2Changed, bool linkChanged);
    void restoreFilterLinkLocked();

    juce::File defaultPresetPath;
    LinearRamp volumeRamp, panRamp;
    const float preGain = 0.1f;

    // The filter link: the message thread's notifications and the host's state thread both
    // change it, under filterLinkLock (the audio thread never touches it).
    std::mutex filterLinkLock;
    std::atomic<bool> filterLinkOn { false };
    int loadsUnderWay = 0;
    std::array<float, 4> filterLinkOffsets {}; // cutoff, resonance, output, envelope
    std::array<float, 4> filterLinkAnchors {}; // filter 1's values when the offsets were taken

    std::atomic<bool> polyphonyStealing { true };

    // Installed in the wrapper's MIDI queue for the engine's whole life.
    std::unique_ptr<CArpEffect> arpeggiator;
};

} // namespace zarvo
