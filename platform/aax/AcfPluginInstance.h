#pragma once

#include "ZarvoAcf.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvo
{

/** One plug-in instance made through the class factory: the processor with the buffers the
    host calls need, so that processing never allocates. Thread rules are those of ZarvoAcf.h;
    the library serialises the non-real-time calls. */
class AcfPluginInstance
{
public:
    AcfPluginInstance (std::unique_ptr<juce::AudioProcessor> processorToUse, int numOutputChannels);
    ~AcfPluginInstance();

    ZarvoAcfResult prepare (double sampleRate, int32_t maximumBlockSize);
    ZarvoAcfResult process (float* const* outputs, int32_t numOutputChannels, int32_t numSamples,
                            const ZarvoAcfMidiEvent* midiIn, int32_t numMidiIn,
                            ZarvoAcfMidiEvent* midiOut, int32_t midiOutCapacity, int32_t* numMidiOut);

    ZarvoAcfResult getState (void* data, int32_t capacity, int32_t* size);
    ZarvoAcfResult setState (const void* data, int32_t size);

    int32_t getNumParameters() const;
    ZarvoAcfResult getParameter (int32_t index, float* value) const;
    ZarvoAcfResult setParameter (int32_t index, float value);
    ZarvoAcfResult getParameterName (int32_t index, char* text, int32_t capacity) const;

    ZarvoAcfResult getWrapperType (char* text, int32_t capacity) const;

    /** The largest block prepare accepts; hosts use far smaller ones. */
    static constexpr int32_t maximumBlockSizeLimit = 1 << 16;

private:
    /** The parameter at a host index, or null outside the list. */
    juce::AudioProcessorParameter* parameterAt (int32_t index) const;

    std::unique_ptr<juce::AudioProcessor> processor;
    const int numOutputs;
    int maximumBlockSize = 0;
    bool prepared = false;
    juce::MidiBuffer midiBuffer;
    juce::MemoryBlock stateData;

    JUCE_DECLARE_NON_COPYABLE (AcfPluginInstance)
};

/** Copies UTF-8 text into a fixed buffer, cut to fit and always terminated. */
void copyAcfText (const juce::String& text, char* destination, size_t capacity) noexcept;

} // namespace zarvo
