#include "core/JuceProcessorWrapper.h"
#include "core/DenormalGuard.h"

#include "core/HostParameterAdapter.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

JuceProcessorWrapper::JuceProcessorWrapper()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

JuceProcessorWrapper::~JuceProcessorWrapper()
{
    monoScratch = {};
    silentLeft = {};
    midiQueue.setEffect (nullptr);
    // The adapters refer to the engine's parameters: they go first.
    setParameterTree ({});
    engine.reset();
}

void JuceProcessorWrapper::setEngine (std::unique_ptr<BaseProcessor> newEngine)
{
    // The new adapters replace the old ones before the old engine goes.
    juce::AudioProcessorParameterGroup parameters;
    if (newEngine != nullptr)
        for (int h = 0; h < newEngine->getNumHostParameters(); ++h)
            parameters.addChild (std::make_unique<HostParameterAdapter> (*newEngine->getHostParameter (h)));
    setParameterTree (std::move (parameters));
    engine = std::move (newEngine);
}

const juce::String JuceProcessorWrapper::getName() const
{
    return "Zarvo";
}

bool JuceProcessorWrapper::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();
    const bool outputOk = output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    const bool inputOk = input.isDisabled() || input == juce::AudioChannelSet::mono()
                         || input == juce::AudioChannelSet::stereo();
    return outputOk && inputOk;
}

//==============================================================================
void JuceProcessorWrapper::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (engine == nullptr)
        return;

    suspendProcessing (true);

    // A rate outside the supported range never reaches the engine, which keeps everything it
    // has (no panic either); the blocks stay silent until a supported rate comes.
    const bool supported = sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate;
    rateSupported.store (supported, std::memory_order_relaxed);
    if (! supported)
    {
        suspendProcessing (false);
        return;
    }

    const auto rate = (float) sampleRate;
    if (rate != engine->getSampleRate())
        engine->setSampleRate (rate);

    const int size = maximumExpectedSamplesPerBlock > 0 ? std::min (maximumExpectedSamplesPerBlock, longestPreparedBlock)
                                                         : longestPreparedBlock;
    if (size != engine->getHostBlockSize())
        engine->setBlockSize (size);

    preparedBlockSize = size;
    applyAllHostPoints();
    hostPoints.prepare (getParameters().size());
    if ((int) monoScratch.size() < size)
    {
        monoScratch.resize ((size_t) size);
        silentLeft.resize ((size_t) size);
    }

    // Each dispatched event sends at most one three-byte message, which the buffer stores
    // behind its sample position and size.
    constexpr size_t bytesPerStoredMessage = sizeof (int32_t) + sizeof (uint16_t) + 3;
    reservedMidiOut.ensureSize ((size_t) MidiEventList::capacity * bytesPerStoredMessage);
    reservedMidiStorage = reservedMidiOut.data.begin();

    setLatencySamples (getReportedLatency());
    reset();

    suspendProcessing (false);
}

void JuceProcessorWrapper::reset()
{
    applyAllHostPoints();
    if (engine != nullptr)
        engine->reset();
    midiQueue.reset();
    minimumNoteLength.reset();
    samplesSinceTick = kSubBlockSize;
}

//==============================================================================
void JuceProcessorWrapper::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (engine == nullptr)
        return;

    // One floating-point mode for everything the call does, events and settings included: a
    // parameter read gives the same value wherever the audio thread takes it.
    const DenormalGuard noDenormals;

    if (! rateSupported.load (std::memory_order_relaxed))
    {
        // Prepared at a rate the engine cannot play at: silence, and no MIDI taken in or sent.
        applyAllHostPoints();
        buffer.clear();
        midiMessages.clear();
        return;
    }

    const int numChannels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = (numChannels > 1 && getTotalNumOutputChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    // The host's changes in the first sub-block come first, where a host's change set before
    // the call always came.
    applyHostPointsBefore (std::min (n, engine->getControlBlockSize()));
    engine->takeResetRequest();

    const int outputChannel = queueHostMidi (midiMessages, n);
    midiMessages.clear();
    takeReservedMidiStorage (midiMessages);

    const auto position = readPlayHead();
    followTransport (position.playing);

    // The engine's buffers hold the prepared block length: a host that sends more gets its
    // block processed in pieces of that length, each one like a block of its own.
    const bool mono = right == nullptr || left == nullptr;
    int pieceLength = preparedBlockSize > 0 ? std::min (n, preparedBlockSize) : n;
    if (mono)
        pieceLength = std::min (pieceLength, (int) monoScratch.size());
    if (pieceLength <= 0)
        return; // not prepared: nothing to render into (nor any host point held)

    for (int start = 0; start < n; start += pieceLength)
    {
        const int length = std::min (pieceLength, n - start);
        if (mono)
            processMonoPiece (left != nullptr ? left + start : nullptr, length, start, position, outputChannel, midiMessages);
        else
            processPiece (left + start, right + start, length, start, position, outputChannel, midiMessages);
    }
    hostPoints.endBlock (n, [this] (int hostIndex, float value) { applyHostValue (hostIndex, value); });
}

