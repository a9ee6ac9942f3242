#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zarvo
{

/** Notes typed on the command line: "key@start:length[:velocity]" separated by commas,
    times in seconds, e.g. "60@0:1,64@0.5:1:90". */
class NoteList
{
public:
    struct Note
    {
        int key = 60;
        double startSeconds = 0.0;
        double lengthSeconds = 0.0;
        int velocity = defaultVelocity;
    };

    static constexpr int defaultVelocity = 100;
    static constexpr int maxNotes = 10000;

    /** Parses the text into notes. Returns an error text naming the offending entry, empty on
        success; on failure the notes are left empty. Every note must end by maxEndSeconds. */
    static juce::String parse (const juce::String& text, double maxEndSeconds, std::vector<Note>& notes);

    /** Note ons and note offs on MIDI channel 1 at sample positions for the given rate. A
        note lasts at least one sample, and a note off sorts before a note on at the same
        position, so repeated keys retrigger cleanly. */
    static juce::MidiBuffer toMidi (const std::vector<Note>& notes, double sampleRate);

    /** The time the last note ends, 0 without notes. */
    static double getEndSeconds (const std::vector<Note>& notes);
};

} // namespace zarvo
