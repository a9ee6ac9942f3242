#pragma once

#include "ControllerPointsCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

/** A MIDI message the plug-in sent back, at its position from the start of the render. */
struct SentMidiMessage
{
    juce::int64 samplePosition = 0;
    juce::MidiMessage message;
};

/** What one render produced besides the audio. */
struct RenderReport
{
    std::vector<SentMidiMessage> sentMidi;
    juce::int64 numSamples = 0;
    double processingSeconds = 0.0;

    /** Processing time over audio time: below 1 renders faster than real time. */
    double getRealTimeFactor (double sampleRate) const;
};

/** Loads a VST3 plug-in from its bundle the way a DAW does (JUCE's VST3 hosting) and plays
    it offline in fixed-size host blocks.

    Must be used on the message thread of a running JUCE initialiser, like any VST3 host. */
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Loads the first plug-in class of the bundle and prepares it for a render at the given
        rate and block size. Returns an error text, empty on success. */
    juce::String load (const juce::File& bundle, double sampleRate, int blockSize);

    bool isLoaded() const noexcept { return plugin != nullptr; }
    juce::AudioPluginInstance& getPlugin() const noexcept { return *plugin; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** Runs the plug-in for a stretch of silence with no MIDI and throws the output away, as a
        DAW runs before its transport starts: settings made before the render (a play mode, the
        arpeggiator switched on, a level's glide) have taken effect when the first note arrives. */
    void settle();

    /** Receives every rendered block (its first numSamples samples); returning false stops
        the render, e.g. after a failed write. */
    using AudioSink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;

    /** Renders numSamples samples in host blocks, feeding the input events (positions counted
        from the start of this render) to the blocks they fall in, and collects what the
        plug-in sends back. Returns false when the sink stopped the render.

        Every controller, pitch bend and channel pressure the plug-in maps to a parameter
        reaches it at its own sample, as a point of that parameter (ControllerPointsCall), so
        a render sounds the same at any block length the plug-in plays alike. */
    bool render (const juce::MidiBuffer& input, juce::int64 numSamples, const AudioSink& sink, RenderReport& report);

    /** The plug-in's own state as a VST3 host stores it (the component state stream). */
    juce::MemoryBlock getComponentState() const;

    /** Hands a component state (or the plug-in's bare state chunk, which its VST3 side takes
        as well) to the plug-in, as a host does when it opens a project. */
    void setComponentState (const juce::MemoryBlock& state);

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<ControllerPointsCall> controllerPoints;
    juce::AudioBuffer<float> blockBuffer, emptyBuffer;
    juce::MidiBuffer blockMidi;
    double sampleRate = 0.0;
    int blockSize = 0;

    /** One block through the plug-in: through JUCE's hosting, or, when it holds a mapped
        controller, through the call that sends it at its own sample. */
    void processBlock();

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};

} // namespace zarvo
