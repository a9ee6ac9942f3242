#pragma once

#include <array>
#include <cstdint>

namespace zarvo
{

/** Lets every note sound for a minimum number of rendered samples, whatever the host's block
    lengths: a note off that comes sooner is held back and goes to the engine once the note
    has sounded that long.

    The engine takes events only between sub-blocks. A note whose on and off fall into the
    same sub-block (drum pads, step sequencers) would otherwise start and end before any of
    it is rendered, and be silent.

    Audio thread only; nothing allocates. */
class MinimumNoteLength
{
public:
    /** Note offs held back at once; beyond that an off goes to the engine at once. */
    static constexpr int capacity = 512;
    /** Keys followed: the MIDI range and the arpeggiator's notes above it. Other keys are
        never held back. */
    static constexpr int numKeys = 256;

    /** Forgets every started note and every held note off. */
    void reset() noexcept
    {
        earliestOff.fill (0);
        numHeld = 0;
    }

    /** A note on went to the engine: its note off waits until length more samples have
        been rendered. */
    void noteStarted (int key, int length) noexcept
    {
        if (isFollowed (key))
            earliestOff[(size_t) key] = rendered + length;
    }

    /** A note off for key: true when it is held back (releaseDue hands it over later),
        false when it may go to the engine now. */
    bool holdNoteOff (int key, float velocity) noexcept
    {
        if (! isFollowed (key) || rendered >= earliestOff[(size_t) key] || numHeld == capacity)
            return false;
        held[(size_t) numHeld++] = { earliestOff[(size_t) key], key, velocity };
        return true;
    }

    /** Calls release (key, velocity) for every held note off whose note has now sounded long
        enough, in the order they came, and forgets them. */
    template <typename Release>
    void releaseDue (Release&& release)
    {
        releaseWhere ([this] (const HeldOff& off) { return off.due <= rendered; }, release);
    }

    /** Calls release (key, velocity) for every held note off of key: before the key starts
        again, so that the old note's late release cannot end the new note. */
    template <typename Release>
    void releaseKey (int key, Release&& release)
    {
        releaseWhere ([key] (const HeldOff& off) { return off.key == key; }, release);
    }

    /** Samples the engine rendered since the last call. */
    void advance (int numSamples) noexcept { rendered += numSamples; }

    int getNumHeld() const noexcept { return numHeld; }

private:
    struct HeldOff
    {
        int64_t due; // the rendered-sample count from which it may go
        int32_t key;
        float velocity;
    };

    static bool isFollowed (int key) noexcept { return key >= 0 && key < numKeys; }

    template <typename ShouldRelease, typename Release>
    void releaseWhere (ShouldRelease&& shouldRelease, Release& release)
    {
        int kept = 0;
        for (int i = 0; i < numHeld; ++i)
        {
            const HeldOff off = held[(size_t) i];
            if (shouldRelease (off))
                release (off.key, off.velocity);
            else
                held[(size_t) kept++] = off;
        }
        numHeld = kept;
    }

    std::array<int64_t, numKeys> earliestOff {}; // by key, in rendered samples
    std::array<HeldOff, capacity> held {};
    int numHeld = 0;
    int64_t rendered = 0;
};

} // namespace zarvo