void JuceProcessorWrapper::processMonoPiece (float* hostLeft, int length, int offset, const HostPosition& position,
                                             int outputChannel, juce::MidiBuffer& midiOut)
{
    // A mono bus (or none): the engine renders into the scratch channels, whose average is
    // the output.
    float* l = hostLeft != nullptr ? hostLeft : silentLeft.data();
    if (hostLeft == nullptr)
        juce::FloatVectorOperations::clear (l, length);
    juce::FloatVectorOperations::copy (monoScratch.data(), l, length);
    processPiece (l, monoScratch.data(), length, offset, position, outputChannel, midiOut);
    for (int i = 0; i < length; ++i)
        l[i] = monoScratch[(size_t) i] = 0.5f * (l[i] + monoScratch[(size_t) i]);
}

void JuceProcessorWrapper::followTransport (bool playing)
{
    if (playing == wasPlaying)
        return;
    if (playing)
        engine->transportStarted();
    else
        engine->transportStopped();
    wasPlaying = playing;
}

int JuceProcessorWrapper::queueHostMidi (const juce::MidiBuffer& midiMessages, int n) noexcept
{
    // A message timed past the block is taken at its last sample (one from a call without
    // samples at the next block's start), in the order the messages came: left queued, it
    // would hold back every later event until its time came, for good at the largest times.
    const int lastSample = std::max (0, n - 1);

    // The output channel follows the block's last incoming note message.
    int outputChannel = 1;
    for (const auto metadata : midiMessages)
    {
        if (metadata.numBytes >= 3)
        {
            const int highNibble = metadata.data[0] >> 4;
            if (highNibble == 8 || highNibble == 9)
                outputChannel = (metadata.data[0] & 0x0F) + 1;
        }
        midiQueue.addHostMessage (metadata.data, metadata.numBytes, std::min (metadata.samplePosition, lastSample));
    }
    return outputChannel;
}

JuceProcessorWrapper::HostPosition JuceProcessorWrapper::readPlayHead() const
{
    // Anything missing or unusable falls back to 120 bpm, stopped, time 0; a tempo beyond the
    // musical range is held to its nearer end.
    HostPosition result;
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto bpm = position->getBpm())
                if (const auto t = *bpm; isUsableTempo (t))
                    result.tempo = (float) std::clamp (t, slowestTempo, fastestTempo);
            result.playing = position->getIsPlaying();
            if (const auto samples = position->getTimeInSamples())
                if (const auto t = (double) *samples; std::isfinite (t))
                    result.time = t;
        }
    }
    return result;
}

void JuceProcessorWrapper::startPiecePositions (const HostPosition& host, int n, int offset)
{
    keyRestarted = false;
    float song = (float) (host.time + (double) offset), key = song;
    if (! host.playing)
    {
        // While stopped both positions run on and fall back by four 4/4 bars at 1,000,000.
        song = engine->getSongPosition() + (float) n;
        key = engine->getKeyPosition() + (float) n;
        const float wrap = 4.0f / (host.tempo / 240.0f) * engine->getSampleRate();
        if (song >= 1000000.0f)
            song -= wrap;
        if (key >= 1000000.0f)
            key -= wrap;
    }
    engine->setTempo (host.tempo);
    engine->setPositions (song, key);
}

void JuceProcessorWrapper::followHostTime (const HostPosition& host, int samplesIntoBlock)
{
    // Taken from the host's time, never summed: a synced sweep finds the same phase at a
    // sub-block whatever the host's block length.
    const auto here = (float) (host.time + (double) samplesIntoBlock);
    engine->setPositions (here, here);
}

