#pragma once

#include "core/BaseProcessor.h"
#include "engine/CArpEffect.h"
#include "core/BlockIds.h"
#include "core/ParameterReader.h"
#include "core/ParameterIds.h"
#include "plugin/FilterLink.h"
#include "dsp/LinearRamp.h"
#include "effects/CEffectRack.h"
#include "effects/CGlitch.h"
#include "engine/CVoiceManager.h"
#include "engine/ModMatrix.h"
#include "effects/CMasterTone.h"

#include <array>
#include <atomic>
#include <tuple>

namespace zarvo
{

/** The synthesizer engine on top of the plug-in core. */
class Processor : public BaseProcessor
{
public:
    explicit Processor (JuceProcessorWrapper& wrapper);
    ~Processor() override;

    /** Each block's default content from the layer that reads it; zeros for the rest. */
    void fillDefaultBlock (DataBlock* block) override;

    juce::AudioProcessorEditor* createEditor() override;
    /** The main preset last chosen (block 0), or "Default Preset". Any thread: it reads the
        block's shared copy, so a load rewriting the block meanwhile is no race. */
    juce::String getProgramName() const override;

    /** Rate and block size reach the effects and the master stage (processing suspended). */
    void setSampleRate (float rate) override;
    void setBlockSize (int size) override;
    /** Tempo, song position and transport reach the effects every sub-block; a stop
        restarts the glitch. */
    void setTempo (float bpm) override;
    void setPositions (float song, float key) override;
    void transportStarted() override;
    void transportStopped() override;

    /** The panic (audio thread, or processing suspended): queued events, every voice, the
        glitch, every insert effect and the master stage's filters. */
    void reset() override;

    /** Notes reach the voices; the first voice after silence retriggers the effects. */
    void noteOn (int key, float velocity) override;
    void noteOff (int key, float velocity) override;
    /** Pressure for one key, or for every voice when key < 0 (channel pressure). */
    void aftertouch (int key, float value) override;
    void allNotesOff() override;
    int getLiveVoiceCount() const noexcept override { return voiceManager->getActiveVoiceCount(); }
    /** The first key after all keys were released: restarts the glitch under "Key". */
    void firstNoteOn() override;
    /** The first voice after silence (the voices call it): retriggers every effect and
        restarts the glitch under "Env". */
    void firstVoiceAfterSilence() noexcept;

    /** Once per sub-block: controllers, the voices, then the settings of the effects and
        the glitch. */
    void updateBlock (int numSamples) override;
    void render (float* left, float* right, int numSamples) override;

    /** Everything after the voices, in place on a sub-block: the glitch before or after
        the effect rack ("Glitch Pre/Post FX"), then the master stage. */
    void renderAfterVoices (float* left, float* right, int numSamples) noexcept;

    /** The master stage: the fixed pre-gain, the master tone stage, master volume and pan
        ramps (set over twice the sub-block) and the clip to +-0.999 while "Limiter" is on. */
    void renderMasterStage (float* left, float* right, int numSamples) noexcept;

    /** The engine's own listener (message thread). Nothing the sound depends on happens here:
        the filter link follows on the audio thread at every tick, and the rack clears an
        effect itself in the sub-block its Power switch (or "FX Power") changes. */
    void parameterChanged (BaseParameter* parameter) override;

    /** Audio thread, once per 32 samples: the filter link follows, then the glides step. */
    void advanceTick() override;

    /** Whether filter 2 follows filter 1, as of the last tick. */
    bool isFilterLinkOn() const noexcept { return filterLink->isOn(); }
    const LinearRamp& getVolumeRamp() const noexcept { return volumeRamp; }
    const LinearRamp& getPanRamp() const noexcept { return panRamp; }

    CEffectRack& getEffectRack() noexcept { return *effectRack; }
    CMasterTone& getMasterTone() noexcept { return *masterTone; }
    /** The glitch; its display step and on flag may be read from any thread. */
    CGlitch& getGlitch() noexcept { return *glitch; }
    CVoiceManager& getVoiceManager() noexcept { return *voiceManager; }
    DisplayBuffer getWaveformDisplay (int oscillator) const noexcept override;
    DisplayBuffer getFilterResponseDisplay() const noexcept override;
    ModMatrix& getModMatrix() noexcept { return *modMatrix; }
    IModulationMatrix* getModulationMatrix() noexcept override { return modMatrix.get(); }
    /** The modulation the matrix aims at the parameter this sub-block, or null. */
    const ModulationTarget* findModulationTarget (int parameterIndex) const noexcept
    {
        return modMatrix != nullptr ? modMatrix->findSlotByTarget (parameterIndex) : nullptr;
    }
    const CGlitch& getGlitch() const noexcept { return *glitch; }
    int getGlitchStep() const noexcept override { return glitch->getDisplayOn() ? glitch->getDisplayStep() : 0; }

