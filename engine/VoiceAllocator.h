#pragma once

#include "engine/HeldNoteStack.h"
#include "engine/VoicePool.h"

#include <cstdint>

namespace zarvo
{

/** The play modes of "Poly Mode". */
enum class PolyMode : int32_t { poly = 0, mono = 1, legato = 2 };

/** What a note on reads from the sound: taken once per event by the caller. */
struct NoteOnSettings
{
    int maxVoices = 4;          // "Max Voices"
    bool smoothAttack = false;  // "Smooth Attack"
    bool stealing = true;       // the instance's voice-stealing switch
};

/** Decides which voice starts, which is stolen and which is handed over: poly play with
    "Max Voices", mono and legato play with the stack of held keys, the sustain pedal, and
    the kills of a panic or a play-mode change. Audio thread only; nothing allocates.

    Voice has the fields key, velocity, gate, sustained, killed and smoothAttack, and kill(),
    start (key, velocity, legato, phaseOffset), copyModulatorState (const Voice&) and
    resetMonoModulators().

    A voice is live while not killed, sounding while live and held by its key or the pedal. */
template <class Voice>
class VoiceAllocator
{
public:
    explicit VoiceAllocator (VoicePool<Voice>& voicePool) noexcept : pool (voicePool) {}

    void noteOn (int key, float velocity, const NoteOnSettings& settings) noexcept
    {
        const int liveBefore = countLive();

        if (polyMode != PolyMode::poly)
            noteOnMono (key, velocity, settings);
        else
            noteOnPoly (key, velocity, settings);

        // The first voice after silence draws new positions for the modulators all voices share.
        if (liveBefore == 0 && countLive() > 0)
            for (auto* voice : pool.getActive())
                voice->resetMonoModulators();
    }

    void noteOff (int key, const NoteOnSettings& settings) noexcept
    {
        if (polyMode != PolyMode::poly)
        {
            noteOffMono (key, settings);
            return;
        }

        if (auto* voice = findGated (key))
            voice->gate = false;
    }

    /** Mono and legato release: the key leaves the stack; when it was the sounding key the
        top of the stack sounds next (unless the pedal holds the released key). */
    void noteOffMono (int key, const NoteOnSettings& settings) noexcept
    {
        auto* sounding = findSoundingVoice();
        heldNotes.removeTopmost (key);

        auto* voice = findGated (key);
        if (voice == nullptr)
            return;

        if (voice != sounding || sustainDown)
            voice->gate = false;
        else
            playLastHeldNote (settings);
    }

    /** Kills every active voice and forgets the held keys. */
    void killAllVoices() noexcept
    {
        for (auto* voice : pool.getActive())
            if (! voice->killed)
                voice->kill();
        heldNotes.clear();
    }

    /** A new play mode kills every voice and forgets the held keys; the same mode does nothing. */
    void setPolyMode (PolyMode mode) noexcept
    {
        if (mode == polyMode)
            return;
        killAllVoices();
        polyMode = mode;
    }

    /** Once per sub-block with the pedal's state; lifting it in mono or legato play lets the
        top of the stack sound, or releases a voice only the pedal held. */
    void setSustainPedal (bool down, const NoteOnSettings& settings) noexcept
    {
        if (sustainDown && ! down)
            onSustainReleased (settings);
        sustainDown = down;
    }

    /** The pedal's hold on one voice, once per sub-block: a key still down is captured or let
        go with the pedal; a key already up is only let go (pressing the pedal after the
        release does not bring the voice back). */
    void applySustain (Voice& voice) const noexcept
    {
        if (voice.gate || ! sustainDown)
            voice.sustained = sustainDown;
    }

    int countLive() const noexcept
    {
        int live = 0;
        for (const auto* voice : pool.getActive())
            live += voice->killed ? 0 : 1;
        return live;
    }

    PolyMode getPolyMode() const noexcept { return polyMode; }
    bool isSustainDown() const noexcept { return sustainDown; }
    const HeldNoteStack& getHeldNotes() const noexcept { return heldNotes; }

private:
    static bool isSounding (const Voice& voice) noexcept
    {
        return (voice.gate || voice.sustained) && ! voice.killed;
    }