void JuceProcessorWrapper::endPiecePositions (const HostPosition& host, int offset)
{
    // What stays is the piece's start (and a key restarted by a first note), as for a piece
    // played whole, so that a transport stopped next runs on from there by whole blocks.
    if (! host.playing)
        return;
    const auto start = (float) (host.time + (double) offset);
    engine->setPositions (start, keyRestarted ? 0.0f : start);
}

void JuceProcessorWrapper::processPiece (float* left, float* right, int n, int offset,
                                         const HostPosition& host, int outputChannel, juce::MidiBuffer& midiOut)
{
    startPiecePositions (host, n, offset);

    // A sub-block starts a tick (one glide step) once a whole sub-block's time has passed
    // since the last one: a glide takes one step per 32 samples at any host block length,
    // also when the blocks are shorter than a sub-block or not a multiple of it. The first
    // sub-block's tick, when one is due there, comes before the arpeggiator reads the piece.
    // The host's changes in a sub-block come before its tick: their glides start there.
    const int sub = engine->getControlBlockSize();
    applyHostPointsBefore (offset + std::min (sub, n));
    // No point comes while the piece renders: with none held now, no sub-block looks again.
    const bool pointsHeld = hostPoints.holdsPoints();
    advanceTickWhenDue();
    midiQueue.runMidiEffect (n);
    if (midiQueue.getNumPending() > 0)
        engine->setMidiActivity (1.0f);

    // Each sub-block starts with the events that fall before its end, and so does the rest
    // after the last full sub-block: every event is dispatched in the block it arrives in,
    // whatever the host's block length.
    for (int start = 0; start < n; start += sub)
    {
        const int length = std::min (sub, n - start);
        const int end = start + length;
        if (start > 0)
        {
            // Playing, every sub-block starts at the host's time for it, as the piece does.
            if (host.playing)
                followHostTime (host, offset + start);
            if (pointsHeld)
                applyHostPointsBefore (offset + end);
            advanceTickWhenDue();
        }
        releaseHeldNoteOffs();
        dispatchEventsBefore (end, offset + std::min (end, n - 1), outputChannel, midiOut);

        engine->setTempo (host.tempo);
        engine->setPositions (engine->getSongPosition(), engine->getKeyPosition());
        engine->updateBlock (length);
        engine->render (left + start, right + start, length);
        minimumNoteLength.advance (length);
        samplesSinceTick += length;
    }

    endPiecePositions (host, offset);
    midiQueue.endBlock (n);
}

void JuceProcessorWrapper::advanceTickWhenDue()
{
    if (samplesSinceTick < kSubBlockSize)
        return;
    samplesSinceTick -= kSubBlockSize;
    engine->advanceTick();
}

void JuceProcessorWrapper::dispatchEventsBefore (int end, int outPos, int outputChannel, juce::MidiBuffer& midiOut)
{
    MidiEvent event;
    while (midiQueue.popEventBefore (event, end))
        dispatchEvent (event, outPos, outputChannel, midiOut);
}

void JuceProcessorWrapper::addHostParameterPoint (int hostIndex, int offset, int callLength, float normalisedValue) noexcept
{
    if (callLength <= 0 || ! hostPoints.add (hostIndex, offset, callLength, normalisedValue))
        applyHostValue (hostIndex, normalisedValue);
}

void JuceProcessorWrapper::applyHostValue (int hostIndex, float normalisedValue) noexcept
{
    if (auto* parameter = getHostParameterAdapter (hostIndex))
        if (parameter->getValue() != normalisedValue)
            parameter->setValue (normalisedValue);
}

void JuceProcessorWrapper::applyHostPointsBefore (int end) noexcept
{
    hostPoints.takeBefore (end, [this] (int hostIndex, float value) { applyHostValue (hostIndex, value); });
}

void JuceProcessorWrapper::applyAllHostPoints() noexcept
{
    hostPoints.takeAll ([this] (int hostIndex, float value) { applyHostValue (hostIndex, value); });
}

void JuceProcessorWrapper::releaseHeldNoteOffs()
{
    minimumNoteLength.releaseDue ([this] (int key, float velocity) { engine->noteOff (key, velocity); });
}

void JuceProcessorWrapper::takeReservedMidiStorage (juce::MidiBuffer& hostBuffer) noexcept
{
    // Hosts hand over the same buffer every block: once it holds the reserved storage it
    // keeps it. A host that changes buffers gets the storage only while we still hold it;
    // later ones may grow their own.
    if (hostBuffer.data.begin() != reservedMidiStorage && reservedMidiOut.data.begin() == reservedMidiStorage)
        hostBuffer.swapWith (reservedMidiOut);
}

