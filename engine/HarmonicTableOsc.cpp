#include "engine/HarmonicTableOsc.h"

#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "dsp/SyncStepTable.h"
#include "engine/CSENull.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
/** Limited to 0..1; not-a-number counts as 0. */
float unitValue (float x) noexcept
{
    return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
}

/** Phases in cycles brought into 0..1 (1 itself stays). */
float wrapPhase (float u) noexcept
{
    if (u < 0.0f || u > 1.0f)
        u -= std::floor (u);
    return u;
}

std::unique_ptr<ISpectralEffect> makeSpectralEffect (OscFxMode mode)
{
    switch (mode)
    {
        case OscFxMode::phaser:
        case OscFxMode::screamer:
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::shift:
        case OscFxMode::comb:
        case OscFxMode::octaves:
        case OscFxMode::primes:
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

    for (int j = 0; j < maxUnison; ++j)
    {
        const float phase = startPhases != nullptr && j < unisonCount ? startPhases[j] : 0.0f;
        unisonPhase[(size_t) j] = std::isfinite (phase) ? wrapPhase (phase) : 0.0f;
    }

    subPhase = 0.0f;
    leftDecimator.reset();
    rightDecimator.reset();
}

void HarmonicTableOsc::updateBlock (int blockLength) noexcept
{
    const int n = std::max (blockLength, 1);
    syncStep = SyncStepTable::get();

    unison.spread = unitValue (unison.spread);
    unison.detuneAmount = std::isfinite (unison.detuneAmount) ? std::clamp (unison.detuneAmount, -1.0f, 1.0f) : 0.0f;
    unison.count = unisonCount;
    unison.update();

    // With one voice the Detune knob fine-tunes by +-0.5 semitone.
    const float fine = unisonCount == 1 ? unitValue (detune) - 0.5f : 0.0f;
    const float p = (std::isfinite (pitch) ? pitch : 0.0f) + fine;
    const float q = (std::isfinite (basePitch) ? basePitch : 0.0f) + fine;

    const float stepScale = oversampling ? 0.5f * invSampleRate : invSampleRate;
    for (int j = 0; j < unisonCount; ++j)
        unisonStep[(size_t) j] = pitchToFrequency (p + unison.detuneOffset[(size_t) j]) * stepScale;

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

    unisonGain = unisonGainFor (unisonCount);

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

float HarmonicTableOsc::readVoice (int voice, float e, float o, float modIn) noexcept
{
    const float step = unisonStep[(size_t) voice];
    float u = e + unisonPhase[(size_t) voice];
    float amplitude = 1.0f;
    float width = 1.0f;

    // The band-limited step softens the wrap of the voice's own cycle: within four samples
    // of it on either side, reaching about 0 at the wrap.
    auto syncWindow = [&]() noexcept {
        float v = u + 0.5f;
        v -= std::floor (v);
        const float x = std::abs (2.0f * v - 1.0f) / (8.0f * step);
        return x < 1.0f ? syncStep[(int) (x * 108000.0f)] : 1.0f;
    };

    switch ((OscFxMode) blockFxMode)
    {
        case OscFxMode::fm:
            u += o * modIn;
            break;
        case OscFxMode::ringMod:
            amplitude = (o * modIn + 1.0f) / (o + 1.0f);
            break;
        case OscFxMode::sync:
            amplitude = syncWindow();
            u *= 1.0f + 15.0f * o;
            break;
        case OscFxMode::windowedSync:
            amplitude = syncWindow() * (kSineTable (wrapPhase (u + 0.75f)) + 1.0f) * 0.5f;
            u *= 1.0f + 15.0f * o;
            break;
        case OscFxMode::pwm:
            width = kPowerCurve (o) * 7.0f + 1.0f;
            break;
        case OscFxMode::phaser:
        case OscFxMode::screamer:
        case OscFxMode::wah:
        case OscFxMode::notch:
        case OscFxMode::shift:
        case OscFxMode::comb:
        case OscFxMode::octaves:
        case OscFxMode::primes:
        default:
            break;                  // spectral modes work at the rebuild; -1 is no FX
    }

    u = wrapPhase (u);

    // Pulse width: the wave is squeezed into the first 1/width of the cycle, silent after.
    const float sample = width * u <= 1.0f ? readSample (width * u, voice) * amplitude : 0.0f;

    unisonPhase[(size_t) voice] = wrapPhase (unisonPhase[(size_t) voice] + step);
    return sample;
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

    const int passes = oversampling ? 2 : 1;
    float sumLeft[2] = { 0.0f, 0.0f };
    float sumRight[2] = { 0.0f, 0.0f };

    for (int j = 0; j < unisonCount; ++j)
    {
        const float pan = unison.pan[(size_t) j];
        for (int pass = 0; pass < passes; ++pass)
        {
            const float sample = readVoice (j, e, o, modIn);
            if (j == 0 && pass == 0)
                *modOut = sample;

            const float g = unisonGain * 2.0f * sample;
            sumLeft[pass] += (1.0f - pan) * g;
            sumRight[pass] += pan * g;
        }
    }

    float l, r;
    if (oversampling)
    {
        l = leftDecimator.process (sumLeft[0], sumLeft[1]);
        r = rightDecimator.process (sumRight[0], sumRight[1]);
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
