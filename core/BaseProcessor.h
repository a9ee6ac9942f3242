#pragma once

#include "core/DataBlock.h"
#include "core/DisplayState.h"
#include "core/IEditorLink.h"
#include "core/IModulationMatrix.h"
#include "core/MidiMap.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SubBlockSize.h"
#include "core/ParameterGroupRegistry.h"
#include "core/ParameterManager.h"
#include "core/SettingsStore.h"
#include "core/UndoStack.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce { class AudioProcessorEditor; }

namespace zarvo
{

class JuceProcessorWrapper;

/** The reusable engine core the host wrapper drives: it owns the parameters, the data
    blocks and the undo history, and keeps the timing and transport state. The synthesizer
    (Processor) builds on it. */
class BaseProcessor : public ParameterManager,
                      public ParameterListener
{
public:
    explicit BaseProcessor (JuceProcessorWrapper& wrapper);
    ~BaseProcessor() override;

    virtual juce::AudioProcessorEditor* createEditor() = 0;
    virtual bool hasEditor() const { return true; }
    virtual juce::String getProgramName() const { return {}; }

    virtual void setSampleRate (float rate);
    virtual void setBlockSize (int size) { hostBlockSize = size; }
    virtual void setTempo (float bpm) { tempo = bpm; }
    virtual void setPositions (float song, float key) { songPosition = song; keyPosition = key; }
    virtual void transportStarted() { playing = true; }
    virtual void transportStopped() { playing = false; }
    /** The panic: drops every queued event and held note. Audio thread (or while
        processing is suspended). */
    virtual void reset();

    /** Asks for the panic from another thread (the editor, a preset load); the audio thread
        carries it out at the start of its next block, so nothing is cleared under its feet. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_relaxed); }

    /** Audio thread, at the start of a host block: performs a requested panic. */
    void takeResetRequest()
    {
        if (resetRequested.exchange (false, std::memory_order_relaxed))
            reset();
    }
    /** Audio thread, once per 32 samples, at the start of the sub-block in which they have
        passed: the next tick, in which every parameter glide takes one step. */
    virtual void advanceTick();
    virtual void updateBlock (int numSamples);
    virtual void render (float* left, float* right, int numSamples) { juce::ignoreUnused (left, right, numSamples); }

    /** The host chunk: the whole state with the MIDI map, in the XML chunk form. */
    virtual void getState (juce::MemoryBlock& destination);
    /** Restores a host chunk; data that is not one of our chunks changes nothing. */
    virtual void setState (const void* data, int size);
    /** The engine's own root attributes of the host chunk. */
    virtual void readExtraState (const juce::XmlElement& element) { juce::ignoreUnused (element); }
    virtual void writeExtraState (juce::XmlElement& element) { juce::ignoreUnused (element); }
    /** Whole-state preset files (compressed, without the MIDI map). A file that does not
        load changes nothing and gives false. */
    virtual bool loadPresetFile (const juce::File& file);
    virtual bool savePresetFile (const juce::File& file);
    /** Every unlocked parameter and block back to its built-in default. */
    virtual bool loadInitialState();

    virtual void handleController (int controller, float value);
    virtual void allNotesOff() {}
    virtual void noteOn (int key, float velocity) { juce::ignoreUnused (key, velocity); }
    virtual void noteOff (int key, float velocity) { juce::ignoreUnused (key, velocity); }
    virtual void aftertouch (int key, float value) { juce::ignoreUnused (key, value); }
    virtual void pitchBend (float value) { pitchBendValue = value; }
    virtual void firstNoteOn() {}

    /** Writes the default content of a freshly made block. */
    virtual void fillDefaultBlock (DataBlock* block) { juce::ignoreUnused (block); }

    /** The engine's own listener call for each of its parameters. */
    void parameterChanged (BaseParameter* parameter) override { juce::ignoreUnused (parameter); }

    //==============================================================================
    /** Appends a block, fills it with its default content and keeps that as its default. */
    void addDataBlock (std::unique_ptr<DataBlock> block);
    int getNumDataBlocks() const noexcept { return (int) dataBlocks.size(); }
    /** The block of that type (list position = type after construction); no range check. */
    DataBlock* getDataBlock (int index) const noexcept { return dataBlocks[(size_t) index].get(); }

    /** The user's own default sound and the voice-stealing switch: the synthesizer has them,
        the core's defaults do nothing. */
    virtual bool saveDefaultPreset() { return false; }
    virtual void resetDefaultPreset() {}
    virtual juce::File getDefaultPresetFile() const { return {}; }
    virtual bool getPolyphonyStealing() const noexcept { return false; }
    virtual void setPolyphonyStealing (bool on) noexcept { juce::ignoreUnused (on); }

    /** Clears the lock flag of every parameter and every block. */
    void unlockAll() noexcept;

    UndoStack* getUndoStack() const override { return undoStack.get(); }
    SettingsStore& getSettings() noexcept { return *settings; }
    MidiMap& getMidiMap() const noexcept { return *midiMap; }
    ParameterGroupRegistry& getGroupRegistry() noexcept { return *groupRegistry; }
    const ParameterGroupRegistry& getGroupRegistry() const noexcept { return *groupRegistry; }
    IParameterHost* getReachableHost() const override;

    JuceProcessorWrapper& getWrapper() const noexcept { return wrapper; }

    int getControlBlockSize() const noexcept { return controlBlockSize; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getHostBlockSize() const noexcept { return hostBlockSize; }
    float getTempo() const noexcept { return tempo; }
    float getSongPosition() const noexcept { return songPosition; }
    float getKeyPosition() const noexcept { return keyPosition; }
    float getPitchBendValue() const noexcept { return pitchBendValue; }
    bool isPlaying() const noexcept { return playing; }
    /** The last value 0..1 of a MIDI controller (0 for a number outside 0..127). */
    float getControllerValue (int controller) const noexcept
    {
        return controller >= 0 && controller < 128 ? controllerValues[(size_t) controller].load (std::memory_order_relaxed) : 0.0f;
    }
    float getSustainPedal() const noexcept { return getControllerValue (64); }

    /** The controller smoothers, advanced once per sub-block towards their controllers. */
    enum ControllerSmoother { modWheelSmoother, pitchBendSmoother, sustainSmoother, breathSmoother, expressionSmoother, numControllerSmoothers };
    float getSmoothedController (ControllerSmoother which) const noexcept { return controllerSmoothers[(size_t) which].state; }

    float getMidiActivity() const noexcept { return midiActivity.load (std::memory_order_relaxed); }
    void setMidiActivity (float value) noexcept { midiActivity.store (value, std::memory_order_relaxed); }

    float getDisplayValue (int index) const noexcept { return displayValues.get (index); }

    /** The window registers itself here while it exists (at most one per engine) and clears
        the pointer before it goes. Message thread only. */
    void setOpenEditor (IEditorLink* editor) noexcept { openEditor = editor; }
    IEditorLink* getOpenEditor() const override { return openEditor; }

    /** The modulation matrix the window edits, or null for an engine without one. */
    virtual IModulationMatrix* getModulationMatrix() noexcept { return nullptr; }

    // What the editor's timer shows. It reads them on the message thread while the audio
    // thread changes them, so the engine keeps each in a relaxed atomic and never makes the
    // timer walk its lists.
    /** Whether the host holds at least one key. */
    bool isKeyHeld() const noexcept;
    /** Voices sounding and not yet killed. */
    virtual int getLiveVoiceCount() const noexcept { return 0; }
    /** The arpeggiator's current step while it is switched on, else 0. */
    virtual int getArpStep() const noexcept { return 0; }
    /** The glitch effect's current step while it is switched on, else 0. */
    virtual int getGlitchStep() const noexcept { return 0; }
    void setDisplayValue (int index, float value) noexcept { displayValues.set (index, value); }

    /** A display rendering the window draws: floats the engine renders on the message thread,
        at an address that never changes while the engine lives. */
    struct DisplayBuffer
    {
        const float* data = nullptr;
        int size = 0;
    };
    /** Oscillator 0..2's single-cycle waveform; empty for any other index or without voices. */
    virtual DisplayBuffer getWaveformDisplay (int oscillator) const noexcept { (void) oscillator; return {}; }
    /** The harmonic filter's response curve; empty without voices. */
    virtual DisplayBuffer getFilterResponseDisplay() const noexcept { return {}; }

protected:
    /** Sorts parameters by index and blocks by type, builds the group tree, then registers the
        engine as a listener of every parameter and posts one change notification for each. */
    void finishConstruction();

    JuceProcessorWrapper& wrapper;
    std::vector<std::unique_ptr<DataBlock>> dataBlocks;
    std::unique_ptr<UndoStack> undoStack;
    std::unique_ptr<ParameterGroupRegistry> groupRegistry;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MidiMap> midiMap;

    std::array<std::atomic<float>, 128> controllerValues {};
    std::array<OnePoleSmoother, numControllerSmoothers> controllerSmoothers {};
    DisplayState displayValues;
    const int controlBlockSize = kSubBlockSize;
    float sampleRate = 0.0f;
    int hostBlockSize = 0;
    float tempo = 0.0f;
    float songPosition = 0.0f, keyPosition = 0.0f;
    float pitchBendValue = 0.0f;
    bool playing = false;
    std::atomic<float> midiActivity { 0.0f };
    float activityDecay = 1.0f;
    float activityDecayTime = 0.2f;
    std::atomic<bool> resetRequested { false };
    IEditorLink* openEditor = nullptr;
};

} // namespace zarvo