namespace
{
    // The arpeggiator may play notes above the MIDI range: the engine plays them, but MIDI
    // has no key for them, so they are not sent out (masked, they would be another key).
    bool isMidiKey (int key) noexcept { return key >= 0 && key <= 127; }
}

void JuceProcessorWrapper::dispatchEvent (const MidiEvent& event, int outPos, int outputChannel,
                                          juce::MidiBuffer& midiOut)
{
    switch (event.type)
    {
        case MidiEventType::Controller:
            engine->handleController (event.data, event.value);
            break;
        case MidiEventType::NoteOn:
            // A release still held back for this key belongs to its earlier note: it goes
            // first, so it cannot end the new one.
            minimumNoteLength.releaseKey (event.data, [this] (int key, float velocity) {
                engine->noteOff (key, velocity);
            });
            engine->noteOn (event.data, event.value);
            minimumNoteLength.noteStarted (event.data, engine->getControlBlockSize());
            if (isMidiKey (event.data))
                midiOut.addEvent (juce::MidiMessage::noteOn (outputChannel, event.data, event.value), outPos);
            break;
        case MidiEventType::NoteOff:
            // A note that has not sounded a sub-block yet is released later; the MIDI out
            // still passes the note off on now.
            if (! minimumNoteLength.holdNoteOff (event.data, event.value))
                engine->noteOff (event.data, event.value);
            if (isMidiKey (event.data))
                midiOut.addEvent (juce::MidiMessage::noteOff (outputChannel, event.data, event.value), outPos);
            break;
        case MidiEventType::AllNotesOff:
            minimumNoteLength.reset(); // every note ends here, held back or not
            engine->allNotesOff();
            midiOut.addEvent (juce::MidiMessage::allNotesOff (outputChannel), outPos);
            break;
        case MidiEventType::FirstNoteOn:
            engine->firstNoteOn();
            engine->setPositions (engine->getSongPosition(), 0.0f);
            keyRestarted = true;
            break;
        case MidiEventType::PitchBend:
            engine->pitchBend (event.value);
            break;
        case MidiEventType::Aftertouch:
            engine->aftertouch (event.data, event.value);
            break;
        case MidiEventType::Reset:
            minimumNoteLength.reset();
            engine->reset();
            midiOut.addEvent (juce::MidiMessage::allNotesOff (outputChannel), outPos);
            break;
        default:
            break;
    }
}

void JuceProcessorWrapper::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Bypassed, the instrument is silent: the input is never passed through, nor the MIDI.
    // The host's changes still take effect.
    applyAllHostPoints();
    buffer.clear();
    midiMessages.clear();
}

//==============================================================================
juce::AudioProcessorEditor* JuceProcessorWrapper::createEditor()
{
    return engine != nullptr ? engine->createEditor() : nullptr;
}

bool JuceProcessorWrapper::hasEditor() const
{
    return engine != nullptr && engine->hasEditor();
}

const juce::String JuceProcessorWrapper::getProgramName (int)
{
    return engine != nullptr ? engine->getProgramName() : juce::String();
}

void JuceProcessorWrapper::getStateInformation (juce::MemoryBlock& destData)
{
    if (engine != nullptr)
        engine->getState (destData);
}

void JuceProcessorWrapper::setStateInformation (const void* data, int sizeInBytes)
{
    if (engine != nullptr)
        engine->setState (data, sizeInBytes);
}

//==============================================================================
juce::AudioProcessorParameter* JuceProcessorWrapper::getHostParameterAdapter (int hostIndex) const
{
    return getParameters()[hostIndex]; // null outside the list
}

void JuceProcessorWrapper::beginHostGesture (int hostIndex)
{
    if (auto* parameter = getHostParameterAdapter (hostIndex))
        parameter->beginChangeGesture();
}

void JuceProcessorWrapper::sendHostParameterChange (int hostIndex, float normalisedValue)
{
    // Our value is already set; only the host and its listeners are told.
    if (auto* parameter = getHostParameterAdapter (hostIndex))
        parameter->sendValueChangedMessageToListeners (normalisedValue);
}

void JuceProcessorWrapper::endHostGesture (int hostIndex)
{
    if (auto* parameter = getHostParameterAdapter (hostIndex))
        parameter->endChangeGesture();
}

} // namespace zarvo
