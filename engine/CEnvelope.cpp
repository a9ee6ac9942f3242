/*
 * Each voice's envelope as a state machine over a stage value. setTimes turns knob values into
 * ramp targets: per-sample increments for attack and hold, and per-sample decay coefficients for
 * decay and release. process and processBlock advance the ramps and feed their values to step,
 * which moves the stages forward. processBlock uses faster loops once every ramp has settled, and
 * processMoving is used while any ramp still moves; both keep the same state, stage, output and
 * releaseStart, so the paths can alternate between blocks. timeScale is built into the targets, so
 * setKeyScale must come before setTimes.
 */
#include "engine/CEnvelope.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/LookupTables.h"
#include "dsp/SubBlockSize.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// A stage value below this ends a decay or a release.
constexpr float stageFloor = 0.000001f;
}

void CEnvelope::setSampleRate (float rate) noexcept
{
    if (isUsableSampleRate (rate))
        sampleRate = rate;
}

void CEnvelope::setKeyScale (float key, float keyScale) noexcept
{
    const float keyFactor = std::exp2 ((1.0f - key / 63.0f) * 4.0f * keyScale);
    // timeScale is seconds per sample divided by the key factor. For example, at 48000 Hz and key
    // 63 it is 1/48000, so a rate of s/T moves the stage by 1 in T seconds.
    timeScale = 1.0f / (keyFactor * sampleRate);
}

void CEnvelope::setTimes (float attackTime, float holdTime, float decayTime, float sustainLevel,
                          float releaseTime, float velocity, float velocityScale, int numSamples,
                          bool smoothAttack) noexcept
{
    // A switched-off envelope keeps its old targets and its ramps stay where they are.
    if (! on)
        return;

    // Knobs seldom move: ramps that have arrived at the targets of the same settings would
    // be aimed at them again with no step, so they are left as they are.
    const TimesInput input { { attackTime, holdTime, decayTime, sustainLevel, releaseTime, velocity, velocityScale,
                               timeScale, sampleRate },
                             numSamples, smoothAttack };
    // An identical input is skipped only once every ramp has arrived. While a ramp still moves,
    // the targets are aimed again over this sub-block.
    const bool arrived = attackRate.isSettled() && holdRate.isSettled() && decayRate.isSettled()
                         && sustainLevelRamp.isSettled() && releaseRate.isSettled() && velocityLevel.isSettled();
    if (arrived && lastTimes.has_value() && lastTimes->sameAs (input))
        return;
    lastTimes = input;

    // With attackTime 0 at key 63 and 48000 Hz, smoothAttack gives an attack step of 1, so the
    // attack lasts one sample. Without it the step is 1/12, so the attack lasts 12 samples.
    const float shortestAttack = smoothAttack ? 1.0f / sampleRate : 0.00025f;
    const float s = timeScale;

    // Attack seconds grow with the cube of the knob: 1 gives 10 s plus the floor before key
    // scaling.
    attackRate.setTarget (s / (10.0f * attackTime * attackTime * attackTime + shortestAttack), numSamples);
    holdRate.setTarget (s / (0.25f * holdTime * holdTime + 0.0005f), numSamples);
    // The decay and release coefficients take this fraction of the remaining stage each sample, so
    // the value is a time constant in seconds. The fall from 1 to stageFloor takes about 13.8 of
    // them.
    decayRate.setTarget (s / (2.0f * decayTime * decayTime + 0.003f), numSamples);
    sustainLevelRamp.setTarget (sustainLevel, numSamples);
    releaseRate.setTarget (s / (releaseTime * releaseTime + 0.001f), numSamples);
    // The peak level: with velocity 0.5, a velocityScale of 1 gives 0.5 and a velocityScale of 0
    // gives 1.
    velocityLevel.setTarget ((velocity - 1.0f) * velocityScale + 1.0f, numSamples);
}

float CEnvelope::process (bool gate) noexcept
{
    if (! on || state == off)
        return 0.0f;

    // All six ramps advance every sample, whatever the stage, so this path and processMoving's
    // fills stay sample-aligned.
    const float attackStep = attackRate.next();
    const float holdStep = holdRate.next();
    const float decayCoefficient = decayRate.next();
    const float releaseCoefficient = releaseRate.next();
    const float v = velocityLevel.next();
    const float sustainValue = sustainLevelRamp.next();
    return step (gate, { attackStep, holdStep, decayCoefficient, releaseCoefficient, v, sustainValue });
}

float CEnvelope::step (bool gate, const Settings& settings) noexcept
{
    if (! gate && state != release)
    {
        // The release scales the last output, so a release during attack or decay starts where the
        // level is, with no jump.
        releaseStart = output;
        state = release;
        stage = 1.0f;
    }

    const float v = settings.velocityLevel;
    float out = 0.0f;
    switch (state)
    {
        case attack:
            // The output is taken before the stage moves, so the first sample after reset is 0.
            out = stage * v;
            if (curved)
                out *= kLogCurve (stage);
            stage += settings.attackStep;
            if (stage > 1.0f)
            {
                state = hold;
                stage = 0.0f;
            }
            break;

        case hold:
            stage += settings.holdStep;
            if (stage > 1.0f)
            {
                state = decay;
                // Decay starts at stage 1, where out equals v, and falls toward the sustain level.
                stage = 1.0f;
            }
            out = v;
            break;

        case decay:
        {
            stage -= stage * settings.decayCoefficient;
            const float sustainOut = v * settings.sustainLevel;
            out = (v - sustainOut) * stage + sustainOut;
            // Below the floor the decay has reached the sustain level. The small step that is left
            // shows when the output snaps to the sustain level.
            if (stage < stageFloor)
                state = sustain;
            break;
        }

        case sustain:
            out = v * settings.sustainLevel;
            break;

        case release:
            stage -= stage * settings.releaseCoefficient;
            out = stage * releaseStart;
            if (stage < stageFloor)
                state = off;
            break;

        case off:
            break;
    }

    output = out;
    return out;
}

