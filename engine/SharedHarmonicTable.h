#pragma once

#include "dsp/FftwLibrary.h"
#include "dsp/TripleBuffer.h"
#include "engine/HarmonicTable.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvo
{

/** Hands a table's changes to the audio thread.

    The writer (the thread that changed the table's data block: the message thread for an
    edit, a host's thread for a state load) loads a whole table into a copy the audio thread
    is not using and publishes it; the audio thread picks up the newest published copy once
    per sub-block and reads it for that whole sub-block, through a TripleBuffer: the audio
    thread never waits. Writers and the renderings take turns on a lock of their own.

    Beside the tables it keeps the display renderings the editor draws (message thread):
    the single-cycle waveform at a morph position, and the harmonic-filter response. */
class SharedHarmonicTable
{
public:
    /** Every copy is a reset table of this shape; the display buffers are sized (2 V floats
        for the waveform, V for the response) but hold nothing useful until rendered. */
    SharedHarmonicTable (int valuesPerFrame, int frameCount);
    ~SharedHarmonicTable();

    //==============================================================================
    // Audio thread (one reader)

    /** Takes up the newest published table. Call once per sub-block and keep the reference
        for it: a reference stays valid until the next call, after which the writer may reuse
        that copy. */
    const HarmonicTable& getActive() noexcept { return tables.acquire(); }

    /** The table taken by the last getActive() call, without taking up a newer one. */
    const HarmonicTable& getCurrent() const noexcept { return tables.getCurrent(); }

    //==============================================================================
    // Writers and renderings: any thread but the audio thread, one at a time (they lock)

    /** Loads a whole flat table into a copy the audio thread is not reading and publishes
        it (null loads nothing). The display renderings below are left as they are. */
    void load (const float* flat);

    /** The same for the bytes of a data block. Content of the wrong size is ignored: nothing
        is published and false is returned. */
    bool loadFromBytes (const void* data, size_t numBytes);

    /** The table the writer published last: the one the renderings read. Only while no
        other thread writes (tests, a single-threaded tool). */
    const HarmonicTable& getLatest() const noexcept { return tables.getLatest(); }

    /** Renders the waveform of the latest table at a morph position 0..1 into getWaveform():
        2 V samples of one cycle, peak-normalised. */
    void renderWaveform (float position);

    /** Renders the response of frame 0 of the latest table into getResponse(): V values,
        tilted by balance, stretched by shape, peak-normalised. */
    void renderFilterResponse (float balance, float shape);

    const std::vector<float>& getWaveform() const noexcept { return waveform; }
    const std::vector<float>& getResponse() const noexcept { return response; }

    // Every copy keeps the shape it was made with.
    int getValuesPerFrame() const noexcept { return valuesPerFrame; }
    int getFrameCount() const noexcept { return frameCount; }

private:
    void renderWaveformLocked (float position);
    void renderFilterResponseLocked (float balance, float shape);

    TripleBuffer<HarmonicTable> tables;
    const int valuesPerFrame, frameCount;
    std::mutex writing;

    std::vector<float> waveform, response;
    std::unique_ptr<FftPlan> displayPlan;
};

/** The noise oscillator's sample bytes, handed over the same way as the tables. */
class SharedSampleBuffer
{
public:
    /** Every copy starts as 4 zero bytes (a record without a sample). */
    SharedSampleBuffer();

    /** Any thread but the audio thread (writers take turns on a lock): copies size bytes
        into a free copy (resizing it) and publishes it. */
    void copyFrom (const void* bytes, size_t size);

    /** Audio thread: takes up the newest published bytes; the reference stays valid until
        the next call. */
    const std::vector<unsigned char>& getActive() noexcept { return buffers.acquire(); }

    /** The bytes published last, while no other thread writes. */
    const std::vector<unsigned char>& getLatest() const noexcept { return buffers.getLatest(); }

private:
    std::mutex writing;
    TripleBuffer<std::vector<unsigned char>> buffers;
};

} // namespace zarvo
