#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/FftwLibrary.h"
#include "engine/ISpectralEffect.h"
#include "engine/SpectrumToWave.h"

#include <array>
#include <memory>

namespace zarvo
{

/** What a wave build uses only while it runs: the transform with its buffers, and the
    harmonics on their way through the effects. Oscillators that never build at the same time
    share one: those of an instance, whose voices render one after another on the audio
    thread. Made off the audio thread (the transform looks its plan up under the planner
    lock). */
struct WaveBuildScratch
{
    static constexpr int maxHarmonics = 128;

    WaveBuildScratch();

    FftPlan fft;
    std::array<float, maxHarmonics> magnitudes {}, phases {};
};

/** Where oscillators build their waves: the scratch, and the rotations of the phases they
    last saw. Oscillators that read the same tables (one slot of every voice of an instance)
    share one, so that a phase one of them has met is there for the others. */
struct WaveBuildShare
{
    explicit WaveBuildShare (WaveBuildScratch& buildScratch) noexcept : scratch (buildScratch) {}

    WaveBuildScratch& scratch;
    HarmonicRotations<WaveBuildScratch::maxHarmonics> rotations;
};

/** The additive core under every oscillator of a voice. A subclass supplies up to 128
    harmonics (magnitude and phase); a chain of spectral effects may change them; one inverse
    FFT turns them into a 256-sample single cycle that is read back at any phase with linear
    interpolation.

    The wave is rebuilt on a clock (every 2048 samples at 44.1 kHz) and faded in from the
    previous wave (over 512 samples at 44.1 kHz), so spectrum changes arrive smoothly at a
    fixed cost. Band limiting happens in the spectrum: the harmonics below 18 kHz plus one
    take part, softened by sigma factors.

    Audio thread only, except construction (which looks up the process's shared FFT plan
    under the planner lock) and destruction. Nothing allocates after construction. */
class HarmonicOsc
{
public:
    static constexpr int maxHarmonics = WaveBuildScratch::maxHarmonics;
    static constexpr int tableSize = 256;
    static constexpr int maxEffects = 16;

    /** share: where the waves are built, shared with oscillators that never build at the
        same time and outliving this one; null for a place of this oscillator's own. */
    explicit HarmonicOsc (WaveBuildShare* share = nullptr);

    /** Writes 128 magnitudes and 128 phases (cycles) for harmonic numbers 1 to 128. */
    virtual void fillHarmonics (float* magnitudes, float* phases) = 0;

    virtual ~HarmonicOsc();

    /** Sets the clock steps for a rate; a rate that is not positive is ignored. */
    virtual void setSampleRate (float rate) noexcept;

    /** The next read rebuilds the wave and starts it without a fade. */
    virtual void reset() noexcept;

    /** harmonicsInUse = 18000 / hertz, limited to 1..128. The block length is not used. */
    virtual void setFrequency (int blockLength, float hertz) noexcept;

    /** Rebuilds the wave from the subclass's harmonics and the effects. */
    void renderTable() noexcept;

    /** One output sample at phase (cycles, 0 <= phase < 2; other values are wrapped). Only
        voiceIndex 0 advances the rebuild clock and the fade, so every unison voice of an
        oscillator shares one wave. Inline: an oscillator reads up to sixteen times per
        output sample. */
    float readSample (float phase, int voiceIndex) noexcept
    {
        if (voiceIndex == 0)
            regenClock += regenStep;

        if (regenClock >= 1.0f)
            rebuildOnClock();

        const float a = readTable (table.data(), phase);
        if (crossfade >= 1.0f)
            return a;

        const float b = readTable (previousTable.data(), phase);
        const float fade = crossfade;
        if (voiceIndex == 0)
            crossfade += crossfadeStep;
        return b * (1.0f - fade) + a * fade;
    }

    /** How many of voice 0's next reads (up to maxReads) leave the wave as it is: the read
        after them rebuilds it. */
    int readsBeforeRebuild (int maxReads) const noexcept
    {
        // Far from the rebuild the clock cannot reach 1 within maxReads steps: below 1 each
        // float addition is off by at most 2^-24, so the clock stays within maxReads * 2^-24
        // of the exact sum (taken here in double, with twice that as margin). Only near the
        // rebuild are the steps taken one by one, as readSample takes them.
        const double reach = (double) regenClock + (double) maxReads * (double) regenStep;
        if (regenStep > 0.0f && reach < 1.0 - (double) maxReads * 0x1p-23)
            return maxReads;

        float clock = regenClock;
        for (int r = 0; r < maxReads; ++r)
        {
            clock += regenStep;
            if (clock >= 1.0f)
                return r;
        }
        return maxReads;
    }

