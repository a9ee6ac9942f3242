/*
 * Turns the held keys into a stepped pattern of note events for the engine. process walks the
 * block's events in time order, running advance up to each event's time and then letting onNoteOn,
 * onNoteOff or releaseEveryKey change the held keys; every other event passes through at its time.
 * advance runs a step clock read by readClock and readStep, starting each step's notes at its
 * offset and ending them after its gate, while nextNote picks the pattern note. Events go to
 * output stamped with sampleTime, which counts samples from the block's start.
 */
#include "engine/Arpeggiator.h"
#include "dsp/Tempo.h"

#include "core/BaseProcessor.h"
#include "core/ParameterIds.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/RuntimeRand.h"
#include "dsp/SyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
    // The shortest step (a note every five samples) and the longest: far beyond any musical
    // step, and small enough that every sum of offsets and lengths stays an int.
    constexpr float shortestStep = 4.0f;
    constexpr float longestStep = 1073741824.0f; // 2^30

    float clampUnit (float x) noexcept
    {
        return x > 0.0f ? std::min (x, 1.0f) : 0.0f; // NaN reads as 0
    }

    // Truncates toward zero within lowest..highest, and NaN or anything below lowest gives lowest:
    // 2.9 in 0..3 gives 2, and -30 in -24..24 gives -24.
    int toInt (float value, int lowest, int highest) noexcept
    {
        if (! (value >= (float) lowest))
            return lowest;
        if (value >= (float) highest)
            return highest;
        return (int) value;
    }
}

Arpeggiator::Arpeggiator (BaseProcessor& p) noexcept : processor (p), params (p) {}

//==============================================================================
void Arpeggiator::restartAll() noexcept
{
    restartPattern();
    sampleTime = 0;
    setStep (0);
    // With no key held, advance stands still until a new key is pressed.
    numHeld = 0;
    // The Reset that follows ends every note in the engine: nothing is left to release.
    numSounding = 0;
    output.clear();
    // Only the notes end: the engine's held keys and the effects' state stay.
    output.push_back ({ MidiEventType::AllNotesOff, 0, 0, 0.0f });
}

void Arpeggiator::holdKey (int key) noexcept
{
    // When every slot is taken, the oldest key is dropped by shifting the rest down, so the newest
    // press always fits. A key pressed twice is held twice.
    if (numHeld == maxKeys)
    {
        std::copy (held.begin() + 1, held.end(), held.begin());
        --numHeld;
    }
    held[(size_t) numHeld++] = key;
}

void Arpeggiator::restartPattern() noexcept
{
    // restart makes nextNote take position 0 instead of moving on from patternPos.
    restart = true;
    setStep (0);
    stepSample = 0;
    patternPos = 0;
    octave = 0;
}

void Arpeggiator::setStep (int newStep) noexcept
{
    step = newStep;
    // An atomic copy for readers elsewhere; the store is relaxed, so it orders nothing else.
    shownStep.store (newStep, std::memory_order_relaxed);
}

void Arpeggiator::append (MidiEventType type, int data, float value) noexcept
{
    output.push_back ({ type, sampleTime, data, value });
}

//==============================================================================
void Arpeggiator::process (const MidiEventList& events, int numSamples) noexcept
{
    // A negative count is taken as an empty block.
    const int n = std::max (0, numSamples);
    sampleTime = 0;

    // The mode is read once per block, so a change applies from the block's start.
    const auto newMode = (ArpMode) toInt (params.modulated (Param::arpMode),
                                          (int) ArpMode::up, (int) ArpMode::mono);
    if (newMode != mode)
    {
        mode = newMode;
        restartPattern();
        // A tied note would otherwise sound on until every key is up.
        sendHeldBackNoteOffs();
    }

    int done = 0;
    for (int i = 0; i < events.size(); ++i)
    {
        const auto& event = events[i];
        // Times past the block's end fall on its last sample. An event earlier than the one before
        // it is handled at the current position, since elapsed never goes below 0. With n = 0
        // every event lands at time 0.
        const int time = std::min (event.time, n - 1);
        const int elapsed = std::max (0, time - done);
        advance (elapsed);

        if (event.type == MidiEventType::NoteOn)
        {
            onNoteOn (event);
        }
        else if (event.type == MidiEventType::NoteOff)
        {
            onNoteOff (event);
        }
        else if (event.type == MidiEventType::AllNotesOff)
        {
            // The host's all notes off: every held key goes up at once.
            releaseEveryKey();
        }
        else
        {
            // Everything else passes at its time; a Reset also forgets the keys.
            if (event.type == MidiEventType::Reset)
                numHeld = 0;
            output.push_back ({ event.type, sampleTime, event.data, event.value });
        }
        // done tracks how far the clock has run; the final advance covers the rest of the block.
        done += elapsed;
    }

    advance (n - done);
}

