#include "engine/HarmonicTableOsc.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/NonFinite.h"
#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "dsp/Sse2.h"
#include "dsp/SubBlockSize.h"
#include "dsp/SyncStepTable.h"
#include "engine/CSENull.h"
#include "engine/SpectralEffects.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zarvo
{

namespace
{
/** Sample i of the modulation input (the next oscillator's output); without an input, or
    where it is not a finite number, 0. */
inline float modulationAt (const float* modIn, int i) noexcept
{
    return modIn != nullptr ? finiteOrZero (modIn[i]) : 0.0f;
}

/** Phases in cycles brought into 0..1 (1 itself stays), as u - floor (u). Without SSE4.1
    floor is a library call; an oscillator wraps up to 32 phases per output sample, so the
    usual range is done by truncation. */
inline float wrapPhase (float u) noexcept
{
    if (u >= 0.0f && u <= 1.0f)
        return u;

    if (u > -1.0e9f && u < 1.0e9f)
    {
        float whole = (float) (int) u;
        if (whole > u)
            whole -= 1.0f;
        return u - whole;
    }
    return u - std::floor (u);          // far out of range, or not a number
}

/** The same without branches on the value, for the sync modes' phases, which cross whole
    cycles at random (a branch there is mispredicted half the time). */
inline float wrapPhaseUnpredictable (float u) noexcept
{
    if (u > -1.0e9f && u < 1.0e9f)
    {
        float whole = (float) (int) u;
        whole -= (float) (whole > u);               // truncation rounds negatives up
        return (u - whole) + (float) (u == 1.0f);   // 1 itself stays 1
    }
    return u - std::floor (u);
}

/** wrapPhase on four lanes at once; false (lanes untouched) when a lane lies beyond the
    truncation's range or is not a number, which the caller then wraps one by one. */
inline bool wrapPhaseLanes (__m128& u) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (u, _mm_setzero_ps()), _mm_cmple_ps (u, one));
    if (_mm_movemask_ps (inRange) == 0xf)
        return true;

    const __m128 truncatable = _mm_and_ps (_mm_cmpgt_ps (u, _mm_set1_ps (-1.0e9f)), _mm_cmplt_ps (u, _mm_set1_ps (1.0e9f)));
    if (_mm_movemask_ps (truncatable) != 0xf)
        return false;

    __m128 whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (u));
    whole = _mm_sub_ps (whole, _mm_and_ps (_mm_cmpgt_ps (whole, u), one));
    const __m128 wrapped = _mm_sub_ps (u, whole);
    u = _mm_or_ps (_mm_and_ps (inRange, u), _mm_andnot_ps (inRange, wrapped));
    return true;
}

/** The table positions of four phases (HarmonicOsc::readTable's first step); false when a
    lane lies outside phases 0..2, which the caller then reads one by one. */
inline bool tableLanes (__m128 u, __m128& frac, int32_t* index) noexcept
{
    constexpr int size = HarmonicOsc::tableSize;
    const __m128 f = _mm_mul_ps (_mm_set1_ps ((float) size), u);
    const __m128 ok = _mm_and_ps (_mm_cmpge_ps (f, _mm_setzero_ps()), _mm_cmplt_ps (f, _mm_set1_ps (2.0f * (float) size)));
    if (_mm_movemask_ps (ok) != 0xf)
        return false;

    const __m128i whole = _mm_cvttps_epi32 (f);
    frac = _mm_sub_ps (f, _mm_cvtepi32_ps (whole));
    _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_and_si128 (whole, _mm_set1_epi32 (size - 1)));
    return true;
}

/** (1 - frac) x wave[index] + frac x wave[index + 1] on four lanes: the table's extra sample
    after the cycle makes each pair of neighbours one load. */
inline __m128 interpolateLanes (const float* wave, __m128 frac, const int32_t* index) noexcept
{
    auto pair = [wave] (int32_t i) { return reinterpret_cast<const __m64*> (wave + i); };
    const __m128 pairs01 = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pair (index[0])), pair (index[1]));
    const __m128 pairs23 = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pair (index[2])), pair (index[3]));
    const __m128 a = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 b = _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1));
    return _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), frac), a), _mm_mul_ps (frac, b));
}

/** Four reads of the wave at the phases in u, each blended from the previous wave by its
    lane's fade (1 or more: the current wave alone), as HarmonicOsc::readSample reads. A null
    previous stands for a copy of the current wave (HarmonicOsc::getFadeSource). */
