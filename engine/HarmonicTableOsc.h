#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/HalfBandFilters.h"
#include "dsp/LinearRamp.h"
#include "dsp/PitchTable.h"
#include "dsp/SameBits.h"
#include "engine/MorphOsc.h"
#include "engine/OscFxMode.h"
#include "engine/SpectralEffects.h"
#include "engine/UnisonSpread.h"

#include <array>
#include <memory>
#include <optional>

namespace zarvo
{

/** What the oscillators in one slot (OSC 1, 2 or 3) of an instance's voices share, since the
    voices render one after another: where the oscillator and its sub build their waves, and
    the spectral effects, which keep nothing of one oscillator from one rebuild to the next
    (each is prepared with the rebuilding oscillator's amount and pitch). Not the Wah and the
    Notch: their smoothers stay stopped once they have settled, so each oscillator keeps its
    own. Made off the audio thread. */
struct OscillatorSlotShare
{
    explicit OscillatorSlotShare (WaveBuildScratch& scratch);
    ~OscillatorSlotShare();

    WaveBuildShare wave, sub;
    /** Indexed by OscFxMode: null for the Wah, the Notch and the modes after fm. */
    std::array<std::unique_ptr<ISpectralEffect>, kNumOscFxModes> effects;
};

/** The slot share of an oscillator: the one it is given, or one of its own. A base of the
    oscillator, so that it exists before the oscillator's wave parts are built in it. */
struct SlotShareOf
{
    explicit SlotShareOf (OscillatorSlotShare* given);
    ~SlotShareOf();

