#pragma once

#include "core/BlockListener.h"
#include "core/ParameterListener.h"
#include "dsp/TriangleLfo.h"
#include "engine/CVoice.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"
#include "engine/VoiceAllocator.h"
#include "engine/VoicePool.h"

#include <array>
#include <atomic>
#include <vector>

namespace zarvo
{

class BaseProcessor;
class ModMatrix;

/** Turns the engine's notes into voices and sums the voices into the engine's output.

    It owns the voices (64 made at construction, the rest up to 272 when a sample rate is
    set, see VoicePool), the allocator that picks, steals and hands over voices, the vibrato
    all voices share, and the tables every voice reads: the three wavetables, the three
    built-in sub-oscillator shapes, the harmonic-filter table and the noise sample.

    A change of a wavetable, the harmonic-filter curve or the noise sample reaches the audio
    thread through the tables' own hand-over, never through a lock: the thread that writes
    the block (the message thread for an edit, a host's for a state load) loads a spare copy
    and publishes it before its write returns, and the next sub-block takes it up. So what
    the voices play does not depend on when the message thread runs. A sub oscillator's
    shape is read from its parameter once per sub-block.

    Notes, controllers, updateBlock and render run on the audio thread and never allocate.
    The listener calls (the display renderings) run on the message thread.
    getActiveVoiceCount may be read from any thread. */
class CVoiceManager : public BlockListener,
                      public ParameterListener
{
public:
    using Pool = VoicePool<CVoice>;

    /** stealing is the instance's voice-stealing switch, read at every note on. */
    CVoiceManager (BaseProcessor& processor, ModMatrix& modMatrix, const std::atomic<bool>& stealing);
    ~CVoiceManager() override;

    //==============================================================================
    // Audio thread
    void noteOn (int key, float velocity) noexcept;
    /** In mono and legato play this is noteOffMono; in poly play it releases one voice. */
    void noteOff (int key) noexcept;
    void noteOffMono (int key) noexcept;
    /** Kills every voice, forgets the held keys and restarts the vibrato. */
    void allNotesOff() noexcept;
    /** Kills every voice and forgets the held keys. */
    void killAllVoices() noexcept;
    /** The pressure of every active voice of this key, or of every active voice when key < 0. */
    void setPressure (int key, float value) noexcept;
    void setTempo (float bpm) noexcept;
    void setSongPosition (float samples) noexcept;

    /** Once per sub-block before render: play mode, finished voices, pedal, vibrato, and
        each voice's own update. */
    void updateBlock (int numSamples) noexcept;
    /** Writes (does not add) the sum of all active voices. */
    void render (float* left, float* right, int numSamples) noexcept;

    /** Voices not killed, as of the last note or sub-block: any thread. */
    int getActiveVoiceCount() const noexcept { return liveVoices.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Both filters of every voice, and every voice the pool does not have yet built at
        that rate, so that all of them exist before the engine plays. Allocates: call while
        processing is suspended. */
    void setSampleRate (float rate);

    /** The display waveform of wavetable 0, 1 or 2 (message thread). */
    const std::vector<float>& getWaveformBuffer (int osc) const noexcept { return wavetables[(size_t) osc].getWaveform(); }
    /** The harmonic filter's display response (message thread). */
    const std::vector<float>& getFilterResponse() const noexcept { return filterTable.getResponse(); }

    /** The display renderings of a wavetable or the harmonic-filter curve after a change
        (message thread; the sound took the change up as it was written). */
    void blockChanged (DataBlock* block) override;
    void parameterChanged (BaseParameter* parameter) override;

    //==============================================================================
    // For inspection
    const Pool& getPool() const noexcept { return pool; }
    const VoiceAllocator<CVoice>& getAllocator() const noexcept { return allocator; }
    const TriangleLfo& getVibrato() const noexcept { return vibrato; }

private:
    /** Told at once by the blocks whose content the voices read, on the writing thread. */
    class BlockHandOver : public BlockListener
    {
    public:
        explicit BlockHandOver (CVoiceManager& m) : manager (m) {}
        void blockChanged (DataBlock* block) override { manager.handOver (block); }

    private:
        CVoiceManager& manager;
    };

    /** Publishes a block's content to the audio thread (any thread but the audio thread). */
    void handOver (DataBlock* block);
    void renderFilterResponse();

    NoteOnSettings readNoteOnSettings() const noexcept;
    void applyPolyMode() noexcept;
    void publishLiveCount() noexcept;
    void updateVibrato (int numSamples) noexcept;

    BaseProcessor& processor;
    ModMatrix& modMatrix;
    const std::atomic<bool>& stealing;
    ParameterReadCache sharedReads; // shared by every voice of the pool, and the manager's reads
    VoiceShare voiceShare;          // shared by every voice of the pool
    ParameterReader params;
    // The message thread's reads for the table views: a reader records what it read, so the
    // audio thread's reader is never shared with another thread.
    ParameterReader viewReads;

    Pool pool;
    VoiceAllocator<CVoice> allocator { pool };
    TriangleLfo vibrato;
    float vibratoValue = 0.0f;
    std::atomic<int> liveVoices { 0 };

    std::array<SharedHarmonicTable, CVoice::numOscillators> wavetables;
    const std::array<HarmonicTable, kNumSubOscShapes> subShapes;   // never written after construction
    SharedHarmonicTable filterTable;
    SharedSampleBuffer noiseSample;
    BlockHandOver blockHandOver { *this };

    CVoiceManager (const CVoiceManager&) = delete;
    CVoiceManager& operator= (const CVoiceManager&) = delete;
};

} // namespace zarvo