inline __m128 readWaveLanes (const float* wave, const float* previous, __m128 fade, __m128 u) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 settled = _mm_cmpge_ps (fade, one);

    alignas (16) int32_t index[4];
    __m128 frac;
    if (tableLanes (u, frac, index))
    {
        const __m128 current = interpolateLanes (wave, frac, index);
        if (_mm_movemask_ps (settled) == 0xf)
            return current;
        const __m128 before = previous != nullptr ? interpolateLanes (previous, frac, index) : current;
        const __m128 faded = _mm_add_ps (_mm_mul_ps (before, _mm_sub_ps (one, fade)), _mm_mul_ps (current, fade));
        return _mm_or_ps (_mm_and_ps (settled, current), _mm_andnot_ps (settled, faded));
    }

    alignas (16) float us[4], fades[4], out[4];
    _mm_store_ps (us, u);
    _mm_store_ps (fades, fade);
    for (int lane = 0; lane < 4; ++lane)
    {
        const float f = fades[lane];
        out[lane] = f >= 1.0f ? HarmonicOsc::readTable (wave, us[lane])
                              : HarmonicOsc::readTable (previous != nullptr ? previous : wave, us[lane]) * (1.0f - f)
                                    + HarmonicOsc::readTable (wave, us[lane]) * f;
    }
    return _mm_load_ps (out);
}

/** Calls body with the mode the samples of an FX mode (fxMode, -1 for none) run in, as a
    std::integral_constant: the per-sample modes each as themselves, every other as -1
    (the spectral modes work at the rebuild). The one list of the modes a sample can run in. */
template <typename Body>
inline void withSampleMode (int fxMode, Body&& body)
{
    using std::integral_constant;
    switch ((OscFxMode) fxMode)
    {
        case OscFxMode::fm:           body (integral_constant<int, (int) OscFxMode::fm> {}); break;
        case OscFxMode::ringMod:      body (integral_constant<int, (int) OscFxMode::ringMod> {}); break;
        case OscFxMode::sync:         body (integral_constant<int, (int) OscFxMode::sync> {}); break;
        case OscFxMode::windowedSync: body (integral_constant<int, (int) OscFxMode::windowedSync> {}); break;
        case OscFxMode::pwm:          body (integral_constant<int, (int) OscFxMode::pwm> {}); break;
        case OscFxMode::phaser:
        case OscFxMode::screamer:
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::shift:
        case OscFxMode::comb:
        case OscFxMode::octaves:
        case OscFxMode::primes:
        default:                      body (integral_constant<int, -1> {}); break;
    }
}

/** One read of a group of four unison voices: their phases offset by e (and FM's shift),
    the wave there, ring modulation's amplitude applied (fxValue is the shift or the
    amplitude). */
template <int mode>
inline __m128 readVoiceGroup (const float* wave, const float* previous, __m128 fade, float e, float fxValue, __m128 phase) noexcept
{
    __m128 u = _mm_add_ps (_mm_set1_ps (e), phase);
    if constexpr (mode == (int) OscFxMode::fm)
        u = _mm_add_ps (u, _mm_set1_ps (fxValue));
    __m128 sample = readWaveLanes (wave, previous, fade, u);
    if constexpr (mode == (int) OscFxMode::ringMod)
        sample = _mm_mul_ps (sample, _mm_set1_ps (fxValue));
    return sample;
}

/** Phases moved on by their steps and wrapped, four at a time. */
inline __m128 advanceLanes (__m128 phase, __m128 step) noexcept
{
    __m128 next = _mm_add_ps (phase, step);
    if (wrapPhaseLanes (next))
        return next;

    alignas (16) float phases[4], steps[4];
    _mm_store_ps (phases, phase);
    _mm_store_ps (steps, step);
    for (int lane = 0; lane < 4; ++lane)
        phases[lane] = wrapPhase (phases[lane] + steps[lane]);
    return _mm_load_ps (phases);
}

/** The effect of a mode that the oscillators of a slot share (see OscillatorSlotShare). */
std::unique_ptr<ISpectralEffect> makeSharedSpectralEffect (OscFxMode mode)
{
    switch (mode)
    {
        case OscFxMode::phaser:       return std::make_unique<CSEPhasor>();
        case OscFxMode::screamer:     return std::make_unique<CSEScream>();
        case OscFxMode::shift:        return std::make_unique<CSEShift>();
        case OscFxMode::comb:         return std::make_unique<CSEComb>();
        case OscFxMode::octaves:      return std::make_unique<CSEHoover>();
        case OscFxMode::primes:       return std::make_unique<CSEPrimes>();
        case OscFxMode::fm:           return std::make_unique<CSENull>();
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::ringMod:
        case OscFxMode::sync:
        case OscFxMode::windowedSync:
        case OscFxMode::pwm:          return nullptr;
    }
    return nullptr;
}
} // namespace

OscillatorSlotShare::OscillatorSlotShare (WaveBuildScratch& scratch) : wave (scratch), sub (scratch)
{
    for (int mode = 0; mode < kNumOscFxModes; ++mode)
        effects[(size_t) mode] = makeSharedSpectralEffect ((OscFxMode) mode);
}

OscillatorSlotShare::~OscillatorSlotShare() = default;

SlotShareOf::SlotShareOf (OscillatorSlotShare* given)
    : ownScratch (given == nullptr ? std::make_unique<WaveBuildScratch>() : nullptr),
      ownShare (given == nullptr ? std::make_unique<OscillatorSlotShare> (*ownScratch) : nullptr),
      share (given != nullptr ? *given : *ownShare)
{
}

