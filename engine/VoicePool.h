#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace zarvo
{

/** Owns every voice of one instance and keeps each in exactly one of two lists: free, or
    active in start order (oldest first).

    The pool offers 64 voices at first and grows by 16 whenever all are in use, up to 272;
    a note beyond that gets no voice. All 272 voices are made at construction, though (their
    oscillators with FFT plans, their filters' lines): growth only moves voices from that
    reserve into the free list, so acquiring never allocates or plans an FFT on the audio
    thread. Both lists hold 272 entries' room from the start.

    Voice needs isFinished() and setFilterSampleRate (float). */
template <class Voice>
class VoicePool
{
public:
    static constexpr int initialVoices = 64;
    static constexpr int growthStep = 16;
    static constexpr int maxVoices = 272;

    /** makeVoice is called 272 times, here and never again. */
    template <class MakeVoice>
    explicit VoicePool (MakeVoice&& makeVoice)
    {
        voices.reserve ((size_t) maxVoices);
        for (int i = 0; i < maxVoices; ++i)
            voices.push_back (makeVoice());

        freeList.reserve ((size_t) maxVoices);
        activeList.reserve ((size_t) maxVoices);
        preallocate();
    }

    /** Both lists emptied; the first 64 voices offered in the free list. */
    void preallocate() noexcept
    {
        freeList.clear();
        activeList.clear();
        offered = 0;
        offerMore (initialVoices);
    }

    /** The last free voice moved to the end of the active list, or null when all 272 are
        active. Audio thread; never allocates. */
    Voice* acquireVoice() noexcept
    {
        if (freeList.empty())
        {
            if (offered > maxVoices - growthStep)
                return nullptr;
            offerMore (growthStep);
        }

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

    /** Every voice's filters, the reserve's too, so a voice moved in later already has the
        rate. Allocates (comb lines): never on the audio thread. */
    void setSampleRate (float rate)
    {
        for (auto& voice : voices)
            voice->setFilterSampleRate (rate);
    }

    const std::vector<Voice*>& getActive() const noexcept { return activeList; }
    int getNumFree() const noexcept { return (int) freeList.size(); }
    /** Voices in the two lists together: 64, growing by 16 up to 272. */
    int getNumOffered() const noexcept { return offered; }

    /** Every voice made, whether offered yet or not. */
    template <class Function>
    void forEachVoice (Function&& function)
    {
        for (auto& voice : voices)
            function (*voice);
    }

private:
    void offerMore (int count) noexcept
    {
        for (int i = 0; i < count && offered < maxVoices; ++i)
            freeList.push_back (voices[(size_t) offered++].get());
    }

    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<Voice*> freeList, activeList;
    int offered = 0;
};

} // namespace zarvo
