#pragma once

#include "dsp/DefaultSampleRate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

/** Owns every voice of one instance and keeps each voice in use in exactly one of two
    lists: free, or active in start order (oldest first).

    The pool builds 64 voices when it is made, all that a host which only looks at an instance
    pays for, and the other 208 up to 272 in buildAll, which runs before the engine plays (when
    it is prepared for a sample rate). So every voice the audio thread can use exists before
    it starts, and which voice a note gets never depends on when another thread runs. The audio
    thread takes the voices built later into the free list when it runs out. A note that finds
    none free (all 272 in use, or the first 64 of an engine that plays without ever being
    prepared) takes over the oldest voice that has ended or (else) is fading out after a
    kill, so a storm of notes never silences the newest; with every voice still sounding it
    gets none. Both lists hold 272 entries' room from the start, so the audio
    thread never allocates.

    Voice needs isFinished(), a killed field and setFilterSampleRate (float). */
template <class Voice>
class VoicePool
{
public:
    static constexpr int initialVoices = 64;
    static constexpr int maxVoices = 272;

    /** Builds the first 64 voices with makeVoice, which is kept for buildAll: it is never
        called on the audio thread. */
    explicit VoicePool (std::function<std::unique_ptr<Voice>()> makeVoice)
        : make (std::move (makeVoice))
    {
        freeList.reserve ((size_t) maxVoices);
        activeList.reserve ((size_t) maxVoices);
        build (initialVoices);
        preallocate();
    }

    /** Both lists emptied; every voice built so far offered in the free list. Not while the
        audio thread runs. */
    void preallocate() noexcept
    {
        freeList.clear();
        activeList.clear();
        taken = 0;
        takeBuiltVoices();
    }

    //==============================================================================
    // Audio thread; never allocates, locks or waits.

    /** The last free voice moved to the end of the active list. With none free: the voices
        built since are taken in first; failing that, the oldest active voice that has ended
        or (else) was killed starts over at the end of the list; with no such voice, null. */
    Voice* acquireVoice() noexcept
    {
        if (freeList.empty())
            takeBuiltVoices();

        if (freeList.empty())
            return takeOverOldestEnding();

        Voice* voice = freeList.back();
        freeList.pop_back();
        activeList.push_back (voice);
        return voice;
    }

    /** Every finished voice back to the free list; the others keep their order. */
    void removeFinished() noexcept
    {
        auto keep = activeList.begin();
        for (auto* voice : activeList)
        {
            if (voice->isFinished())
                freeList.push_back (voice);
            else
                *keep++ = voice;
        }
        activeList.erase (keep, activeList.end());
    }

    const std::vector<Voice*>& getActive() const noexcept { return activeList; }
    int getNumFree() const noexcept { return (int) freeList.size(); }
    /** Voices in the two lists together: 64, then 272 once the audio thread has run out of
        the first 64 after buildAll. */
    int getNumOffered() const noexcept { return taken; }

    //==============================================================================
    // While the audio thread does not run (processing suspended); they allocate.

    /** Builds every voice up to 272, at the rate set last. */
    void buildAll() { build (maxVoices); }

    /** Every built voice's filters, and those of voices built later, so a voice taken in
        later already has the rate. Allocates (comb lines). */
    void setSampleRate (float rate)
    {
        filterRate = rate;
        const int count = built.load (std::memory_order_relaxed);
        for (int i = 0; i < count; ++i)
            slots[(size_t) i]->setFilterSampleRate (rate);
    }

    /** Voices built so far, whether taken in by the audio thread yet or not. Any thread. */
    int getNumBuilt() const noexcept { return built.load (std::memory_order_acquire); }

private:
    /** Up to count more voices, made whole before the audio thread can see them. */
    void build (int count)
    {
        const int first = built.load (std::memory_order_relaxed);
        const int end = std::min (first + count, maxVoices);
        for (int i = first; i < end; ++i)
        {
            auto voice = make();
            if (isUsableSampleRate (filterRate))
                voice->setFilterSampleRate (filterRate);
            slots[(size_t) i] = std::move (voice);
        }
        built.store (end, std::memory_order_release);
    }

    void takeBuiltVoices() noexcept
    {
        const int count = built.load (std::memory_order_acquire);
        while (taken < count)
            freeList.push_back (slots[(size_t) taken++].get());
    }

    Voice* takeOverOldestEnding() noexcept
    {
        auto found = std::find_if (activeList.begin(), activeList.end(), [] (Voice* v) { return v->isFinished(); });
        if (found == activeList.end())
            found = std::find_if (activeList.begin(), activeList.end(), [] (Voice* v) { return v->killed; });
        if (found == activeList.end())
            return nullptr;

        Voice* voice = *found;
        activeList.erase (found);
        activeList.push_back (voice);
        return voice;
    }

    std::function<std::unique_ptr<Voice>()> make;
    std::array<std::unique_ptr<Voice>, maxVoices> slots;    // filled in order, never moved
    std::atomic<int> built { 0 };                           // slots filled and published
    float filterRate = 0.0f;                                // 0 until a rate is set

    // Audio thread's side.
    std::vector<Voice*> freeList, activeList;
    int taken = 0;                                          // built voices in the two lists
};

} // namespace zarvo