SlotShareOf::~SlotShareOf() = default;

HarmonicTableOsc::HarmonicTableOsc (OscillatorSlotShare* slotShare)
    : SlotShareOf (slotShare), MorphOsc (&share.wave), subOsc (&share.sub)
{
    // Touched here so that no table is first read on the audio thread.
    syncStep = SyncStepTable::get();
}

HarmonicTableOsc::~HarmonicTableOsc() = default;

ISpectralEffect* HarmonicTableOsc::getSpectralEffect (OscFxMode mode) noexcept
{
    if (mode == OscFxMode::wah)
        return &wah;
    if (mode == OscFxMode::notch)
        return &notch;
    return isOscFxMode ((int) mode) ? share.effects[(size_t) mode].get() : nullptr;
}

float HarmonicTableOsc::unisonGainFor (int count) noexcept
{
    const int voices = std::clamp (count, 1, maxUnison);
    return std::pow (10.0f, -0.4f * kLogCurve ((float) (voices - 1) / 7.0f));
}

void HarmonicTableOsc::start (float hostRate, int unisonVoices, const float* startPhases) noexcept
{
    // The rate's steps are worked out again only when the rate changes, not at every note.
    const bool newRate = hostRate != getSampleRate() || hostRate != subOsc.getSampleRate();
    if (newRate && isUsableSampleRate (hostRate))
    {
        setSampleRate (hostRate);
        subOsc.setSampleRate (hostRate);
        invSampleRate = 1.0f / hostRate;
    }
    reset();
    subOsc.reset();

    unisonCount = std::clamp (unisonVoices, 1, maxUnison);
    unison.count = unisonCount;
    unisonGain = unisonGainFor (unisonCount);           // depends on the count alone

    for (int j = 0; j < maxUnison; ++j)
    {
        const float phase = startPhases != nullptr && j < unisonCount ? startPhases[j] : 0.0f;
        unisonPhase[(size_t) j] = std::isfinite (phase) ? wrapPhase (phase) : 0.0f;
    }

    subPhase = 0.0f;
    decimator.reset();
}

void HarmonicTableOsc::updateSteps (const StepInputs& inputs) noexcept
{
    // A held note gives the same pitches sub-block after sub-block: its steps stand, until
    // the reference tuning moves.
    const bool retuned = stepsFrom.tuning.changed();
    if (! retuned && stepsFrom.inputs.has_value() && stepsFrom.inputs->sameAs (inputs))
        return;
    stepsFrom.inputs = inputs;

    for (int j = 0; j < inputs.count; ++j)
    {
        unisonStep[(size_t) j] = pitchToFrequency (inputs.pitch + inputs.detuneOffset[(size_t) j]) * inputs.stepScale;
        syncScale[(size_t) j] = 1.0f / (8.0f * unisonStep[(size_t) j]);
    }

    // The sub is read once per output sample, oversampled or not.
    subStep = pitchToFrequency (inputs.pitch) * 0.5f * inputs.invSampleRate;
    stepsFrom.baseHertz = pitchToFrequency (inputs.basePitch);
}

void HarmonicTableOsc::updateBlock (int blockLength) noexcept
{
    const int n = std::max (blockLength, 1);
    syncStep = SyncStepTable::get();

    unison.spread = unitValue (unison.spread);
    unison.detuneAmount = std::isfinite (unison.detuneAmount) ? std::clamp (unison.detuneAmount, -1.0f, 1.0f) : 0.0f;
    unison.count = unisonCount;
    unison.update();

    // Every voice in the middle (one voice, or no spread): left and right carry the same
    // sums, so the left side's decimation serves both. The right side takes over the left's
    // history when the sides part, as if it had run all along.
    bool allCentred = true;
    for (int j = 0; j < unisonCount; ++j)
        allCentred = allCentred && unison.pan[(size_t) j] == 0.5f;
    if (centred && ! allCentred)
        decimator.copyLeftToRight();
    centred = allCentred;

    // With one voice the Detune knob fine-tunes by +-0.5 semitone.
    const float fine = unisonCount == 1 ? unitValue (detune) - 0.5f : 0.0f;
    const float p = (std::isfinite (pitch) ? pitch : 0.0f) + fine;
    const float q = (std::isfinite (basePitch) ? basePitch : 0.0f) + fine;

    const float stepScale = oversampling ? 0.5f * invSampleRate : invSampleRate;
    updateSteps ({ p, q, stepScale, invSampleRate, unisonCount, unison.detuneOffset });

    phaseOffset.setTarget (unitValue (phaseTarget), n);
    position = unitValue (positionTarget);

    const float baseHertz = stepsFrom.baseHertz;
    effectPitch = q;
    setFrequency (n, baseHertz);

    subLevel.setTarget (unitValue (subLevelTarget), n);

    if (subEnabled)
    {
        subOsc.effectPitch = q - 12.0f;
        subOsc.position = 0.0f;
        subOsc.setFrequency (n, baseHertz * 0.5f);
    }

    const float amount = unitValue (fxAmount);
    blockFxMode = isOscFxMode (fxMode) ? fxMode : -1;
    linkEffects (amount);

    // Covers half the distance in one sub-block.
    fxAmountRamp.setTarget (amount, 2 * n);
}

