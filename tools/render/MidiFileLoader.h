#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo
{

/** Reads a standard MIDI file (an untrusted file) into channel messages at sample positions.

    All tracks are merged; the tempo map (from any track) sets the timing, or the SMPTE time
    base when the file uses one. Only channel messages are kept: system exclusive and meta
    events carry nothing the synthesizer plays. */
class MidiFileLoader
{
public:
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;
    static constexpr int maxEvents = 1000000;

    struct Result
    {
        juce::MidiBuffer events;
        double lengthSeconds = 0.0;   // time of the last event of any kind
    };

    /** Returns an error text, empty on success. The file must end by maxSeconds. */
    static juce::String load (const juce::File& file, double sampleRate, double maxSeconds, Result& result);

    /** The same for a file already in memory. */
    static juce::String loadFromData (const void* data, size_t size, double sampleRate, double maxSeconds, Result& result);
};

} // namespace zarvo
