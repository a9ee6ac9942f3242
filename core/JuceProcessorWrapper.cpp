#include "core/JuceProcessorWrapper.h"

#include "core/HostParameterAdapter.h"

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

    // A rate that is not a usable number is left out; the engine keeps the one it has.
    const auto rate = (float) sampleRate;
    if (std::isfinite (rate) && rate > 0.0f && rate != engine->getSampleRate())
        engine->setSampleRate (rate);

    const int size = std::max (0, maximumExpectedSamplesPerBlock);
    if (size != engine->getHostBlockSize())
        engine->setBlockSize (size);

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
    if (engine != nullptr)
        engine->reset();
    midiQueue.reset();
}

//==============================================================================
void JuceProcessorWrapper::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (engine == nullptr)
        return;

    const int numChannels = buffer.getNumChannels();
    const int hostSamples = buffer.getNumSamples();
    int n = hostSamples;

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels() && ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = (numChannels > 1 && getTotalNumOutputChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    if (left == nullptr || right == nullptr)
    {
        // The scratch channels were sized for the announced block; a host that sends more
        // gets the announced length rendered and the rest silent.
        n = std::min (n, (int) monoScratch.size());
        if (left == nullptr)
        {
            left = silentLeft.data();
            juce::FloatVectorOperations::clear (left, n);
        }
        right = monoScratch.data();
        juce::FloatVectorOperations::copy (right, left, n);
    }

    engine->takeResetRequest();
    midiQueue.takeResetRequest();

    // MIDI in: the output channel follows the block's last incoming note message.
    int outputChannel = 1;
    for (const auto metadata : midiMessages)
    {
        if (metadata.numBytes >= 3)
        {
            const int highNibble = metadata.data[0] >> 4;
            if (highNibble == 8 || highNibble == 9)
                outputChannel = (metadata.data[0] & 0x0F) + 1;
        }
        midiQueue.addHostMessage (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    midiMessages.clear();
    takeReservedMidiStorage (midiMessages);

    // Play head: anything missing or unusable falls back to 120 bpm, stopped, time 0.
    float tempo = 120.0f;
    bool playing = false;
    float time = 0.0f;
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto bpm = position->getBpm())
                if (const auto t = (float) *bpm; std::isfinite (t) && t > 0.0f)
                    tempo = t;
            playing = position->getIsPlaying();
            if (const auto samples = position->getTimeInSamples())
                if (const auto t = (float) *samples; std::isfinite (t))
                    time = t;
        }
    }

    if (playing != wasPlaying)
    {
        if (playing)
            engine->transportStarted();
        else
            engine->transportStopped();
        wasPlaying = playing;
    }

    float song = time, key = time;
    if (! playing)
    {
        // While stopped both positions run on and fall back by four 4/4 bars at 1,000,000.
        song = engine->getSongPosition() + (float) n;
        key = engine->getKeyPosition() + (float) n;
        const float wrap = 4.0f / (tempo / 240.0f) * engine->getSampleRate();
        if (song >= 1000000.0f)
            song -= wrap;
        if (key >= 1000000.0f)
            key -= wrap;
    }
    engine->setTempo (tempo);
    engine->setPositions (song, key);

    const int sub = engine->getControlBlockSize();
    const int full = n / sub;
    const int rest = n % sub;

    engine->advanceTick();
    midiQueue.runMidiEffect (n);
    if (midiQueue.getNumPending() > 0)
        engine->setMidiActivity (1.0f);

    for (int k = 0; k < full; ++k)
    {
        const int end = sub * (k + 1);
        const int outPos = std::min (end, n - 1);
        MidiEvent event;
        while (midiQueue.popEventBefore (event, end))
            dispatchEvent (event, outPos, outputChannel, midiMessages);

        engine->setTempo (tempo);
        engine->setPositions (engine->getSongPosition(), engine->getKeyPosition());
        engine->updateBlock (sub);
        engine->render (left + sub * k, right + sub * k, sub);
    }

    if (rest > 0)
    {
        engine->updateBlock (rest);
        engine->render (left + sub * full, right + sub * full, rest);
    }

    midiQueue.endBlock (n);

    if (right == monoScratch.data())
    {
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = 0.5f * (left[i] + right[i]);
        if (numChannels > 0 && n < hostSamples)
            buffer.clear (0, n, hostSamples - n);
    }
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
            engine->noteOn (event.data, event.value);
            if (isMidiKey (event.data))
                midiOut.addEvent (juce::MidiMessage::noteOn (outputChannel, event.data, event.value), outPos);
            break;
        case MidiEventType::NoteOff:
            engine->noteOff (event.data, event.value);
            if (isMidiKey (event.data))
                midiOut.addEvent (juce::MidiMessage::noteOff (outputChannel, event.data, event.value), outPos);
            break;
        case MidiEventType::AllNotesOff:
            engine->allNotesOff();
            midiOut.addEvent (juce::MidiMessage::allNotesOff (outputChannel), outPos);
            break;
        case MidiEventType::FirstNoteOn:
            engine->firstNoteOn();
            engine->setPositions (engine->getSongPosition(), 0.0f);
            break;
        case MidiEventType::PitchBend:
            engine->pitchBend (event.value);
            break;
        case MidiEventType::Aftertouch:
            engine->aftertouch (event.data, event.value);
            break;
        case MidiEventType::Reset:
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