inline void HarmonicTableOsc::linkEffects (float amount) noexcept
{
    // The harmonic filter always acts before the oscillator's FX. The effects take the
    // amount at each rebuild: they may serve other voices' oscillators in between.
    clearEffects();
    if (subEnabled)
        subOsc.clearEffects();

    if (harmonicFilter != nullptr)
    {
        addEffect (harmonicFilter);
        if (subEnabled)
            subOsc.addEffect (harmonicFilter);
    }

    effectAmount = amount;
    subOsc.effectAmount = amount;
    if (blockFxMode >= 0)
    {
        if (auto* effect = getSpectralEffect ((OscFxMode) blockFxMode))
        {
            addEffect (effect);
            if (subEnabled)
                subOsc.addEffect (effect);
        }
    }
}

template <int mode>
HarmonicTableOsc::SampleFx HarmonicTableOsc::sampleFx (float o, float modIn) noexcept
{
    SampleFx fx;
    if constexpr (mode == (int) OscFxMode::fm)
        fx.shift = o * modIn;
    else if constexpr (mode == (int) OscFxMode::ringMod)
        fx.amplitude = (o * modIn + 1.0f) / (o + 1.0f);
    else if constexpr (mode == (int) OscFxMode::sync || mode == (int) OscFxMode::windowedSync)
        fx.multiplier = 1.0f + 15.0f * o;
    else if constexpr (mode == (int) OscFxMode::pwm)
        fx.width = kPowerCurve (o) * 7.0f + 1.0f;
    return fx;                                      // spectral modes work at the rebuild
}

template <int mode, typename Read>
inline float HarmonicTableOsc::readVoice (float& phase, int voice, float e, const SampleFx& fx, Read&& read) const noexcept
{
    constexpr bool syncs = mode == (int) OscFxMode::sync || mode == (int) OscFxMode::windowedSync;

    float u = e + phase;
    float amplitude = fx.amplitude;

    if constexpr (mode == (int) OscFxMode::fm)
        u += fx.shift;

    if constexpr (syncs)
    {
        // The band-limited step softens the wrap of the voice's own cycle: within four
        // samples of it on either side, reaching about 0 at the wrap.
        const float v = wrapPhaseUnpredictable (u + 0.5f);
        const float x = std::abs (2.0f * v - 1.0f) * syncScale[(size_t) voice];
        amplitude = x < 1.0f ? syncStep[(int) (x * (float) (SyncStepTable::size - 1))] : 1.0f;

        if constexpr (mode == (int) OscFxMode::windowedSync)
            amplitude = amplitude * (kSineTable (wrapPhaseUnpredictable (u + 0.75f)) + 1.0f) * 0.5f;

        u *= fx.multiplier;
    }

    // Only the squeeze and the sync need u within one cycle; the table reads phases up to 2
    // (e + a voice's phase) and wraps any other the same way.
    if constexpr (syncs)
        u = wrapPhaseUnpredictable (u);
    else if constexpr (mode == (int) OscFxMode::pwm)
        u = wrapPhase (u);

    float sample;
    if constexpr (mode == (int) OscFxMode::pwm)
    {
        // The wave is squeezed into the first 1/width of the cycle, silent after (and only
        // the reads there drive the clocks, so any voice's read may be the one that
        // rebuilds).
        const float squeezed = fx.width * u;
        sample = squeezed <= 1.0f ? read (squeezed) : 0.0f;
    }
    else if constexpr (mode == (int) OscFxMode::ringMod || syncs)
    {
        sample = read (u) * amplitude;
    }
    else
    {
        sample = read (u);                          // the amplitude is 1 in every other mode
    }

    phase = wrapPhase (phase + unisonStep[(size_t) voice]);
    return sample;
}