    /** What voice 0's readSample does to the clocks, without the read, for a caller that
        reads the wave itself and knows from readsBeforeRebuild that no rebuild falls due:
        returns the fade that read blends with (1 or more: the current wave alone). */
    float advanceClocksForRead() noexcept
    {
        regenClock += regenStep;
        const float fade = crossfade;
        if (! (crossfade >= 1.0f))
            crossfade += crossfadeStep;
        return fade;
    }

    /** What readSample returns for a voice other than 0 once the wave exists (voice 0 has
        read since the last reset): the current wave, faded, without touching the clocks. */
    float readCurrentWave (float phase) const noexcept
    {
        const float a = readTable (table.data(), phase);
        if (crossfade >= 1.0f)
            return a;

        const float b = readTable (previousTable.data(), phase);
        return b * (1.0f - crossfade) + a * crossfade;
    }

    /** Linear interpolation of a 256-sample wave at phase. */
    static float readTable (const float* wave, float phase) noexcept
    {
        float f = (float) tableSize * phase;

        if (! (f >= 0.0f && f < 2.0f * (float) tableSize))
            f = wrapTablePosition (phase);

        // Positions 256..511 (phases 1..2) read the same samples as 0..255.
        static_assert ((tableSize & (tableSize - 1)) == 0, "indices wrap by masking");
        const int whole = (int) f;
        const float frac = f - (float) whole;
        const int i = whole & (tableSize - 1);
        const int i2 = (whole + 1) & (tableSize - 1);

        return (1.0f - frac) * wave[i] + frac * wave[i2];
    }

    /** Product of the gains of the effects in the list (1 when there are none). */
    float effectGain() const noexcept;

    /** Appends to the effect list (null entries are allowed and skipped; effects are not
        owned). Beyond maxEffects entries further ones are ignored. */
    void addEffect (ISpectralEffect* effect) noexcept;
    void clearEffects() noexcept { numEffects = 0; }
    int getNumEffects() const noexcept { return numEffects; }

    /** What the effects are prepared with at each rebuild: the oscillator's FX amount and
        pitch, both set before prepare() (the effects serve other voices' oscillators between
        rebuilds, so nothing of theirs may be left in them). */
    float effectAmount = 0.0f;
    float effectPitch = 0.0f;

    // Read access for owners, displays and tests. A table holds tableSize + 1 samples, the
    // last a copy of the first.
    int getHarmonicsInUse() const noexcept { return harmonicsInUse; }
    float getSampleRate() const noexcept { return sampleRate; }
    const float* getTable() const noexcept { return table.data(); }
    const float* getPreviousTable() const noexcept { return previousTable.data(); }
    /** The wave the fade starts from, or null while that is a copy of the current wave (the
        first wave after a reset starts without a fade): a reader may then take the current
        wave's value in its place, the very same value, and skip the second read. */
    const float* getFadeSource() const noexcept { return previousIsCurrent ? nullptr : previousTable.data(); }
    float getCrossfade() const noexcept { return crossfade; }

private:
    /** The clock's rebuild: keeps the old wave for the fade (or, for the first wave, starts
        without one) and builds the new one. */
    void rebuildOnClock() noexcept;

    /** A phase outside 0..2 cycles as a table position in 0..256 (not-a-number reads 0). */
    static float wrapTablePosition (float phase) noexcept;

    std::array<ISpectralEffect*, maxEffects> effects {};
    int numEffects = 0;

    float sampleRate = kDefaultSampleRate;
    int harmonicsInUse = maxHarmonics;

    std::unique_ptr<WaveBuildScratch> ownScratch;   // only when no place is shared
    std::unique_ptr<WaveBuildShare> ownShare;
    WaveBuildShare& build;

    // One sample past the cycle repeats its first, so that a read's two neighbours lie side
    // by side for every index (the laned reads load them as one pair).
    std::array<float, tableSize + 1> table {};
    std::array<float, tableSize + 1> previousTable {};

    float crossfade = 1.0f;
    float crossfadeStep = 0.0f;
    bool hasPrevious = false;
    bool previousIsCurrent = false;     // previousTable holds a copy of table
    float regenClock = 1.0f;
    float regenStep = 0.0f;
};

} // namespace zarvo
