#pragma once

#include "core/MidiEventList.h"
#include "core/ParameterReader.h"

#include <array>
#include <atomic>

namespace zarvo
{

class BaseProcessor;

/** The pattern modes of "Arp Mode". */
enum class ArpMode : int
{
    up = 0,
    down = 1,
    upDown = 2,
    downUp = 3,
    random = 4,
    poly = 5,
    mono = 6
};

/** Turns the keys the player holds into a rhythmic pattern of notes.

    Each host block it takes the block's events, keeps the held keys, and writes the notes of
    its steps into its own output list with their sample times in the block (the list the MIDI
    queue then dispatches). One step per tempo-synced note value ("Arp Speed"), 1 to 16 steps
    with a note offset, velocity, gate and tie each, a global gate and shuffle, and seven
    pattern modes over up to four octaves.

    Audio thread only, except getShownStep(). Every list has a fixed capacity: nothing
    allocates, and a block costs work in proportion to its length and the keys held (at most
    32), whatever the parameters and the tempo. */
class Arpeggiator
{
public:
    /** Keys held and notes sounding at once. A key pressed beyond that drops the oldest. */
    static constexpr int maxKeys = 32;
    static constexpr int maxSteps = 16;

    explicit Arpeggiator (BaseProcessor& processor) noexcept;

    /** One host block of numSamples samples: reads the events (left for the caller to clear)
        and appends what it plays to the output list, in time order. Events of other kinds
        pass through at their time; a Reset also forgets the held keys, and an all-notes-off
        releases them all. */
    void process (const MidiEventList& events, int numSamples) noexcept;

    /** Starts afresh (switched on): pattern at its start, no keys, nothing sounding, and an
        all-notes-off at time 0 as the output's only event. */
    void restartAll() noexcept;

    /** Adds a held key (the oldest goes when all are taken), as a key pressed before the
        arpeggiator was switched on. */
    void holdKey (int key) noexcept;

    /** Forgets the held keys (the MIDI queue's reset, switching off). */
    void forgetHeldKeys() noexcept { numHeld = 0; }

    MidiEventList& getOutput() noexcept { return output; }
    const MidiEventList& getOutput() const noexcept { return output; }

    int getNumHeldKeys() const noexcept { return numHeld; }

    /** Any thread: the step playing now, for the editor's step display. */
    int getShownStep() const noexcept { return shownStep.load (std::memory_order_relaxed); }
    void clearShownStep() noexcept { shownStep.store (0, std::memory_order_relaxed); }

private:
    /** The step clock's settings, read once per stretch of time. */
    struct Clock
    {
        int numSteps;
        float stepLength;   // samples, fractional
        int lastStepSample; // a step runs from sample 0 to this one, inclusive
        float gateScale;
        int shuffleDelay;
    };

    /** What one step does within the clock. */
    struct StepTiming
    {
        bool tie;
        float velocity;
        int offset; // start of the note within the step (shuffle)
        int length; // samples the note lasts
    };

    Clock readClock() noexcept;
    StepTiming readStep (int stepIndex, const Clock& clock) noexcept;

    void advance (int numSamples) noexcept;
    void onNoteOn (const MidiEvent& event) noexcept;
    void onNoteOff (const MidiEvent& event) noexcept;
    /** Every key up: the sounding notes end and an all-notes-off follows. */
    void releaseEveryKey() noexcept;
    void triggerStep (float stepVelocity) noexcept;
    void releaseSounding (bool tie) noexcept;
    int nextNote() noexcept;

    /** The next step starts the pattern anew, from step 0 in the lowest octave. */
    void restartPattern() noexcept;
    /** Sends the note offs a tie held back, now. */
    void sendHeldBackNoteOffs() noexcept;
    bool isHeldBack (int note) const noexcept;

    void setStep (int newStep) noexcept;
    void append (MidiEventType type, int data, float value) noexcept;

    /** Advances the pattern position; past its end (wrap) it starts again one octave up. */
    void advancePattern (bool wrap, int next, int numOctaves) noexcept;

    BaseProcessor& processor;
    ParameterReader params;
    MidiEventList output;

    std::array<int, maxKeys> held {}; // in the order they were pressed
    int numHeld = 0;

    ArpMode mode = ArpMode::up;
    bool restart = true;
    int sampleTime = 0;
    int step = 0;
    int stepSample = 0;
    int patternPos = 0;
    int octave = 0;

    std::array<int, maxKeys> sounding {};
    int numSounding = 0;
    float lastVelocity = 1.0f;

    // Note offs a tie held back: they go out when the next step has started its notes.
    std::array<int, maxKeys> heldBackOffs {};
    int numHeldBackOffs = 0;

    std::atomic<int> shownStep { 0 };
};

} // namespace zarvo
