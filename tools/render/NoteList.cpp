/*
 * Turns a typed note list into notes and the notes into MIDI at sample positions. parse splits the
 * text at commas and hands each entry to parseNote, which splits it at '@' and ':' and checks
 * every field with the two number readers. toMidi then places the offs and ons for a sample rate,
 * and getEndSeconds gives the time the last note ends.
 */
#include "NoteList.h"

#include <charconv>
#include <cmath>

namespace zarvo
{

namespace
{
    // Numbers are read without the locale, and the whole field must be the number.
    bool parseNumber (const std::string& field, double& result)
    {
        // A leading '+' is refused, so "+1" fails as a time. The fixed format reads no exponent,
        // so in "1e3" only "1" is read, ptr stops short of end, and the field fails.
        if (field.empty() || field.front() == '+')
            return false;
        const auto* end = field.data() + field.size();
        const auto [ptr, ec] = std::from_chars (field.data(), end, result, std::chars_format::fixed);
        return ec == std::errc() && ptr == end && std::isfinite (result);
    }

    // The empty check comes after from_chars, which reads nothing from an empty field and reports
    // an error anyway.
    bool parseInteger (const std::string& field, int low, int high, int& result)
    {
        const auto* end = field.data() + field.size();
        const auto [ptr, ec] = std::from_chars (field.data(), end, result);
        return ! field.empty() && ec == std::errc() && ptr == end && result >= low && result <= high;
    }

    juce::String parseNote (const std::string& entry, double maxEndSeconds, NoteList::Note& note)
    {
        const auto at = entry.find ('@');
        if (at == std::string::npos)
            return "expected key@start:length[:velocity]";

        if (! parseInteger (entry.substr (0, at), 0, 127, note.key))
            return "the key must be a whole number from 0 to 127";

        std::vector<std::string> times;
        // Each piece between colons is kept, empty ones too. "0.5:1:90" gives three times, and
        // "0:1:" gives ["0","1",""], whose empty velocity then fails.
        for (size_t from = at + 1;;)
        {
            const auto colon = entry.find (':', from);
            times.push_back (entry.substr (from, colon == std::string::npos ? std::string::npos : colon - from));
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
        if (times.size() < 2 || times.size() > 3)
            return "expected key@start:length[:velocity]";

        if (! parseNumber (times[0], note.startSeconds) || note.startSeconds < 0.0)
            return "the start must be a number of seconds, 0 or more";
        if (! parseNumber (times[1], note.lengthSeconds) || note.lengthSeconds <= 0.0)
            return "the length must be a number of seconds above 0";
        if (note.startSeconds + note.lengthSeconds > maxEndSeconds)
            return "the note must end by " + juce::String (maxEndSeconds) + " s";

        note.velocity = NoteList::defaultVelocity;
        if (times.size() == 3 && ! parseInteger (times[2], 1, 127, note.velocity))
            return "the velocity must be a whole number from 1 to 127";
        return {};
    }
}

juce::String NoteList::parse (const juce::String& text, double maxEndSeconds, std::vector<Note>& notes)
{
    notes.clear();
    // Spaces and tabs are dropped before splitting, so "60@0:1, 64@1:1" reads as two entries. A
    // trailing comma leaves an empty last entry, which has no '@' and fails.
    const auto source = text.removeCharacters (" \t").toStdString();
    if (source.empty())
        return "the note list is empty";

    std::vector<Note> parsed;
    for (size_t from = 0;;)
    {
        const auto comma = source.find (',', from);
        const auto entry = source.substr (from, comma == std::string::npos ? std::string::npos : comma - from);

        // The count is checked before each entry is parsed, so the error comes at entry maxNotes +
        // 1.
        if ((int) parsed.size() >= maxNotes)
            return "too many notes (at most " + juce::String (maxNotes) + ")";

        Note note;
        if (const auto error = parseNote (entry, maxEndSeconds, note); error.isNotEmpty())
            return "note " + juce::String ((int) parsed.size() + 1) + " (\"" + juce::String (entry) + "\"): " + error;
        parsed.push_back (note);

        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }

    // The notes are filled only here, which keeps them empty after the clear at the top when any
    // entry fails.
    notes = std::move (parsed);
    return {};
}

juce::MidiBuffer NoteList::toMidi (const std::vector<Note>& notes, double sampleRate)
{
    const auto toSample = [sampleRate] (double seconds) { return (int) std::llround (seconds * sampleRate); };

    juce::MidiBuffer midi;
    // Offs first: at an equal position the buffer keeps insertion order.
    for (const auto& note : notes)
    {
        const int on = toSample (note.startSeconds);
        // At 48000 Hz a note 60@0:0.00001 gets on 0 and a rounded off of 0, which is raised to 1.
        const int off = std::max (on + 1, toSample (note.startSeconds + note.lengthSeconds));
        midi.addEvent (juce::MidiMessage::noteOff (1, note.key), off);
    }
    for (const auto& note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity), toSample (note.startSeconds));
    return midi;
}

double NoteList::getEndSeconds (const std::vector<Note>& notes)
{
    // Notes can come in any order, so every end is compared.
    double end = 0.0;
    for (const auto& note : notes)
        end = std::max (end, note.startSeconds + note.lengthSeconds);
    return end;
}

} // namespace zarvo
