#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"
#include "dsp/SameBits.h"

#include <array>
#include <optional>

namespace zarvo
{

/** A five-stage envelope (attack, hold, decay, sustain, release) for one voice: the amp
    envelope and the two modulation envelopes.

    The voice sets its times once per sub-block from normalised knob values (setTimes); the
    six settings then ramp over the sub-block, so knob moves never step. Attack and hold rise
    linearly through a stage value 0..1 (the attack optionally shaped by the concave log
    curve); decay and release fall exponentially. Every time is scaled by a key factor set at
    note start. A release starts from whatever level the envelope had reached.

    Audio thread only; nothing allocates. */
class CEnvelope
{
public:
    enum State { attack = 0, hold = 1, decay = 2, sustain = 3, release = 4, off = 5 };

    /** Takes effect at the next setKeyScale. A rate that is not positive is ignored. */
    void setSampleRate (float rate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    /** Scales every time by 2^((1 - key/63) * 4 * keyScale): with keyScale 1, key 0 is 16
        times slower and key 127 about 16.7 times faster than key 63. */
    void setKeyScale (float key, float keyScale) noexcept;

    /** Aims the settings at new targets over numSamples samples. The times are normalised
        knob values 0..1; velocityScale 0 keeps the peak at 1 for every velocity, 1 makes it
        the velocity itself. smoothAttack allows an attack as short as one sample (the voice's
        gate ramp then shapes the onset); otherwise the attack lasts at least 0.25 ms. Does
        nothing while the envelope is off. */
    void setTimes (float attackTime, float holdTime, float decayTime, float sustainLevel,
                   float releaseTime, float velocity, float velocityScale, int numSamples,
                   bool smoothAttack) noexcept;

    /** One sample. A false gate starts the release from the current output. */
    float process (bool gate) noexcept;

    /** count samples of process (gate) into out. A held sustain whose settings have arrived
        steps once and repeats that value. */
    void processBlock (bool gate, float* out, int count) noexcept;

    /** Back to the start of the attack at level 0; the next setTimes takes its targets at
        once. */
    void reset() noexcept;

    /** Continues where another envelope stands (legato hand-over): state, stage, output and
        release level. */
    void copyState (const CEnvelope& other) noexcept;

    /** A switched-off envelope outputs 0 and stands still until it is switched on again. */
    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }
    bool isOn() const noexcept { return on; }

    /** Shapes the attack with the log curve (the amp envelope) or keeps it linear. */
    void setCurved (bool shouldBeCurved) noexcept { curved = shouldBeCurved; }

    State getState() const noexcept { return state; }
    float getOutput() const noexcept { return output; }
    bool isFinished() const noexcept { return state == off; }

private:
    /** One sample's settings, as the ramps give them. */
    struct Settings
    {
        float attackStep, holdStep, decayCoefficient, releaseCoefficient, velocityLevel, sustainLevel;
    };

    /** processBlock while a ramp moves. */
    void processMoving (bool gate, float* out, int count) noexcept;
    /** The stages' work of one sample once the settings are taken. */
    float step (bool gate, const Settings& settings) noexcept;

    /** Decay (gate held) or release samples from out[i] on, as step gives them, until the
        stage ends or count; returns the index after the last one written. */
    int runDecay (const Settings& settings, float* out, int i, int count) noexcept;
    int runRelease (const Settings& settings, float* out, int i, int count) noexcept;

    /** What the ramps' last targets were worked out from, compared bit for bit. */
    struct TimesInput
    {
        std::array<float, 9> values;
        int numSamples;
        bool smoothAttack;

        bool sameAs (const TimesInput& other) const noexcept
        {
            return numSamples == other.numSamples && smoothAttack == other.smoothAttack
                   && sameBits (values.data(), other.values.data(), (int) values.size());
        }
    };
    std::optional<TimesInput> lastTimes;

    LinearRamp attackRate, holdRate, decayRate;
    LinearRamp sustainLevelRamp { 1.0f, 0.0f, 1.0f, 1.0f, true };
    LinearRamp releaseRate;
    LinearRamp velocityLevel { 1.0f, 0.0f, 1.0f, 1.0f, true };

    bool on = true;
    bool curved = false;
    float sampleRate = kDefaultSampleRate;
    State state = attack;
    float stage = 0.0f;
    float output = 0.0f;
    float releaseStart = 0.0f;
    float timeScale = 1.0f / kDefaultSampleRate;
};

} // namespace zarvo