template <int mode, int passes>
void HarmonicTableOsc::sumVoices (float e, const SampleFx& fx, float* modOut, float* sumLeft, float* sumRight) noexcept
{
    // Voice outer, pass inner: voice 0 drives the clocks with both its reads before the
    // other voices read the same wave. The sums are locals of this call, not the caller's
    // arrays, so the compiler need not store them after every voice.
    static_assert (passes == 1 || passes == 2, "plain or twice oversampled");
    const float gain = unisonGain * 2.0f;
    float l0 = 0.0f, r0 = 0.0f, l1 = 0.0f, r1 = 0.0f;      // per pass, kept in registers

    auto addVoice = [&] (int j, auto&& read) {
        const float pan = unison.pan[(size_t) j];
        float phase = unisonPhase[(size_t) j];

        const float first = readVoice<mode> (phase, j, e, fx, read);
        if (j == 0)
            *modOut = first;
        const float g0 = gain * first;
        l0 += (1.0f - pan) * g0;
        r0 += pan * g0;

        if constexpr (passes == 2)
        {
            const float g1 = gain * readVoice<mode> (phase, j, e, fx, read);
            l1 += (1.0f - pan) * g1;
            r1 += pan * g1;
        }
        unisonPhase[(size_t) j] = phase;
    };

    if constexpr (mode == (int) OscFxMode::pwm)
    {
        // Any voice's read may drive the clocks here.
        for (int j = 0; j < unisonCount; ++j)
            addVoice (j, [this, j] (float u) { return readSample (u, j); });
    }
    else
    {
        addVoice (0, [this] (float u) { return readSample (u, 0); });

        // Voice 0 has read this sample already and rebuilt when due: the others read the
        // wave and fade it settled on.
        const float* wave = getTable();
        const float* previous = getPreviousTable();
        const float fade = getCrossfade();
        if (fade >= 1.0f)
        {
            for (int j = 1; j < unisonCount; ++j)
                addVoice (j, [wave] (float u) { return readTable (wave, u); });
        }
        else
        {
            for (int j = 1; j < unisonCount; ++j)
                addVoice (j, [wave, previous, fade] (float u) {
                    return readTable (previous, u) * (1.0f - fade) + readTable (wave, u) * fade;
                });
        }
    }

    sumLeft[0] = l0;
    sumRight[0] = r0;
    if constexpr (passes == 2)
    {
        sumLeft[1] = l1;
        sumRight[1] = r1;
    }
}

template <int mode>
void HarmonicTableOsc::sumVoices (float e, const SampleFx& fx, float* modOut, float* sumLeft, float* sumRight) noexcept
{
    if (oversampling)
        sumVoices<mode, 2> (e, fx, modOut, sumLeft, sumRight);
    else
        sumVoices<mode, 1> (e, fx, modOut, sumLeft, sumRight);
}

void HarmonicTableOsc::render (float* left, float* right, float* modOut, float modIn) noexcept
{
    *left = *right = 0.0f;
    const float e = phaseOffset.next();
    const float s = subLevel.next();
    const float o = fxAmountRamp.next();

    if (! power)
        return;

    modIn = finiteOrZero (modIn);

    const bool twice = oversampling;
    withSampleMode (blockFxMode, [&] (auto sampleMode) {
        constexpr int mode = decltype (sampleMode)::value;
        const SampleFx fx = sampleFx<mode> (o, modIn);
        if (twice)
            renderOne<mode, 2> (e, s, fx, modOut, *left, *right);
        else
            renderOne<mode, 1> (e, s, fx, modOut, *left, *right);
    });
}

template <int mode, int passes>
inline void HarmonicTableOsc::renderOne (float e, float s, const SampleFx& fx, float* modOut, float& left, float& right) noexcept
{
    float sumLeft[2] = { 0.0f, 0.0f };
    float sumRight[2] = { 0.0f, 0.0f };
    sumVoices<mode, passes> (e, fx, modOut, sumLeft, sumRight);
    finishSample<mode, passes> (s, sumLeft, sumRight, left, right);
}

//==============================================================================
/** The unison voices' phases, steps and pans while a block renders (a local of the block's
    render), in rows padded to whole groups of four: lanes past the count are read (at phase
    0, step 0, in the middle) but never stored back. */
struct HarmonicTableOsc::Lanes
{
    static constexpr int count = 12;

    alignas (16) std::array<float, count> phase;
    alignas (16) std::array<float, count> step;
    alignas (16) std::array<float, count> pan;
    alignas (16) std::array<float, count> oneMinusPan;

    void takeVoices (int voices, const float* phases, const float* steps, const float* pans) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const bool used = j < voices;
            phase[(size_t) j] = used ? phases[j] : 0.0f;
            step[(size_t) j] = used ? steps[j] : 0.0f;
            pan[(size_t) j] = used ? pans[j] : 0.5f;
            oneMinusPan[(size_t) j] = 1.0f - pan[(size_t) j];
        }
    }

    /** Four voices from voice j0 on, as the groups of the other voices read them. */
    struct Group
    {
        __m128 pan, unpan, step, phase;
    };
    Group group (int j0) const noexcept
    {
        return { _mm_loadu_ps (pan.data() + j0), _mm_loadu_ps (oneMinusPan.data() + j0),
                 _mm_loadu_ps (step.data() + j0), _mm_loadu_ps (phase.data() + j0) };
    }
    void storePhases (int j0, __m128 phases) noexcept { _mm_storeu_ps (phase.data() + j0, phases); }
};

