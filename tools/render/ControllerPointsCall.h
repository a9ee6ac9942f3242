#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvo
{

/** Hands a host block to a hosted VST3 plug-in's own process call, with every MIDI
    controller, pitch bend and channel pressure that the plug-in maps to a parameter sent as
    a point of that parameter at the message's own sample offset, as a DAW sends controller
    automation.

    JUCE's VST3 hosting sends such a message as one value of the parameter at the start of
    the block: a pedal, a mod-wheel sweep or a bend inside a block would land early, and only
    its last value would arrive, so the sound would depend on the host's block length. The
    rest of the call is what JUCE's hosting makes of the block: the other messages through
    its own conversion to VST3 events, its process context, and the plug-in's MIDI out back
    in the buffer.

    Used on the thread that renders, between two of JUCE's process calls. */
class ControllerPointsCall
{
public:
    /** Learns which controllers the plug-in maps to which parameter from its stand-in
        parameters for them (titled "MIDI CC <channel>|<controller>", controller 128 the
        channel pressure and 129 the pitch bend). */
    explicit ControllerPointsCall (juce::AudioPluginInstance& plugin);
    ~ControllerPointsCall();

    /** Whether the plug-in's processor could be reached and it maps any controller. */
    bool isUsable() const noexcept;

    /** Whether the block holds a message the plug-in takes as a parameter. */
    bool holdsMappedController (const juce::MidiBuffer& blockMidi) const;

    /** Processes the block's samples in place; the plug-in's MIDI out replaces blockMidi.
        Returns false when the plug-in refused the call. */
    bool process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& blockMidi);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (ControllerPointsCall)
};

} // namespace zarvo