void CEnvelope::processBlock (bool gate, float* out, int count) noexcept
{
    if (count <= 0)
        return;

    if (! on || state == off)
    {
        for (int i = 0; i < count; ++i)
            out[i] = 0.0f;
        return;
    }

    const bool settled = attackRate.isSettled() && holdRate.isSettled() && decayRate.isSettled()
                         && releaseRate.isSettled() && velocityLevel.isSettled() && sustainLevelRamp.isSettled();
    if (! settled)
    {
        processMoving (gate, out, count);
        return;
    }

    // Settled settings: after one full step the ramps give the same values every sample, so
    // the rest of the block runs on those values alone.
    out[0] = process (gate);
    // A held sustain with settled settings cannot change within the block.
    if (gate && state == sustain)
    {
        for (int i = 1; i < count; ++i)
            out[i] = out[0];
        return;
    }

    // Settled ramps return their value unchanged, so these equal what next() would give.
    const Settings settings { attackRate.value, holdRate.value, decayRate.value, releaseRate.value,
                              velocityLevel.value, sustainLevelRamp.value };
    for (int i = 1; i < count;)
    {
        // The long stages run in loops of their own, with the same arithmetic as step.
        if (gate && state == decay)
            i = runDecay (settings, out, i, count);
        else if (gate && state == sustain)
            for (const float level = settings.velocityLevel * settings.sustainLevel; i < count; ++i)
                out[i] = output = level;
        else if (! gate && state == release)
            i = runRelease (settings, out, i, count);
        else
        {
            // Attack, hold and the sample where the gate drops go one step at a time. The loop
            // then checks the state again, so a release begun here continues in runRelease.
            out[i] = state == off ? 0.0f : step (gate, settings);
            ++i;
        }
    }
}

void CEnvelope::processMoving (bool gate, float* out, int count) noexcept
{
    // The ramps' values first, each ramp in one pass (a settled one repeats its value), then
    // the stages over them: the same values, sample by sample, as process gives.
    for (int start = 0; start < count; start += kSubBlockSize)
    {
        // The last sub-block may be shorter than kSubBlockSize.
        const int n = std::min (kSubBlockSize, count - start);
        float attackSteps[kSubBlockSize], holdSteps[kSubBlockSize], decayCoefficients[kSubBlockSize],
              releaseCoefficients[kSubBlockSize], velocityLevels[kSubBlockSize], sustainLevels[kSubBlockSize];
        attackRate.fill (attackSteps, n);
        holdRate.fill (holdSteps, n);
        decayRate.fill (decayCoefficients, n);
        releaseRate.fill (releaseCoefficients, n);
        velocityLevel.fill (velocityLevels, n);
        sustainLevelRamp.fill (sustainLevels, n);
        for (int i = 0; i < n; ++i)
        {
            out[start + i] = step (gate, { attackSteps[i], holdSteps[i], decayCoefficients[i], releaseCoefficients[i],
                                           velocityLevels[i], sustainLevels[i] });
            if (state == off)
            {
                // An envelope that ended stops its ramps too: they stand where this sample's
                // steps left them, and the rest is silence.
                attackRate.value = attackSteps[i];
                holdRate.value = holdSteps[i];
                decayRate.value = decayCoefficients[i];
                releaseRate.value = releaseCoefficients[i];
                velocityLevel.value = velocityLevels[i];
                sustainLevelRamp.value = sustainLevels[i];
                // The remaining samples, including later sub-blocks, are zero.
                std::fill (out + start + i + 1, out + count, 0.0f);
                return;
            }
        }
    }
}

int CEnvelope::runDecay (const Settings& settings, float* out, int i, int count) noexcept
{
    const float v = settings.velocityLevel;
    const float sustainOut = v * settings.sustainLevel;
    const float swing = v - sustainOut;
    const float coefficient = settings.decayCoefficient;
    // The stage is kept in a local variable for the loop and written back afterwards.
    float s = stage;
    while (i < count)
    {
        s -= s * coefficient;
        out[i++] = swing * s + sustainOut;
        if (s < stageFloor)
        {
            state = sustain;
            break;
        }
    }
    stage = s;
    // The caller always passes i < count, so at least one sample was written and out[i - 1] is
    // this call's last sample.
    output = out[i - 1];
    return i;
}

int CEnvelope::runRelease (const Settings& settings, float* out, int i, int count) noexcept
{
    const float coefficient = settings.releaseCoefficient;
    float s = stage;
    while (i < count)
    {
        s -= s * coefficient;
        out[i++] = s * releaseStart;
        if (s < stageFloor)
        {
            state = off;
            break;
        }
    }
    stage = s;
    output = out[i - 1];
    return i;
}

void CEnvelope::reset() noexcept
{
    state = attack;
    stage = 0.0f;
    output = 0.0f;
    // Marking a ramp as first makes its next setTarget jump straight to the target instead of
    // ramping from a stale value.
    for (LinearRamp* ramp : { &attackRate, &holdRate, &decayRate, &sustainLevelRamp, &releaseRate, &velocityLevel })
        ramp->first = true;
    // Clearing the record means the next setTimes always sets targets.
    lastTimes.reset();
}

void CEnvelope::copyState (const CEnvelope& other) noexcept
{
    // Only the stage position moves across. The ramps, targets, key scaling and the on and curved
    // flags stay this envelope's own.
    state = other.state;
    stage = other.stage;
    output = other.output;
    releaseStart = other.releaseStart;
}

} // namespace zarvo