void Arpeggiator::onNoteOn (const MidiEvent& event) noexcept
{
    if (numHeld == 0)
    {
        // The first key after none were held starts the pattern and its step clock at this sample,
        // so step 0 sounds at once.
        restartPattern();
        numHeldBackOffs = 0; // the last key's release sent an all-notes-off
    }

    // The latest press sets the velocity of the notes that follow, which each step then scales by
    // its own.
    lastVelocity = event.value;
    holdKey (event.data);
}

void Arpeggiator::onNoteOff (const MidiEvent& event) noexcept
{
    const auto end = held.begin() + numHeld;
    // Only the first copy of a key held twice goes up, and its note-off is passed on.
    const auto found = std::find (held.begin(), end, event.data);
    if (found != end)
    {
        std::copy (found + 1, end, found);
        --numHeld;
        append (MidiEventType::NoteOff, event.data, 0.0f);
    }

    // A release, even of a key not held, ends everything once no key is held.
    if (numHeld == 0)
        releaseEveryKey();
}

void Arpeggiator::releaseEveryKey() noexcept
{
    numHeld = 0;
    // Sounding notes get their own note-offs first. The all-notes-off then stands for any notes a
    // tie held back, which onNoteOn forgets.
    releaseSounding (false);
    append (MidiEventType::AllNotesOff, 0, 0.0f);
}

//==============================================================================
Arpeggiator::Clock Arpeggiator::readClock() noexcept
{
    Clock clock;
    clock.numSteps = toInt (params.modulated (Param::arpNumSteps), 1, maxSteps);

    const int speed = toInt (params.modulated (Param::arpSpeed), 0, 30);
    // A speed index past the division table gives a length of 1.
    const float noteLength = speed < (int) kSyncDivisionLengths.size() ? kSyncDivisionLengths[(size_t) speed] : 1.0f;

    const float bpm = usableTempo (processor.getTempo());
    float rate = processor.getSampleRate();
    if (! isUsableSampleRate (rate))
        rate = kDefaultSampleRate;

    // One unit of noteLength lasts 240 / bpm seconds (four beats). For example, 0.25 at 48 kHz and
    // 120 bpm gives 24000 samples.
    const float length = noteLength * rate * 240.0f / bpm;
    // A length that is not finite takes the longest step, and every length is held within 4..2^30
    // samples.
    clock.stepLength = std::clamp (std::isfinite (length) ? length : longestStep, shortestStep, longestStep);
    // Truncated to the step's last sample index, so a length of 24000.7 makes a step of 24001
    // samples.
    clock.lastStepSample = (int) clock.stepLength;

    const float gate = clampUnit (params.smoothedNormalised (Param::arpGate));
    // Scales each step's gate into 10%..100% of the step: gate 0 gives 0.1 and gate 1 gives 1.
    clock.gateScale = (90.0f * gate + 10.0f) / 100.0f;
    const float shuffle = clampUnit (params.smoothedNormalised (Param::arpShuffle));
    clock.shuffleDelay = (int) (shuffle * clock.stepLength * 0.5f);
    return clock;
}