template <int mode, int passes>
void HarmonicTableOsc::sumOtherVoices (Lanes& lanes, float e, const SampleFx& fx, float* sumLeft, float* sumRight) noexcept
{
    static_assert (mode == -1 || mode == (int) OscFxMode::fm || mode == (int) OscFxMode::ringMod,
                   "modes that read the wave as it stands");
    const float* wave = getTable();
    const float* previous = getFadeSource();
    const __m128 fade = _mm_set1_ps (getCrossfade());
    const __m128 gain = _mm_set1_ps (unisonGain * 2.0f);
    const float fxValue = mode == (int) OscFxMode::fm ? fx.shift : fx.amplitude;

    for (int j0 = 1; j0 < unisonCount; j0 += 4)
    {
        const int laneCount = std::min (4, unisonCount - j0);
        const Lanes::Group group = lanes.group (j0);
        const __m128 pan = group.pan, unpan = group.unpan, step = group.step;
        __m128 phase = group.phase;

        for (int p = 0; p < passes; ++p)
        {
            const __m128 g = _mm_mul_ps (gain, readVoiceGroup<mode> (wave, previous, fade, e, fxValue, phase));
            alignas (16) float lefts[4], rights[4];
            _mm_store_ps (lefts, _mm_mul_ps (unpan, g));
            _mm_store_ps (rights, _mm_mul_ps (pan, g));
            phase = advanceLanes (phase, step);

            // Added in voice order, as one voice after another.
            float l = sumLeft[p], r = sumRight[p];
            for (int lane = 0; lane < laneCount; ++lane)
            {
                l += lefts[lane];
                r += rights[lane];
            }
            sumLeft[p] = l;
            sumRight[p] = r;
        }
        lanes.storePhases (j0, phase);
    }
}

template <int mode, int passes>
void HarmonicTableOsc::renderRun (float* left, float* right, float* modOut, const float* modIn, int count) noexcept
{
    constexpr bool laned = mode == -1 || mode == (int) OscFxMode::fm || mode == (int) OscFxMode::ringMod;

    if constexpr (! laned)
    {
        for (int i = 0; i < count; ++i)
        {
            const float e = phaseOffset.next();
            const float s = subLevel.next();
            const float o = fxAmountRamp.next();
            renderOne<mode, passes> (e, s, sampleFx<mode> (o, modulationAt (modIn, i)), modOut + i, left[i], right[i]);
        }
        return;
    }
    else
    {
        Lanes lanes;
        lanes.takeVoices (unisonCount, unisonPhase.data(), unisonStep.data(), unison.pan.data());

        for (int i = 0; i < count;)
        {
            // Samples in which voice 0 leaves the wave as it is run part by part; the one
            // whose read rebuilds it runs on its own, voice by voice.
            const int run = std::min (readsBeforeRebuild (passes * (count - i)) / passes, count - i);
            if (run > 0)
            {
                renderLanedRun<mode, passes> (lanes, left + i, right + i, modOut + i, modIn != nullptr ? modIn + i : nullptr, run);
                i += run;
                continue;
            }

            const float e = phaseOffset.next();
            const float s = subLevel.next();
            const float o = fxAmountRamp.next();
            renderLanedSample<mode, passes> (lanes, e, s, sampleFx<mode> (o, modulationAt (modIn, i)), modOut + i, left[i], right[i]);
            ++i;
        }

        for (int j = 0; j < unisonCount; ++j)
            unisonPhase[(size_t) j] = lanes.phase[(size_t) j];
    }
}

template <int mode, int passes>
inline float HarmonicTableOsc::readFirstVoice (Lanes& lanes, float e, const SampleFx& fx, float* sumLeft, float* sumRight) noexcept
{
    // Voice 0 first: it drives the clocks, as in sumVoices.
    const float gain = unisonGain * 2.0f;
    const float pan = unison.pan[0];
    float phase = lanes.phase[0];
    auto read = [this] (float u) { return readSample (u, 0); };
    const float first = readVoice<mode> (phase, 0, e, fx, read);
    const float g0 = gain * first;
    sumLeft[0] += (1.0f - pan) * g0;
    sumRight[0] += pan * g0;
    if constexpr (passes == 2)
    {
        const float g1 = gain * readVoice<mode> (phase, 0, e, fx, read);
        sumLeft[1] += (1.0f - pan) * g1;
        sumRight[1] += pan * g1;
    }
    lanes.phase[0] = phase;
    return first;
}

template <int mode, int passes>
inline void HarmonicTableOsc::finishSample (float s, const float* sumLeft, const float* sumRight, float& left, float& right) noexcept
{
    float l, r;
    if constexpr (passes == 2)
    {
        decimator.process (sumLeft[0], sumLeft[1], sumRight[0], sumRight[1], l, r);
        if (centred)
            r = l;
    }
    else
    {
        l = sumLeft[0];
        r = sumRight[0];
    }

    if (subEnabled)
    {
        const float t = subOsc.readSample (subPhase, 0) * s;
        l += t;
        r += t;
    }
    subPhase = wrapPhase (subPhase + subStep);
    left = l;
    right = r;
}

template <int mode, int passes>
void HarmonicTableOsc::renderLanedSample (Lanes& lanes, float e, float s, const SampleFx& fx, float* modOut, float& left, float& right) noexcept
{
    float sumLeft[2] = { 0.0f, 0.0f };
    float sumRight[2] = { 0.0f, 0.0f };
    *modOut = readFirstVoice<mode, passes> (lanes, e, fx, sumLeft, sumRight);
    sumOtherVoices<mode, passes> (lanes, e, fx, sumLeft, sumRight);
    finishSample<mode, passes> (s, sumLeft, sumRight, left, right);
}

