#pragma once

#include "core/BaseProcessor.h"
#include "core/MidiEventQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** The one audio processor every plug-in format talks to.

    It owns the engine and the MIDI event queue, forwards the host's calls to the engine, and
    runs the audio callback: host MIDI becomes queued events, tempo and positions go to the
    engine, and the engine renders in 32-sample sub-blocks with the events dispatched between
    them. It holds no sound logic of its own. */
class JuceProcessorWrapper : public juce::AudioProcessor
{
public:
    JuceProcessorWrapper();
    ~JuceProcessorWrapper() override;

    /** Takes ownership of the engine, deleting one that was already there. */
    void setEngine (std::unique_ptr<BaseProcessor> newEngine);
    BaseProcessor* getEngine() const noexcept { return engine.get(); }
    MidiEventQueue& getMidiQueue() noexcept { return midiQueue; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterName (int index, int maximumStringLength) override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    juce::String getParameterText (int index, int maximumStringLength) override;
    int getParameterNumSteps (int index) override;
    float getParameterDefaultValue (int index) override;
    juce::String getParameterLabel (int index) const override;
    bool isParameterOrientationInverted (int index) const override;
    void setParameter (int index, float newValue) override;
    bool isParameterAutomatable (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    virtual int getReportedLatency() const { return 0; }

    /** A parameter gesture told to the host, by host index (from whichever thread runs it). */
    void beginHostGesture (int hostIndex);
    void sendHostParameterChange (int hostIndex, float normalisedValue);
    void endHostGesture (int hostIndex);

private:
    bool isPositiveAndBelowHostCount (int hostIndex) const;
    void dispatchEvent (const MidiEvent& event, int outPos, int outputChannel, juce::MidiBuffer& midiOut);
    void takeReservedMidiStorage (juce::MidiBuffer& hostBuffer) noexcept;

    std::unique_ptr<BaseProcessor> engine;
    MidiEventQueue midiQueue;
    // Substitute right channel for a mono output bus, and left channel for a buffer without
    // channels; both sized in prepareToPlay, never on the audio thread.
    std::vector<float> monoScratch, silentLeft;
    // MIDI out storage sized in prepareToPlay for every event the queue can hold, handed to
    // the host's buffer on its first block, so a block full of notes never grows it.
    juce::MidiBuffer reservedMidiOut;
    const juce::uint8* reservedMidiStorage = nullptr;
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceProcessorWrapper)
};

} // namespace zarvo
