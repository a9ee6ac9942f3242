/*
 * Wraps one JUCE processor behind the plain-C instance calls. prepare sizes the processor and
 * reserves MIDI room; process turns the host's MIDI array into a MidiBuffer, renders straight into
 * the host's channels under the processor's callback lock, then copies the resulting short
 * messages back out. The state and parameter calls pass through to the processor. process renders
 * nothing until a prepare has succeeded, and midiBuffer and stateData are reused across calls.
 */
#include "AcfPluginInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{

namespace
{
    // Room for this many short messages is reserved at prepare, so a block's MIDI normally
    // never makes the buffer grow on the audio thread.
    constexpr int reservedMidiMessages = 4096;
    // 4096 × 12 reserves 49152 bytes at each prepare.
    constexpr int bytesPerReservedMessage = 12;

    // Callers have already checked every channel pointer for null.
    void clearChannels (float* const* outputs, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (outputs[ch], outputs[ch] + numSamples, 0.0f);
    }
}

void copyAcfText (const juce::String& text, char* destination, size_t capacity) noexcept
{
    // A null or zero-size destination gets nothing written, not even a terminator.
    if (destination == nullptr || capacity == 0)
        return;
    // Cuts between whole characters and always writes the terminator.
    text.copyToUTF8 (destination, capacity);
}

AcfPluginInstance::AcfPluginInstance (std::unique_ptr<juce::AudioProcessor> processorToUse, int numOutputChannels)
    : processor (std::move (processorToUse)), numOutputs (numOutputChannels)
{
}

AcfPluginInstance::~AcfPluginInstance()
{
    // releaseResources is only called to match a prepareToPlay that actually ran.
    if (prepared)
        processor->releaseResources();
}

//==============================================================================
ZarvoAcfResult AcfPluginInstance::prepare (double sampleRate, int32_t maximumBlockSizeToUse)
{
    // Invalid rates (NaN, infinite, zero, negative) and block sizes outside 1..65536 are rejected
    // before the processor is touched, so a failed prepare leaves the earlier preparation in
    // force.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || maximumBlockSizeToUse <= 0
        || maximumBlockSizeToUse > maximumBlockSizeLimit)
        return kZarvoAcfBadArgument;

    // Re-preparing releases first, so each prepareToPlay is matched by one releaseResources.
    if (prepared)
        processor->releaseResources();

    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSizeToUse);
    processor->prepareToPlay (sampleRate, maximumBlockSizeToUse);
    midiBuffer.ensureSize ((size_t) (reservedMidiMessages * bytesPerReservedMessage));
    maximumBlockSize = maximumBlockSizeToUse;
    prepared = true;
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfPluginInstance::process (float* const* outputs, int32_t numOutputChannels, int32_t numSamples,
                                           const ZarvoAcfMidiEvent* midiIn, int32_t numMidiIn,
                                           ZarvoAcfMidiEvent* midiOut, int32_t midiOutCapacity,
                                           int32_t* numMidiOut)
{
    // Zeroed before any check, so every error return reports no MIDI out.
    if (numMidiOut != nullptr)
        *numMidiOut = 0;

    // These checks come before clearing because clearChannels writes through every channel
    // pointer.
    if (outputs == nullptr || numOutputChannels < 0 || numSamples < 0)
        return kZarvoAcfBadArgument;
    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputs[ch] == nullptr)
            return kZarvoAcfBadArgument;

    // Whatever happens next, the host never gets back what it left in its buffers.
    clearChannels (outputs, numOutputChannels, numSamples);

    // The output is already silent here: a mono stem handed two buffers gets both zeroed and then
    // kZarvoAcfBadArgument.
    if (numOutputChannels != numOutputs || numMidiIn < 0 || (numMidiIn > 0 && midiIn == nullptr)
        || midiOutCapacity < 0 || (midiOutCapacity > 0 && midiOut == nullptr))
        return kZarvoAcfBadArgument;
    if (! prepared)
        return kZarvoAcfNotPrepared;
    if (numSamples > maximumBlockSize)
        return kZarvoAcfBadArgument;

    midiBuffer.clear();
    // Offsets are clamped into the block: with 64 samples, offset 100 becomes 63 and -5 becomes 0;
    // an empty block clamps everything to 0.
    const int lastSample = std::max (0, numSamples - 1);
    for (int i = 0; i < numMidiIn; ++i)
    {
        const auto& event = midiIn[i];
        // Events claiming 0 or more than 3 bytes are dropped without an error.
        if (event.size < 1 || event.size > 3)
            continue;
        midiBuffer.addEvent (event.data, event.size, std::clamp ((int) event.sampleOffset, 0, lastSample));
    }

    // The buffer refers to the host's arrays, so processBlock renders directly into host memory.
    juce::AudioBuffer<float> buffer (outputs, numOutputChannels, numSamples);
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        // A suspended processor yields silence and no outgoing MIDI.
        if (processor->isSuspended())
        {
            buffer.clear();
            midiBuffer.clear();
        }
        else
        {
            processor->processBlock (buffer, midiBuffer);
        }
    }

    int32_t written = 0;
    bool truncated = false;
    // After processBlock the buffer holds the plug-in's output MIDI in place of the input.
    for (const auto metadata : midiBuffer)
    {
        if (metadata.numBytes < 1 || metadata.numBytes > 3)
            continue;
        // Reaching capacity stops the copy, so with capacity 0 any outgoing event yields
        // kZarvoAcfMidiOutputTruncated.
        if (written == midiOutCapacity)
        {
            truncated = true;
            break;
        }
        auto& event = midiOut[written++];
        // Zeroing first leaves the unused data bytes of shorter messages at 0.
        event = {};
        event.sampleOffset = metadata.samplePosition;
        event.size = (uint8_t) metadata.numBytes;
        std::memcpy (event.data, metadata.data, (size_t) metadata.numBytes);
    }
    // Cleared so no events carry over into the next block.
    midiBuffer.clear();

    if (numMidiOut != nullptr)
        *numMidiOut = written;
    return truncated ? kZarvoAcfMidiOutputTruncated : kZarvoAcfOk;
}

