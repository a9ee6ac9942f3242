#pragma once

#include "dsp/SubBlockSize.h"
#include "dsp/Tempo.h"
#include "core/BaseProcessor.h"
#include "core/HostParameterPoints.h"
#include "core/IHostParameterPoints.h"
#include "core/IParameterHost.h"
#include "core/MidiEventQueue.h"
#include "core/MinimumNoteLength.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace zarvo
{

/** The one audio processor every plug-in format talks to.

    It owns the engine and the MIDI event queue, forwards the host's calls to the engine, and
    runs the audio callback: host MIDI becomes queued events, tempo and positions go to the
    engine, and the engine renders in 32-sample sub-blocks with the events dispatched between
    them. It holds no sound logic of its own.

    The host sees the engine's host-visible parameters as JUCE parameters (one adapter each,
    in host-index order, so the position is the host index and the VST3 id), and hears of
    gestures through the IParameterHost calls. A host that sends its changes as points inside
    its call (VST3) has each taken in the sub-block that holds it, like its notes. */
class JuceProcessorWrapper : public juce::AudioProcessor,
                             public IParameterHost,
                             public IHostParameterPoints
{
public:
    JuceProcessorWrapper();
    ~JuceProcessorWrapper() override;

    /** The sample rates Zarvo plays at, which hold every rate hosts offer (its effects cannot
        be built for every rate). Prepared at a rate outside them it is silent, and its engine
        is left as it was, until the host prepares it at a rate inside them. */
    static constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;
    /** The host tempo the engine follows is held to this range of beats per minute, which
        holds every song's (a far faster one would have the arpeggiator flood the MIDI out). */
    static constexpr double slowestTempo = 1.0, fastestTempo = 999.0;
    /** The longest block prepared for: a host that announces longer ones, or none usable
        (0 or less), gets its blocks processed in pieces of this length. */
    static constexpr int longestPreparedBlock = 8192;

    /** Takes ownership of the engine, deleting one that was already there, and gives the
        host one parameter for each of the engine's host-visible ones. */
    void setEngine (std::unique_ptr<BaseProcessor> newEngine);
    BaseProcessor* getEngine() const noexcept { return engine.get(); }
    MidiEventQueue& getMidiQueue() noexcept { return midiQueue; }
    const MidiEventQueue& getMidiQueue() const noexcept { return midiQueue; }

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

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    virtual int getReportedLatency() const { return 0; }

    /** A parameter gesture told to the host, by host index (an index the host does not have
        is ignored). Message thread only: hosts drop gestures from other threads. */
    void beginHostGesture (int hostIndex) override;
    void sendHostParameterChange (int hostIndex, float normalisedValue) override;
    void endHostGesture (int hostIndex) override;
    /** Every parameter's value, name and text may have changed (a loaded state). */
    void refreshHostDisplay() override { updateHostDisplay(); }

    void addHostParameterPoint (int hostIndex, int offset, int callLength, float normalisedValue) noexcept override;

private:
    juce::AudioProcessorParameter* getHostParameterAdapter (int hostIndex) const;
    /** What the host's play head says for this block. */
    struct HostPosition
    {
        float tempo = kFallbackTempo;
        bool playing = false;
        double time = 0.0; // samples
    };

    /** Queues the host's MIDI of a block of n samples; returns the channel of the block's
        last note message (or 1). */
    int queueHostMidi (const juce::MidiBuffer& midiMessages, int n) noexcept;
    HostPosition readPlayHead() const;
    /** Runs n samples (at most the prepared block length) that start offset samples into the
        host block: positions, the MIDI effect, and the sub-blocks with their events. */
    /** One piece on a mono bus (hostLeft) or none (null). */
    void processMonoPiece (float* hostLeft, int length, int offset, const HostPosition& position,
                           int outputChannel, juce::MidiBuffer& midiOut);
    /** The positions at a piece's start: the host's time while it plays, else run on from
        the last piece by n samples. */
    void startPiecePositions (const HostPosition& host, int n, int offset);
    /** While the host plays: the positions at the sub-block samplesIntoBlock into the block. */
    void followHostTime (const HostPosition& host, int samplesIntoBlock);
    /** While the host plays: the positions the piece leaves stored. */
    void endPiecePositions (const HostPosition& host, int offset);
    /** Tells the engine when the host's transport starts or stops. */
    void followTransport (bool playing);
    /** The engine's next tick, when a sub-block's time has passed since the last. */
    void advanceTickWhenDue();
    void processPiece (float* left, float* right, int n, int offset, const HostPosition& host,
                       int outputChannel, juce::MidiBuffer& midiOut);
    void dispatchEventsBefore (int end, int outPos, int outputChannel, juce::MidiBuffer& midiOut);
    /** Sets a host's value as every host change is set: not when it is already the value. */
    void applyHostValue (int hostIndex, float normalisedValue) noexcept;
    /** Sets the host's points that fall before sample end of the host block. */
    void applyHostPointsBefore (int end) noexcept;
    void applyAllHostPoints() noexcept;
    void dispatchEvent (const MidiEvent& event, int outPos, int outputChannel, juce::MidiBuffer& midiOut);
    /** Hands the engine the note offs held back for notes that have now sounded long enough. */
    void releaseHeldNoteOffs();
    void takeReservedMidiStorage (juce::MidiBuffer& hostBuffer) noexcept;

    std::unique_ptr<BaseProcessor> engine;
    MidiEventQueue midiQueue;
    HostParameterPoints hostPoints; // the host's changes waiting for their sub-block
    MinimumNoteLength minimumNoteLength; // every note sounds at least one sub-block
    // Samples rendered since the engine's last tick; a tick is due at a sub-block's start
    // once 32 of them have passed, however the host's blocks cut them (audio thread).
    int samplesSinceTick = kSubBlockSize;
    // Substitute right channel for a mono output bus, and left channel for a buffer without
    // channels; both sized in prepareToPlay, never on the audio thread.
    std::vector<float> monoScratch, silentLeft;
    // MIDI out storage sized in prepareToPlay for every event the queue can hold, handed to
    // the host's buffer on its first block, so a block full of notes never grows it.
    juce::MidiBuffer reservedMidiOut;
    const juce::uint8* reservedMidiStorage = nullptr;
    bool wasPlaying = false;
    bool keyRestarted = false; // a first note restarted the key position in this piece
    int preparedBlockSize = 0; // the longest piece the engine's buffers hold
    std::atomic<bool> rateSupported { true }; // false while prepared at an unsupported rate

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceProcessorWrapper)
};

} // namespace zarvo