/** A run of up to a sub-block of output samples (twice as many reads when oversampled) on its way through the
    laned render: what each sample and each of voice 0's reads needs, and the sums of the
    voices' shares, read by read. Rows of reads are padded to whole groups of four. */
struct HarmonicTableOsc::LanedRun
{
    static constexpr int maxSamples = kSubBlockSize;
    static constexpr int maxReads = 2 * maxSamples;

    int samples = 0;
    int reads = 0;                                  // samples x passes

    alignas (16) float offset[maxSamples];          // the phase offset
    alignas (16) float subLevel[maxSamples];
    alignas (16) float fx[maxSamples];              // FM's shift or ring modulation's amplitude
    alignas (16) float otherFade[maxSamples];       // the fade voice 0 leaves: the others read with it

    alignas (16) float phase[maxReads];             // voice 0's phase, offset
    alignas (16) float fade[maxReads];              // the fade voice 0 reads with
    alignas (16) float readFx[maxReads];
    alignas (16) float first[maxReads];             // voice 0's samples
    alignas (16) float left[maxReads], right[maxReads];
};

template <int mode>
[[gnu::always_inline]] inline void HarmonicTableOsc::takeRunRamps (LanedRun& run, const float* modIn) noexcept
{
    const int n = run.samples;
    phaseOffset.fill (run.offset, n);
    subLevel.fill (run.subLevel, n);
    alignas (16) float amounts[LanedRun::maxSamples];
    fxAmountRamp.fill (amounts, n);

    if constexpr (mode == (int) OscFxMode::fm || mode == (int) OscFxMode::ringMod)
    {
        for (int i = 0; i < n; ++i)
        {
            const SampleFx fx = sampleFx<mode> (amounts[i], modulationAt (modIn, i));
            run.fx[i] = mode == (int) OscFxMode::fm ? fx.shift : fx.amplitude;
        }
    }
}

template <int mode, int passes>
void HarmonicTableOsc::readFirstVoiceRun (Lanes& lanes, LanedRun& run, float* modOut, bool moveSubPhase) noexcept
{
    // The clocks and the phase move read by read, each from the one before; the reads
    // themselves then go four at a time. A sub that only moves its phase on (one step per
    // sample) takes its steps in the same loop, so that the two chains of additions overlap.
    float phase = lanes.phase[0];
    const float step = lanes.step[0];
    float sub = subPhase;
    for (int i = 0; i < run.samples; ++i)
    {
        if (moveSubPhase)
            sub = wrapPhase (sub + subStep);
        for (int p = 0; p < passes; ++p)
        {
            const int r = passes * i + p;
            float u = run.offset[i] + phase;
            if constexpr (mode == (int) OscFxMode::fm)
                u += run.fx[i];
            run.phase[r] = u;
            run.fade[r] = advanceClocksForRead();
            if constexpr (mode == (int) OscFxMode::ringMod)
                run.readFx[r] = run.fx[i];
            phase = wrapPhase (phase + step);
        }
        run.otherFade[i] = getCrossfade();
    }
    lanes.phase[0] = phase;
    subPhase = sub;
    for (int r = run.reads; r % 4 != 0; ++r)
    {
        run.phase[r] = 0.0f;
        run.fade[r] = 1.0f;
        run.readFx[r] = 1.0f;
    }

    const float* wave = getTable();
    const float* previous = getFadeSource();
    const __m128 gain = _mm_set1_ps (unisonGain * 2.0f);
    const __m128 pan = _mm_set1_ps (unison.pan[0]);
    const __m128 unpan = _mm_set1_ps (1.0f - unison.pan[0]);
    for (int r = 0; r < run.reads; r += 4)
    {
        __m128 sample = readWaveLanes (wave, previous, _mm_load_ps (run.fade + r), _mm_load_ps (run.phase + r));
        if constexpr (mode == (int) OscFxMode::ringMod)
            sample = _mm_mul_ps (sample, _mm_load_ps (run.readFx + r));
        _mm_store_ps (run.first + r, sample);

        // Each sum starts at 0 and takes voice 0's share first, as sumVoices adds it.
        const __m128 g = _mm_mul_ps (gain, sample);
        _mm_store_ps (run.left + r, _mm_add_ps (_mm_setzero_ps(), _mm_mul_ps (unpan, g)));
        _mm_store_ps (run.right + r, _mm_add_ps (_mm_setzero_ps(), _mm_mul_ps (pan, g)));
    }

    for (int i = 0; i < run.samples; ++i)
        modOut[i] = run.first[passes * i];
}