Arpeggiator::StepTiming Arpeggiator::readStep (int s, const Clock& clock) noexcept
{
    StepTiming timing;
    timing.tie = params.isOn (Param::arpTie0102 + s);
    timing.velocity = clampUnit (params.smoothedNormalised (Param::arpVelocity01 + s));
    // Only odd steps are shuffled, starting up to half a step late.
    timing.offset = (s % 2 == 1) ? clock.shuffleDelay : 0;

    if (timing.tie)
    {
        // A tie runs to the step's last sample, where releaseSounding holds its notes back for the
        // next triggerStep to end.
        timing.length = clock.lastStepSample;
    }
    else
    {
        const float gate = clampUnit (params.smoothedNormalised (Param::arpGate01 + s));
        // For example, gate 0.5 with gateScale 1 on a 24000-sample step sounds for 12000 samples.
        timing.length = (int) (gate * clock.gateScale * clock.stepLength);
    }

    // A shuffled note ends with its step.
    if (timing.offset + timing.length > clock.lastStepSample)
        timing.length = clock.lastStepSample - timing.offset;
    return timing;
}

void Arpeggiator::advance (int numSamples) noexcept
{
    // With no key held the pattern pauses where it is, and only the output time moves on.
    if (numSamples <= 0 || numHeld == 0)
    {
        sampleTime += std::max (0, numSamples); // the step clock stands still
        return;
    }

    // Settings are read once per call, so changes take effect at event times and block starts.
    const Clock clock = readClock();
    auto timing = readStep (step, clock);

    for (int i = 0; i < numSamples; ++i)
    {
        if (stepSample == timing.offset)
        {
            // A velocity of 0 makes the step a rest, and nothing starts while notes still sound.
            if (timing.velocity != 0.0f && numSounding == 0)
                triggerStep (timing.velocity);
        }
        else if (stepSample >= timing.offset + timing.length && numSounding > 0 && timing.velocity != 0.0f)
        {
            // The release check is an else branch, so it never runs on the start sample: a zero
            // gate still sounds for one sample.
            releaseSounding (timing.tie);
        }

        // A step lasts lastStepSample + 1 samples.
        if (stepSample < clock.lastStepSample)
        {
            ++stepSample;
        }
        else
        {
            stepSample = 0;
            // The step wraps at numSteps as read with the clock, and the new step's timing is read
            // at once for its first sample.
            setStep ((step + 1) % clock.numSteps);
            timing = readStep (step, clock);
        }
        ++sampleTime;
    }
}

//==============================================================================
void Arpeggiator::triggerStep (float stepVelocity) noexcept
{
    // The per-step transposition in semitones, limited to -24..24.
    const int noteOffset = toInt (params.modulated (Param::arpNote01 + step), -24, 24);
    const int patternNote = nextNote();

    // Below 0 the note is raised to 0; above 127 it is left for the engine to play.
    if (mode == ArpMode::poly)
    {
        // Poly sounds every held key at once, each shifted by the pattern's octave and the step's
        // offset.
        numSounding = numHeld;
        for (int k = 0; k < numHeld; ++k)
            sounding[(size_t) k] = std::max (0, noteOffset + patternNote + held[(size_t) k]);
    }
    else
    {
        numSounding = 1;
        sounding[0] = std::max (0, noteOffset + patternNote);
    }

    // For example, a step velocity of 0.5 with a key pressed at 0.8 plays at 0.4.
    const float velocity = stepVelocity * lastVelocity;
    for (int k = 0; k < numSounding; ++k)
        if (! isHeldBack (sounding[(size_t) k])) // else the tied note goes on
            append (MidiEventType::NoteOn, sounding[(size_t) k], velocity);

    // Later notes move on through the pattern instead of starting it over.
    restart = false;

    // The notes a tie held back end now, right after the new ones started (newest first);
    // a note that sounds again simply continues.
    for (int k = numHeldBackOffs - 1; k >= 0; --k)
    {
        const int note = heldBackOffs[(size_t) k];
        const auto playing = sounding.begin() + numSounding;
        if (std::find (sounding.begin(), playing, note) == playing)
            append (MidiEventType::NoteOff, note, 0.0f);
    }
    numHeldBackOffs = 0;
}

bool Arpeggiator::isHeldBack (int note) const noexcept
{
    const auto end = heldBackOffs.begin() + numHeldBackOffs;
    return std::find (heldBackOffs.begin(), end, note) != end;
}