    std::unique_ptr<WaveBuildScratch> ownScratch;
    std::unique_ptr<OscillatorSlotShare> ownShare;
    OscillatorSlotShare& share;
};

/** One oscillator of a voice: a morphing wavetable (MorphOsc) with up to eight detuned,
    panned unison voices sharing one wave, a phase offset, a sub oscillator one octave down,
    the oscillator FX (spectral effects at each rebuild, or FM, ring modulation, hard and
    windowed sync and pulse-width squeeze while the wave is read), the voice's harmonic
    filter on the spectrum, and optional 2x oversampling.

    How the voice drives it:
    - at note start: start (host rate, unison voice count, start phases);
    - every sub-block: fxMode, fxAmount, power, detune, unison.spread, unison.detuneAmount,
      and while power is on also oversampling, positionTarget, pitch, basePitch, phaseTarget,
      subLevelTarget, subEnabled, harmonicFilter, harmonicTable and subOsc.harmonicTable;
      then updateBlock (only while power is on);
    - every sub-block: renderBlock over its samples.

    Settings out of range are limited where they index or divide: an fxMode that names no
    mode means no FX, amounts, positions and levels are limited to 0..1 (not-a-number as 0).

    Audio thread only, except construction and destruction. Nothing allocates after
    construction. */
class HarmonicTableOsc : private SlotShareOf,
                         public MorphOsc
{
public:
    static constexpr int maxUnison = UnisonSpread::maxVoices;

    /** share: what this oscillator shares with the same slot of the instance's other
        voices, outliving it; null for parts of its own. */
    explicit HarmonicTableOsc (OscillatorSlotShare* share = nullptr);
    ~HarmonicTableOsc() override;

    /** Note start: the host rate (ignored unless finite and positive) for both oscillators,
        both waves rebuilt at the first sample without a fade, the unison voice count (limited
        to 1..8; it holds until the next start), each voice's start phase in cycles (count
        values, wrapped into 0..1; null starts every voice at 0), the sub's phase at 0 and
        the decimators cleared. */
    void start (float hostRate, int unisonVoices, const float* startPhases) noexcept;

    /** Control update for the next blockLength samples (below 1 counts as 1): unison pitches
        and pans, the ramps, band limits, the effect chains of both oscillators. */
    void updateBlock (int blockLength) noexcept;

    /** One output sample. modIn is the modulation input (the next oscillator's modOut) for
        FM and ring modulation; modOut receives unison voice 0's sample (first pass when
        oversampled). While power is off: silence and modOut untouched.

        The voice renders by the block; the tests keep this plain sample-by-sample path as
        the reference that renderBlock's laned runs must match bit for bit. */
    void render (float* left, float* right, float* modOut, float modIn) noexcept;

    /** count output samples, the same as count calls of render: modIn holds each sample's
        modulation input (null: 0 throughout); modOut receives each sample's unison voice 0
        (0 while power is off). The mode, the pass count and the wave's fade are decided
        once per block; voice 0's reads go four samples at a time, and the other unison
        voices four voices at a time. */
    void renderBlock (float* left, float* right, float* modOut, const float* modIn, int count) noexcept;

    int getUnisonCount() const noexcept { return unisonCount; }

    /** The factor a count of unison voices is scaled by: -8 dB x the log curve at
        (count - 1) / 7, so 1 for one voice and about 0.398 for eight. */
    static float unisonGainFor (int count) noexcept;

    //==============================================================================
    // Written by the voice every sub-block (see above).
    bool power = true;
    bool oversampling = false;
    bool subEnabled = false;
    int fxMode = (int) OscFxMode::phaser;
    float fxAmount = 0.0f;
    float detune = 0.5f;            // normalised "Detune": one voice is fine-tuned by +-0.5 semitone
    float positionTarget = 0.0f;
    float phaseTarget = 0.0f;
    float subLevelTarget = 0.0f;
    float pitch = 60.0f;            // note number with vibrato and pitch modulation
    float basePitch = 60.0f;        // without them: band limit and the effects' pitch
    ISpectralEffect* harmonicFilter = nullptr;      // the voice's, shared by its oscillators
    UnisonSpread unison;

    /** The sub oscillator: its own table, always read at position 0. */
    MorphOsc subOsc;

    //==============================================================================
    // Readable state (the voice shows the unison phases).
    std::array<float, maxUnison> unisonPhase {};
    std::array<float, maxUnison> unisonStep {};
    float subPhase = 0.0f;
    float subStep = 0.0f;
    float invSampleRate = 1.0f / kDefaultSampleRate;
    float unisonGain = 1.0f;

    /** The spectral effect of an FX mode (null for the per-sample modes after fm). */
    ISpectralEffect* getSpectralEffect (OscFxMode mode) noexcept;

private:
    /** What the per-sample FX mode does this sample, the same for every voice. */
    struct SampleFx
    {
        float shift = 0.0f;         // FM: added to the phase
        float amplitude = 1.0f;     // ring modulation
        float multiplier = 1.0f;    // sync: clock cycles per wave cycle
        float width = 1.0f;         // pulse width: the wave plays in the first 1/width
    };

    /** What the per-sample FX mode mode (-1 for none) does at that amount and input. */
    template <int mode>
    static SampleFx sampleFx (float fxAmountValue, float modIn) noexcept;

    // One read of one unison voice (advancing its phase; read gives the wave at a phase), and
    // the sum of all voices into the passes; compiled once per per-sample FX mode (-1 for
    // none) and pass count, so no read decides its mode.
    template <int mode, typename Read>
    float readVoice (float& phase, int voice, float phaseOffsetValue, const SampleFx& fx, Read&& read) const noexcept;

    template <int mode, int passes>
    void sumVoices (float phaseOffsetValue, const SampleFx& fx, float* modOut, float* sumLeft, float* sumRight) noexcept;

    template <int mode>
    void sumVoices (float phaseOffsetValue, const SampleFx& fx, float* modOut, float* sumLeft, float* sumRight) noexcept;

    /** Unison voices 1 .. count - 1 reading the settled wave (or its fade), four at a time,
        their samples' left and right shares added in voice order onto the sums. For the modes
        that read the wave as it stands (none, FM, ring modulation). */
    struct Lanes;
    template <int mode, int passes>
    void sumOtherVoices (Lanes& lanes, float phaseOffsetValue, const SampleFx& fx, float* sumLeft, float* sumRight) noexcept;

    /** One output sample in one mode and pass count (what render does after its dispatch). */
    template <int mode, int passes>
    void renderOne (float e, float s, const SampleFx& fx, float* modOut, float& left, float& right) noexcept;

    template <int mode, int passes>
    void renderRun (float* left, float* right, float* modOut, const float* modIn, int count) noexcept;

    template <int mode>
    void renderRun (float* left, float* right, float* modOut, const float* modIn, int count) noexcept;

    // The block render of the modes that read the wave as it stands (see renderBlock).
    template <int mode, int passes>
    float readFirstVoice (Lanes& lanes, float phaseOffsetValue, const SampleFx& fx, float* sumLeft, float* sumRight) noexcept;
    template <int mode, int passes>
    void finishSample (float subLevelValue, const float* sumLeft, const float* sumRight, float& left, float& right) noexcept;
    template <int mode, int passes>
    void renderLanedSample (Lanes& lanes, float phaseOffsetValue, float subLevelValue, const SampleFx& fx, float* modOut, float& left, float& right) noexcept;
    template <int mode, int passes>
    void renderLanedRun (Lanes& lanes, float* left, float* right, float* modOut, const float* modIn, int count) noexcept;

    // The steps of renderLanedRun, over one run of samples.
    struct LanedRun;
    template <int mode>
    [[gnu::always_inline]] void takeRunRamps (LanedRun& run, const float* modIn) noexcept;
    template <int mode, int passes>
    void readFirstVoiceRun (Lanes& lanes, LanedRun& run, float* modOut, bool moveSubPhase) noexcept;
    template <int mode, int passes>
    void addOtherVoicesRun (Lanes& lanes, LanedRun& run) noexcept;

    CSEWah wah;
    CSENotch notch;

    int unisonCount = 1;
    int blockFxMode = -1;           // the mode this sub-block plays, -1 for none
    const float* syncStep = nullptr;
    std::array<float, maxUnison> syncScale {};      // 1 / (8 x unisonStep): the sync window's reach

    /** What the unison steps, the sub's step and the base frequency are worked out from
        (with the reference tuning), compared bit for bit. */
    struct StepInputs
    {
        float pitch, basePitch, stepScale, invSampleRate;
        int count;
        std::array<float, maxUnison> detuneOffset;

        bool sameAs (const StepInputs& other) const noexcept
        {
            if (! (count == other.count && sameBits (pitch, other.pitch) && sameBits (basePitch, other.basePitch)
                   && sameBits (stepScale, other.stepScale) && sameBits (invSampleRate, other.invSampleRate)))
                return false;
            return sameBits (detuneOffset.data(), other.detuneOffset.data(), count);
        }
    };
    /** The effect lists of the oscillator and its sub for this sub-block: the harmonic
        filter, then the FX of blockFxMode at amount. */
    void linkEffects (float amount) noexcept;

    /** The steps for these inputs, unless they are the last ones worked out. */
    void updateSteps (const StepInputs& inputs) noexcept;
    struct
    {
        std::optional<StepInputs> inputs;
        TuningWatch tuning;
        float baseHertz = 0.0f;
    } stepsFrom;

    LinearRamp phaseOffset, subLevel, fxAmountRamp;

    // One decimator per output channel, after panning: the same as one per unison voice
    // while the pans hold (the filter is linear), and a quarter of the work at eight voices.
    CStereoHalfBandDecimator decimator;
    bool centred = false;           // all pans 0.5: the left side's decimation serves both
};

} // namespace zarvo
