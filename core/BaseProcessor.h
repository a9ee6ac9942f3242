#pragma once

#include "core/ParameterManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace juce { class AudioProcessorEditor; }

namespace zarvo
{

class JuceProcessorWrapper;

/** The reusable engine core the host wrapper drives: it owns the parameters and keeps the
    timing and transport state. The synthesizer (Processor) builds on it. */
class BaseProcessor : public ParameterManager
{
public:
    explicit BaseProcessor (JuceProcessorWrapper& wrapper);
    ~BaseProcessor() override = default;

    virtual juce::AudioProcessorEditor* createEditor() = 0;
    virtual bool hasEditor() const { return true; }
    virtual juce::String getProgramName() const { return {}; }

    virtual void setSampleRate (float rate);
    virtual void setBlockSize (int size) { hostBlockSize = size; }
    virtual void setTempo (float bpm) { tempo = bpm; }
    virtual void setPositions (float song, float key) { songPosition = song; keyPosition = key; }
    virtual void transportStarted() { playing = true; }
    virtual void transportStopped() { playing = false; }
    /** The panic: drops every queued event and held note. */
    virtual void reset();
    virtual void advanceTick();
    virtual void updateBlock (int numSamples);
    virtual void render (float* left, float* right, int numSamples) { juce::ignoreUnused (left, right, numSamples); }

    virtual void getState (juce::MemoryBlock& destination);
    virtual void setState (const void* data, int size);

    virtual void handleController (int controller, float value);
    virtual void allNotesOff() {}
    virtual void noteOn (int key, float velocity) { juce::ignoreUnused (key, velocity); }
    virtual void noteOff (int key, float velocity) { juce::ignoreUnused (key, velocity); }
    virtual void aftertouch (int key, float value) { juce::ignoreUnused (key, value); }
    virtual void pitchBend (float value) { pitchBendValue = value; }
    virtual void firstNoteOn() {}

    JuceProcessorWrapper& getWrapper() const noexcept { return wrapper; }

    int getControlBlockSize() const noexcept { return controlBlockSize; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getHostBlockSize() const noexcept { return hostBlockSize; }
    float getTempo() const noexcept { return tempo; }
    float getSongPosition() const noexcept { return songPosition; }
    float getKeyPosition() const noexcept { return keyPosition; }
    float getPitchBendValue() const noexcept { return pitchBendValue; }
    bool isPlaying() const noexcept { return playing; }
    int32_t getTick() const noexcept { return tick; }
    float getControllerValue (int controller) const noexcept { return controllerValues[controller]; }

    float getMidiActivity() const noexcept { return midiActivity; }
    void setMidiActivity (float value) noexcept { midiActivity = value; }

protected:
    JuceProcessorWrapper& wrapper;

    float controllerValues[128] {};
    const int controlBlockSize = 32;
    float sampleRate = 0.0f;
    int hostBlockSize = 0;
    float tempo = 0.0f;
    float songPosition = 0.0f, keyPosition = 0.0f;
    float pitchBendValue = 0.0f;
    bool playing = false;
    float midiActivity = 0.0f;
    float activityDecay = 1.0f;
    float activityDecayTime = 0.2f;
    int32_t tick = 0;
};

} // namespace zarvo