    /** <data folder>/"Plug-In Presets"/"Default Preset". */
    const juce::File& getDefaultPresetPath() const noexcept { return defaultPresetPath; }
    juce::File getDefaultPresetFile() const override { return defaultPresetPath; }

    /** Host chunk and presets; after a load the filter link follows the loaded switch. */
    void setState (const void* data, int size) override;
    bool loadPresetFile (const juce::File& file) override;
    /** "referenceTuningFreq" and "polyphonyStealing" of the host chunk. */
    void readExtraState (const juce::XmlElement& element) override;
    void writeExtraState (juce::XmlElement& element) override;
    /** The built-in defaults, then the default preset file when there is one. */
    bool loadInitialState() override;

    /** Deletes the default preset file and falls back to the built-in defaults. */
    void resetDefaultPreset() override;
    /** Saves the current sound as the default preset, making the missing folders first (no
        installer makes the data folder). */
    bool saveDefaultPreset() override;

    /** Voice stealing: whether a new note may take a sounding voice when all are busy. Kept
        here for the voices' allocator to read. */
    bool getPolyphonyStealing() const noexcept override { return polyphonyStealing.load (std::memory_order_relaxed); }
    void setPolyphonyStealing (bool on) noexcept override { polyphonyStealing.store (on, std::memory_order_relaxed); }

    /** Any thread: the arpeggiator's current step while it is on, else 0. */
    int getArpStep() const noexcept override { return arpeggiator->getShownStep(); }
    const CArpEffect& getArpEffect() const noexcept { return *arpeggiator; }

private:
    /** Registers the settings with their defaults, reads the settings file and applies the
        reference tuning it holds. */
    void loadSettings();
    /** The default MIDI map, the stealing setting and the initial sound. */
    void loadStartupState();

    /** Marks a load (state, preset or initial state) on whichever thread runs it: while one
        is under way the filter link stands still, and after it the link takes the loaded
        values (or, for a load that failed, goes on as it was). */
    class LoadScope;

    /** The glitch's settings of a sub-block, as its parameters give them. */
    struct GlitchSettings
    {
        bool on = false;
        int numSteps = 0, requestedSpeed = 0;
        float mix = 0.0f;
        std::array<bool, kNumGlitchRows> rowOn {};
        std::array<float, kNumGlitchSteps> repeats {}, lowPass {}, highPass {}, hold {}, crush {}, gate {};

        auto fields() const noexcept { return std::tie (on, numSteps, requestedSpeed, mix, rowOn, repeats, lowPass, highPass, hold, crush, gate); }
        bool operator== (const GlitchSettings& other) const noexcept { return fields() == other.fields(); }
    };
    static GlitchSettings readGlitchSettings (const ParameterReader& params) noexcept;
    /** Written into the glitch only when read again. */
    void applyGlitchSettings (const GlitchSettings& read) noexcept;
    KeptReads<GlitchSettings> glitchReads;

    // The glitch's, master stage's and rack's settings are read through it; their reads are
    // kept in settingsReads from the moment the parameter table is built.
    ParameterReader params { *this };
    std::unique_ptr<ParameterReadCache> settingsReads;

    // Made before the parameter table; the matrix, the voices and the rack after the
    // parameters and data blocks they read.
    std::unique_ptr<ModMatrix> modMatrix;
    std::unique_ptr<CVoiceManager> voiceManager;
    std::unique_ptr<CMasterTone> masterTone;
    std::unique_ptr<CGlitch> glitch;
    std::unique_ptr<CEffectRack> effectRack;

    juce::File defaultPresetPath;
    LinearRamp volumeRamp, panRamp;
    const float preGain = 0.1f;

    std::unique_ptr<FilterLink> filterLink; // made once the parameter table is built

    std::atomic<bool> polyphonyStealing { true };

    /** The master stage's and the glitch routing's settings of a sub-block. */
    struct MasterSettings
    {
        bool glitchFirst = false, limiterOn = false;
        float volume = 0.0f, pan = 0.0f, toneBoost = 0.0f, lowCut = 0.0f;

        auto fields() const noexcept { return std::tie (glitchFirst, limiterOn, volume, pan, toneBoost, lowCut); }
        bool operator== (const MasterSettings& other) const noexcept { return fields() == other.fields(); }
    };
    static MasterSettings readMasterSettings (const ParameterReader& params) noexcept;
    KeptReads<MasterSettings> masterReads;

    // Installed in the wrapper's MIDI queue for the engine's whole life.
    std::unique_ptr<CArpEffect> arpeggiator;
};

} // namespace zarvo
