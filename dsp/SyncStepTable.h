#pragma once

namespace zarvo
{

/** The band-limited step that softens hard sync: the running integral of a Kaiser-windowed
    (beta 8.3) 15 kHz low-pass impulse spanning two samples on each side of its centre,
    normalised to a largest entry of 1. It depends on the sample rate.

    One table is shared by every instance in the process. A rebuild never writes a table
    that has been published: each rate gets its own table, built aside and then published
    with one atomic store, so a reader always sees a complete table (an instance at another
    rate may see the newer rate's table, as it would with one shared table). Up to maxTables
    tables are kept for reuse; a new rate beyond that takes the place of the table published
    least recently, whose memory is freed once no reader can still hold it. */
struct SyncStepTable
{
    static constexpr int size = 108001;
    static constexpr int maxTables = 24;

    /** The current table, never null (a plain hard step until the first build). Read it once
        per sub-block. */
    static const float* get() noexcept;

    /** The rate of the current table, 0 before the first build. */
    static float getSampleRate() noexcept;

    /** Computes the step for a rate into size floats; false when the rate gives no usable
        step (the destination is then undefined). Used by buildBandLimitedStep. */
    static bool compute (float sampleRate, float* destination);
};

/** Publishes the step for a sample rate (building it when this rate has not been built
    yet). A rate of 0 or less, or not a number, changes nothing. Not for the audio thread. */
void buildBandLimitedStep (float sampleRate);

} // namespace zarvo
