/*
 * Reads a standard MIDI file and turns it into a MidiBuffer of channel messages placed at sample
 * positions. The events of all tracks are merged into one list sorted by tick. A single pass then
 * converts ticks to seconds, following tempo events for a ticks-per-quarter time base or using a
 * fixed tick length for SMPTE. File size, event count and length are limited, and each failure
 * comes back as error text.
 */
#include "MidiFileLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo
{

namespace
{
    // Points into the tracks of the local juce::MidiFile, so it is valid only inside loadFromData.
    // Events are copied into the result by addEvent.
    struct TimedMessage
    {
        double tick;
        const juce::MidiMessage* message;
    };

    // Accepts only status bytes 0x80 to 0xEF whose message length matches the size: 0x90 needs 3
    // bytes and 0xC0 needs 2. This rejects SysEx and meta events.
    bool isChannelMessage (const juce::MidiMessage& message)
    {
        const int size = message.getRawDataSize();
        if (size < 1 || size > 3)
            return false;
        const auto* bytes = message.getRawData();
        if (bytes[0] < 0x80 || bytes[0] >= 0xF0 || size != juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]))
            return false;
        // A data byte with its top bit set is a damaged message, not a value.
        for (int i = 1; i < size; ++i)
            if (bytes[i] >= 0x80)
                return false;
        return true;
    }
}

juce::String MidiFileLoader::load (const juce::File& file, double sampleRate, double maxSeconds, Result& result)
{
    if (! file.existsAsFile())
        return "no MIDI file at " + file.getFullPathName();
    // The size is checked before reading, and again on the loaded data in case the file changed in
    // between.
    if (file.getSize() > maxFileBytes)
        return "the MIDI file is too large (at most " + juce::String (maxFileBytes) + " bytes): " + file.getFullPathName();

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "could not read " + file.getFullPathName();
    if ((juce::int64) data.getSize() > maxFileBytes)
        return "the MIDI file is too large: " + file.getFullPathName();

    if (auto error = loadFromData (data.getData(), data.getSize(), sampleRate, maxSeconds, result); error.isNotEmpty())
        return error + ": " + file.getFullPathName();
    return {};
}

juce::String MidiFileLoader::loadFromData (const void* data, size_t size, double sampleRate, double maxSeconds,
                                           Result& result)
{
    // The result is cleared first, so nothing from a previous call is left behind.
    result = {};
    if (data == nullptr || size == 0)
        return "empty MIDI file";
    if (size > (size_t) maxFileBytes)
        return "the MIDI file is too large";
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return "invalid sample rate";

    juce::MidiFile file;
    juce::MemoryInputStream stream (data, size, false);
    if (! file.readFrom (stream, false))
        return "not a readable standard MIDI file";

    // The time base: ticks per quarter note, or SMPTE frames per second and ticks per frame.
    const int timeFormat = file.getTimeFormat();
    double secondsPerTickAtStart = 0.0;
    bool smpte = false;
    if (timeFormat > 0)
    {
        // At 120 bpm a quarter note lasts 0.5 s. With 480 ticks per quarter, one tick is 1/960 s,
        // about 1.04 ms.
        secondsPerTickAtStart = 0.5 / timeFormat;   // 120 bpm until a tempo event says otherwise
    }
    else
    {
        // For 0xE728 (-6360 as a short), the high byte shifted gives -25 frames per second and the
        // low byte gives 40 ticks per frame. One tick is then 1/(25 × 40) s, which is 1 ms.
        const int framesPerSecond = -(timeFormat >> 8);
        const int ticksPerFrame = timeFormat & 0xFF;
        if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
            return "unsupported time base in the MIDI file header";
        if (ticksPerFrame <= 0)
            return "unsupported time base in the MIDI file header";
        // In the SMPTE time base, 29 stands for 29.97 frames per second.
        const double frameRate = framesPerSecond == 29 ? 30000.0 / 1001.0 : (double) framesPerSecond;
        secondsPerTickAtStart = 1.0 / (frameRate * ticksPerFrame);
        smpte = true;
    }

    std::vector<TimedMessage> all;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            if ((int) all.size() >= maxEvents)
                return "too many events in the MIDI file (at most " + juce::String (maxEvents) + ")";
            const auto& message = track->getEventPointer (i)->message;
            // Time stamps are still in ticks here, since readFrom leaves them unconverted.
            if (! std::isfinite (message.getTimeStamp()) || message.getTimeStamp() < 0.0)
                return "invalid event time in the MIDI file";
            all.push_back ({ message.getTimeStamp(), &message });
        }
    }

    // One pass over the merged events in tick order, following the tempo map as it goes.
    // Within one tick, note offs go first so a key repeated across tracks retriggers.
    const auto rank = [] (const TimedMessage& m) { return m.message->isNoteOff() ? 0 : 1; };
    // The sort is stable, so equal ticks keep their track and file order, except that note-offs
    // move first. A note-off for C4 on track 2 at tick 960 then comes before track 1's note-on for
    // C4 at 960.
    std::stable_sort (all.begin(), all.end(), [&rank] (const TimedMessage& a, const TimedMessage& b)
    {
        return a.tick < b.tick || (a.tick == b.tick && rank (a) < rank (b));
    });

    double secondsPerTick = secondsPerTickAtStart;
    double lastTick = 0.0, seconds = 0.0;
    for (const auto& timed : all)
    {
        // The time up to this event uses the tempo in force before it. A tempo event changes only
        // the ticks that follow it.
        seconds += (timed.tick - lastTick) * secondsPerTick;
        lastTick = timed.tick;
        // Every event counts toward the limit, meta events included. One late event beyond
        // maxSeconds fails the whole file.
        if (! std::isfinite (seconds) || seconds > maxSeconds)
            return "the MIDI file is longer than " + juce::String (maxSeconds) + " s";

        const auto& message = *timed.message;
        // Tempo events are ignored under SMPTE. The length test makes sure all three tempo bytes
        // are present.
        if (message.isTempoMetaEvent() && message.getMetaEventLength() >= 3 && ! smpte)
        {
            const double secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
            // The tick length is the seconds per quarter divided by the ticks per quarter: 0.4 s
            // (150 bpm) over 480 ticks gives about 0.83 ms per tick.
            if (std::isfinite (secondsPerQuarter) && secondsPerQuarter > 0.0)
                secondsPerTick = secondsPerQuarter / timeFormat;
        }

        // The length ends up as the time of the last event of any kind, such as an end-of-track
        // meta event.
        result.lengthSeconds = seconds;
        if (isChannelMessage (message))
            result.events.addEvent (message, (int) std::llround (seconds * sampleRate));
    }
    return {};
}

} // namespace zarvo