template <int mode, int passes>
void HarmonicTableOsc::addOtherVoicesRun (Lanes& lanes, LanedRun& run) noexcept
{
    // Each group of four voices reads the whole run; four reads' shares at a time are turned
    // from rows of voices into rows of reads, so that each voice adds onto four sums at once,
    // in voice order.
    const float* wave = getTable();
    const float* previous = getFadeSource();
    const __m128 gain = _mm_set1_ps (unisonGain * 2.0f);

    for (int j0 = 1; j0 < unisonCount; j0 += 4)
    {
        const int laneCount = std::min (4, unisonCount - j0);
        const Lanes::Group group = lanes.group (j0);
        const __m128 pan = group.pan, unpan = group.unpan, step = group.step;
        __m128 phase = group.phase;

        auto readShares = [&] (int r, __m128& left, __m128& right) {
            const int i = r / passes;
            const __m128 fade = _mm_set1_ps (run.otherFade[i]);
            const float fxValue = mode == -1 ? 0.0f : run.fx[i];
            const __m128 g = _mm_mul_ps (gain, readVoiceGroup<mode> (wave, previous, fade, run.offset[i], fxValue, phase));
            left = _mm_mul_ps (unpan, g);
            right = _mm_mul_ps (pan, g);
            phase = advanceLanes (phase, step);
        };

        auto addShares = [&] (int r0, __m128 (&lefts)[4], __m128 (&rights)[4]) {
            _MM_TRANSPOSE4_PS (lefts[0], lefts[1], lefts[2], lefts[3]);
            _MM_TRANSPOSE4_PS (rights[0], rights[1], rights[2], rights[3]);
            __m128 l = _mm_load_ps (run.left + r0), r = _mm_load_ps (run.right + r0);
            for (int v = 0; v < laneCount; ++v)
            {
                l = _mm_add_ps (l, lefts[v]);
                r = _mm_add_ps (r, rights[v]);
            }
            _mm_store_ps (run.left + r0, l);
            _mm_store_ps (run.right + r0, r);
        };

        int r0 = 0;
        for (; r0 + 4 <= run.reads; r0 += 4)
        {
            __m128 lefts[4], rights[4];         // a row per read, a lane per voice
            for (int k = 0; k < 4; ++k)
                readShares (r0 + k, lefts[k], rights[k]);
            addShares (r0, lefts, rights);
        }
        if (r0 < run.reads)
        {
            __m128 lefts[4], rights[4];
            for (int k = 0; k < 4; ++k)
            {
                lefts[k] = rights[k] = _mm_setzero_ps();
                if (r0 + k < run.reads)
                    readShares (r0 + k, lefts[k], rights[k]);
            }
            addShares (r0, lefts, rights);
        }
        lanes.storePhases (j0, phase);
    }
}

template <int mode, int passes>
void HarmonicTableOsc::renderLanedRun (Lanes& lanes, float* left, float* right, float* modOut, const float* modIn, int count) noexcept
{
    // Within the run the wave stays: voice 0 reads every sample first (noting the fade it
    // leaves), then each group of four voices reads the whole run onto the sums, and the
    // sums are finished sample by sample.
    static_assert (maxUnison <= 1 + 2 * 4, "two groups of four after voice 0");
    LanedRun run;
    for (int start = 0; start < count; start += LanedRun::maxSamples)
    {
        run.samples = std::min (LanedRun::maxSamples, count - start);
        run.reads = passes * run.samples;

        // Nothing to decimate and no sub to add: the sums are the output, and the sub's phase
        // only moves on (with voice 0's reads).
        const bool sumsAreOutput = passes == 1 && ! subEnabled;
        takeRunRamps<mode> (run, modIn != nullptr ? modIn + start : nullptr);
        readFirstVoiceRun<mode, passes> (lanes, run, modOut + start, sumsAreOutput);
        addOtherVoicesRun<mode, passes> (lanes, run);

        if (sumsAreOutput)
        {
            std::copy (run.left, run.left + run.samples, left + start);
            std::copy (run.right, run.right + run.samples, right + start);
            continue;
        }
        for (int i = 0; i < run.samples; ++i)
        {
            const float l[2] = { run.left[passes * i], passes == 2 ? run.left[passes * i + 1] : 0.0f };
            const float r[2] = { run.right[passes * i], passes == 2 ? run.right[passes * i + 1] : 0.0f };
            finishSample<mode, passes> (run.subLevel[i], l, r, left[start + i], right[start + i]);
        }
    }
}

template <int mode>
void HarmonicTableOsc::renderRun (float* left, float* right, float* modOut, const float* modIn, int count) noexcept
{
    if (oversampling)
        renderRun<mode, 2> (left, right, modOut, modIn, count);
    else
        renderRun<mode, 1> (left, right, modOut, modIn, count);
}

void HarmonicTableOsc::renderBlock (float* left, float* right, float* modOut, const float* modIn, int count) noexcept
{
    if (! power)
    {
        phaseOffset.skip (count);
        subLevel.skip (count);
        fxAmountRamp.skip (count);
        std::fill (left, left + count, 0.0f);
        std::fill (right, right + count, 0.0f);
        std::fill (modOut, modOut + count, 0.0f);
        return;
    }

    withSampleMode (blockFxMode, [&] (auto sampleMode) {
        renderRun<decltype (sampleMode)::value> (left, right, modOut, modIn, count);
    });
}

} // namespace zarvo