    Voice* findSoundingVoice() const noexcept
    {
        for (auto* voice : pool.getActive())
            if (isSounding (*voice))
                return voice;
        return nullptr;
    }

    /** The voice a note off releases. A killed voice keeps its gate while it fades, but it
        no longer stands for its key: releasing it instead of the voice that took over its key
        would leave that one held. */
    Voice* findGated (int key) const noexcept
    {
        for (auto* voice : pool.getActive())
            if (voice->key == key && voice->gate && ! voice->killed)
                return voice;
        return nullptr;
    }

    bool hasSoundingVoice() const noexcept
    {
        if (polyMode != PolyMode::poly)
            return findSoundingVoice() != nullptr;

        for (const auto* voice : pool.getActive())
            if (voice->gate)
                return true;
        return false;
    }

    void killFirstLive (bool matchKey, int key) noexcept
    {
        for (auto* voice : pool.getActive())
        {
            if (voice->killed || (matchKey && voice->key != key))
                continue;
            voice->kill();
            return;
        }
    }

    void noteOnPoly (int key, float velocity, const NoteOnSettings& settings) noexcept
    {
        const bool legato = hasSoundingVoice();

        // The same key and the oldest voice may both go for one note. Killed and releasing
        // voices count for the limit; the new one does not.
        if (settings.stealing)
            killFirstLive (true, key);
        if ((int) pool.getActive().size() >= settings.maxVoices)
            killFirstLive (false, key);

        startVoice (key, velocity, legato, settings);
    }

    void noteOnMono (int key, float velocity, const NoteOnSettings& settings) noexcept
    {
        auto* sounding = findSoundingVoice();
        for (auto* voice : pool.getActive())
            if (voice != sounding && ! voice->killed)
                voice->kill();

        // A key only the pedal held is not pushed, and nothing is pushed for a note that got
        // no voice, so the stack never holds a key that will not come back.
        auto* started = startVoice (key, velocity, sounding != nullptr, settings);
        if (started == nullptr || sounding == nullptr)
            return;

        if (sounding->gate)
            heldNotes.push ({ sounding->key, sounding->velocity });
        handOver (*sounding, *started);
    }

    void playLastHeldNote (const NoteOnSettings& settings) noexcept
    {
        auto* sounding = findSoundingVoice();

        if (heldNotes.isEmpty())
        {
            if (sounding != nullptr)
                sounding->gate = false;
            return;
        }

        const auto note = heldNotes.top();
        auto* started = startVoice (note.key, note.velocity, sounding != nullptr, settings);
        if (started == nullptr)
            return;

        heldNotes.pop();
        if (sounding != nullptr)
        {
            // The released key must fall silent in mono play too: only the state copy is
            // legato's own.
            sounding->gate = false;
            handOver (*sounding, *started);
        }
    }

    void onSustainReleased (const NoteOnSettings& settings) noexcept
    {
        if (polyMode == PolyMode::poly)
            return;

        auto* sounding = findSoundingVoice();
        if (sounding != nullptr && sounding->gate)
            return;
        playLastHeldNote (settings);
    }

    /** Legato continues the old voice's envelopes and modulators in the new one; both modes
        then fade the old voice out. */
    void handOver (Voice& from, Voice& to) noexcept
    {
        if (polyMode == PolyMode::legato)
            to.copyModulatorState (from);
        if (! from.killed)
            from.kill();
    }

    Voice* startVoice (int key, float velocity, bool legato, const NoteOnSettings& settings) noexcept
    {
        auto* voice = pool.acquireVoice();
        if (voice == nullptr)
            return nullptr;

        voice->smoothAttack = settings.smoothAttack || (polyMode == PolyMode::legato && legato);
        // The "Free" phase mode spreads voices by 1 / (n + 1), n counting the new voice.
        const auto activeCount = (float) pool.getActive().size();
        voice->start (key, velocity, legato, 1.0f / (activeCount + 1.0f));
        return voice;
    }

    VoicePool<Voice>& pool;
    HeldNoteStack heldNotes;
    PolyMode polyMode = PolyMode::poly;
    bool sustainDown = false;
};

} // namespace zarvo
