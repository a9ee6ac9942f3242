#include "engine/HarmonicTableOsc.h"

#include "dsp/NonFinite.h"
#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "dsp/SyncStepTable.h"
#include "engine/CSENull.h"
#include "engine/SpectralEffects.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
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

std::unique_ptr<ISpectralEffect> makeSpectralEffect (OscFxMode mode)
{
    switch (mode)
    {
        case OscFxMode::phaser:       return std::make_unique<CSEPhasor>();
        case OscFxMode::screamer:     return std::make_unique<CSEScream>();
        case OscFxMode::wah:          return std::make_unique<CSEWah>();
        case OscFxMode::notch:        return std::make_unique<CSENotch>();
        case OscFxMode::shift:        return std::make_unique<CSEShift>();
        case OscFxMode::comb:         return std::make_unique<CSEComb>();
        case OscFxMode::octaves:      return std::make_unique<CSEHoover>();
        case OscFxMode::primes:       return std::make_unique<CSEPrimes>();
        case OscFxMode::fm:           return std::make_unique<CSENull>();
        case OscFxMode::ringMod:
        case OscFxMode::sync:
        case OscFxMode::windowedSync:
        case OscFxMode::pwm:          return nullptr;
    }
    return nullptr;
}
} // namespace

HarmonicTableOsc::HarmonicTableOsc()
{
    for (int mode = 0; mode < kNumOscFxModes; ++mode)
        spectralEffects[(size_t) mode] = makeSpectralEffect ((OscFxMode) mode);

    // Touched here so that no table is first read on the audio thread.
    syncStep = SyncStepTable::get();
}

HarmonicTableOsc::~HarmonicTableOsc() = default;

float HarmonicTableOsc::unisonGainFor (int count) noexcept
{
    const int voices = std::clamp (count, 1, maxUnison);
    return std::pow (10.0f, -0.4f * kLogCurve ((float) (voices - 1) / 7.0f));
}

void HarmonicTableOsc::start (float hostRate, int unisonVoices, const float* startPhases) noexcept
{
    if (hostRate > 0.0f && std::isfinite (hostRate))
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
    for (int j = 0; j < unisonCount; ++j)
    {
        unisonStep[(size_t) j] = pitchToFrequency (p + unison.detuneOffset[(size_t) j]) * stepScale;
        syncScale[(size_t) j] = 1.0f / (8.0f * unisonStep[(size_t) j]);
    }

    // The sub is read once per output sample, oversampled or not.
    subStep = pitchToFrequency (p) * 0.5f * invSampleRate;

    phaseOffset.setTarget (unitValue (phaseTarget), n);
    position = unitValue (positionTarget);

    const float baseHertz = pitchToFrequency (q);
    effectPitch = q;
    setFrequency (n, baseHertz);

    subLevel.setTarget (unitValue (subLevelTarget), n);

    if (subEnabled)
    {
        subOsc.effectPitch = q - 12.0f;
        subOsc.position = 0.0f;
        subOsc.setFrequency (n, baseHertz * 0.5f);
    }

    // The harmonic filter always acts before the oscillator's FX.
    const float amount = unitValue (fxAmount);
    blockFxMode = isOscFxMode (fxMode) ? fxMode : -1;

    clearEffects();
    if (subEnabled)
        subOsc.clearEffects();

    if (harmonicFilter != nullptr)
    {
        addEffect (harmonicFilter);
        if (subEnabled)
            subOsc.addEffect (harmonicFilter);
    }

    if (blockFxMode >= 0)
    {
        if (auto* effect = spectralEffects[(size_t) blockFxMode].get())
        {
            effect->amount = amount;
            addEffect (effect);
            if (subEnabled)
                subOsc.addEffect (effect);
        }
    }

    // Covers half the distance in one sub-block.
    fxAmountRamp.setTarget (amount, 2 * n);
}

HarmonicTableOsc::SampleFx HarmonicTableOsc::sampleFx (float o, float modIn) const noexcept
{
    SampleFx fx;
    switch ((OscFxMode) blockFxMode)
    {
        case OscFxMode::fm:           fx.shift = o * modIn; break;
        case OscFxMode::ringMod:      fx.amplitude = (o * modIn + 1.0f) / (o + 1.0f); break;
        case OscFxMode::sync:
        case OscFxMode::windowedSync: fx.multiplier = 1.0f + 15.0f * o; break;
        case OscFxMode::pwm:          fx.width = kPowerCurve (o) * 7.0f + 1.0f; break;
        case OscFxMode::phaser:
        case OscFxMode::screamer:
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::shift:
        case OscFxMode::comb:
        case OscFxMode::octaves:
        case OscFxMode::primes:
        default:                      break;      // spectral modes work at the rebuild
    }
    return fx;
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

    if (! std::isfinite (modIn))
        modIn = 0.0f;

    const SampleFx fx = sampleFx (o, modIn);
    float sumLeft[2] = { 0.0f, 0.0f };
    float sumRight[2] = { 0.0f, 0.0f };

    switch ((OscFxMode) blockFxMode)
    {
        case OscFxMode::fm:           sumVoices<(int) OscFxMode::fm> (e, fx, modOut, sumLeft, sumRight); break;
        case OscFxMode::ringMod:      sumVoices<(int) OscFxMode::ringMod> (e, fx, modOut, sumLeft, sumRight); break;
        case OscFxMode::sync:         sumVoices<(int) OscFxMode::sync> (e, fx, modOut, sumLeft, sumRight); break;
        case OscFxMode::windowedSync: sumVoices<(int) OscFxMode::windowedSync> (e, fx, modOut, sumLeft, sumRight); break;
        case OscFxMode::pwm:          sumVoices<(int) OscFxMode::pwm> (e, fx, modOut, sumLeft, sumRight); break;
        case OscFxMode::phaser:
        case OscFxMode::screamer:
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::shift:
        case OscFxMode::comb:
        case OscFxMode::octaves:
        case OscFxMode::primes:
        default:                      sumVoices<-1> (e, fx, modOut, sumLeft, sumRight); break;
    }

    float l, r;
    if (oversampling)
    {
        decimator.process (sumLeft[0], sumLeft[1], sumRight[0], sumRight[1], l, r);
        if (centred)
            r = l;                                  // both sides equal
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

    *left = l;
    *right = r;
}

} // namespace zarvo