//==============================================================================
ZarvoAcfResult AcfPluginInstance::getState (void* data, int32_t capacity, int32_t* size)
{
    if (size == nullptr || capacity < 0 || (capacity > 0 && data == nullptr))
        return kZarvoAcfBadArgument;

    *size = 0;
    // The state is rebuilt on every call, so a caller can ask with capacity 0 to learn the size
    // and call again.
    stateData.reset();
    processor->getStateInformation (stateData);
    // A state too large to report fails with *size left at 0.
    if (stateData.getSize() > (size_t) std::numeric_limits<int32_t>::max())
        return kZarvoAcfFailed;

    *size = (int32_t) stateData.getSize();
    // The needed length is already in *size when the buffer is too small.
    if (*size > capacity)
        return kZarvoAcfBufferTooSmall;
    if (*size > 0)
        std::memcpy (data, stateData.getData(), (size_t) *size);
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfPluginInstance::setState (const void* data, int32_t size)
{
    if (size < 0 || (size > 0 && data == nullptr))
        return kZarvoAcfBadArgument;
    processor->setStateInformation (data, size);
    return kZarvoAcfOk;
}

//==============================================================================
// The host addresses parameters by host index, the position in the processor's parameter list.
int32_t AcfPluginInstance::getNumParameters() const
{
    return (int32_t) processor->getParameters().size();
}

juce::AudioProcessorParameter* AcfPluginInstance::parameterAt (int32_t index) const
{
    // Out-of-range indices, negative ones included, give null, which the callers report as
    // kZarvoAcfBadArgument.
    return index >= 0 && index < getNumParameters() ? processor->getParameters()[index] : nullptr;
}

ZarvoAcfResult AcfPluginInstance::getParameter (int32_t index, float* value) const
{
    auto* parameter = parameterAt (index);
    if (value == nullptr || parameter == nullptr)
        return kZarvoAcfBadArgument;
    *value = parameter->getValue();
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfPluginInstance::setParameter (int32_t index, float value)
{
    auto* parameter = parameterAt (index);
    if (parameter == nullptr || ! std::isfinite (value))
        return kZarvoAcfBadArgument;
    // Finite values are clamped rather than rejected: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    parameter->setValue (std::clamp (value, 0.0f, 1.0f));
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfPluginInstance::getParameterName (int32_t index, char* text, int32_t capacity) const
{
    auto* parameter = parameterAt (index);
    if (text == nullptr || capacity <= 0 || parameter == nullptr)
        return kZarvoAcfBadArgument;
    // The name is requested at up to 1024 characters, then cut to the caller's capacity.
    copyAcfText (parameter->getName (1024), text, (size_t) capacity);
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfPluginInstance::getWrapperType (char* text, int32_t capacity) const
{
    if (text == nullptr || capacity <= 0)
        return kZarvoAcfBadArgument;
    copyAcfText (juce::AudioProcessor::getWrapperTypeDescription (processor->wrapperType), text, (size_t) capacity);
    return kZarvoAcfOk;
}

} // namespace zarvo