void Arpeggiator::releaseSounding (bool tie) noexcept
{
    for (int k = 0; k < numSounding; ++k)
    {
        const int note = sounding[(size_t) k];
        // Tied notes wait for the next triggerStep to end them; once heldBackOffs is full, the
        // rest end at once.
        if (tie && numHeldBackOffs < maxKeys)
            heldBackOffs[(size_t) numHeldBackOffs++] = note;
        else
            append (MidiEventType::NoteOff, note, 0.0f);
    }
    numSounding = 0;
}

void Arpeggiator::sendHeldBackNoteOffs() noexcept
{
    // Ends every tied note now; process calls this when the mode changes.
    for (int k = 0; k < numHeldBackOffs; ++k)
        append (MidiEventType::NoteOff, heldBackOffs[(size_t) k], 0.0f);
    numHeldBackOffs = 0;
}

//==============================================================================
void Arpeggiator::advancePattern (bool wrap, int next, int numOctaves) noexcept
{
    patternPos = next;
    // Past the last position, the pattern starts over one octave higher and wraps back to the
    // lowest after numOctaves: with numOctaves 1 the octave runs 0, 1, 0.
    if (wrap)
    {
        patternPos = 0;
        octave = (octave + 1) % (numOctaves + 1);
    }
}

int Arpeggiator::nextNote() noexcept
{
    const int a = numHeld;
    if (a == 0)
        return -1;

    const int O = toInt (params.modulated (Param::arpNumOctaves), 0, 3);
    // The up and down modes walk the keys from lowest to highest, whatever order they were pressed
    // in.
    std::array<int, maxKeys> sorted = held;
    std::sort (sorted.begin(), sorted.begin() + a);
    const int next = restart ? 0 : patternPos + 1;
    const int g = O + 1;
    // One up-and-down cycle plays every position of every pass twice, apart from the top and the
    // bottom: with 3 keys and 1 octave, cycle is 10.
    const int cycle = 2 * a * g - 2;

    switch (mode)
    {
        case ArpMode::up:
            advancePattern (next >= a, next, O);
            return sorted[(size_t) patternPos] + 12 * octave;

        case ArpMode::down:
            advancePattern (next >= a, next, O);
            // The mirror of up, starting at the highest key in the highest octave.
            return sorted[(size_t) (a - patternPos - 1)] + 12 * (O - octave);

        case ArpMode::upDown:
        {
            // Up through every octave, then down, without playing the top and bottom twice.
            const int p = next < cycle ? next : 0;
            patternPos = p;
            if (p < a * g)
            {
                octave = p / a;
                return sorted[(size_t) (p % a)] + 12 * octave;
            }
            octave = (p + 1) / a;
            // For example, keys 60 64 67 with numOctaves 1 play 60 64 67 72 76 79 76 72 67 64, and
            // then 60 again.
            return sorted[(size_t) ((cycle - p) % a)] + 12 * (O - ((p + 1) / a) % g);
        }

        case ArpMode::downUp:
        {
            const int p = next < cycle ? next : 0;
            patternPos = p;
            if (p < a * g)
            {
                octave = p / a;
                return sorted[(size_t) (a - p % a - 1)] + 12 * (O - (p / a) % g);
            }
            const int o = (p + 1) / a;
            octave = o;
            // For example, keys 60 64 67 with no extra octave play 67 64 60 64, and then 67 again.
            return sorted[(size_t) (a - (cycle - p) % a - 1)] + 12 * (o - g);
        }

        case ArpMode::random:
        {
            // Picks from the keys in held order, but the position still advances, so the octave
            // moves on after every numHeld notes.
            const int i = runtimeRand() % a;
            advancePattern (next >= a, next, O);
            return held[(size_t) i] + 12 * octave;
        }

        case ArpMode::poly:
            // Every step after the first moves one octave up; the step adds every key to it.
            advancePattern (next > 0, next, O);
            return 12 * octave;

        case ArpMode::mono:
        default:
            advancePattern (next > 0, next, O);
            // Mono plays the latest key still held (the last in held order), climbing an octave
            // each step as poly does.
            return held[(size_t) (a - 1)] + 12 * octave;
    }
}

} // namespace zarvo
