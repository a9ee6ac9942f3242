#pragma once

#include "dsp/Tempo.h"
#include "dsp/LinearRamp.h"

namespace zarvo
{

/** The glitch's per-step gate: a tempo-synced step sequence of its own. Each step opens the
    gate for its first part (the step's gate value, 0..1, of the step's length) and closes it
    for the rest; the gain follows through a one-pole smoother so the edges do not click.

    The glitch writes the public settings once per sub-block and calls prepareBlock, then
    process once per sample pair. Audio thread only; no allocation. */
class CGlitchGate
{
public:
    static constexpr int maxSteps = 32;

    CGlitchGate() noexcept = default;

    // Settings, written by the glitch.
    int syncIndex = 6;                      ///< tempo-sync note value of one step
    int numSteps = maxSteps;                ///< steps in use (limited to 1..32)
    float smoothingSetting = 0.3f;          ///< 0 slow edges .. 1 fast edges
    float gateValuesLeft[maxSteps] {};
    float gateValuesRight[maxSteps] {};

    /** A rate that is not a positive number is ignored. */
    void setSampleRate (float rate) noexcept;
    void setTempo (float bpm) noexcept { tempo = bpm; }

    /** Once per sub-block: the step increment and the edge smoothing ramp over numSamples. */
    void prepareBlock (int numSamples) noexcept;

    /** Gates one sample pair in place and advances the gate's own step clock. */
    void process (float* left, float* right) noexcept
    {
        advance();
        *left *= gateLeft;
        *right *= gateRight;
    }

    /** Moves the gains and the step clock on as process would over numSamples pairs. */
    void skip (int numSamples) noexcept;

    /** Step, phase and gate gains to 0. */
    void reset() noexcept;

    /** The phase advance per sample of the current sync index at the current tempo and rate:
        1 / (samples per step), 0 while the step would last for ever or the tempo is not a
        positive number. In double, like the phase: in float the steps drift off the beat. */
    double stepIncrement() const noexcept;

    int getStep() const noexcept { return step; }

private:
    /** One sample on: the gains follow this sample's targets, then the step clock moves. */
    void advance() noexcept;

    float sampleRate = 0.0f;
    float tempo = kFallbackTempo;
    int step = 0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    float gateLeft = 0.0f;
    float gateRight = 0.0f;
    LinearRamp smoothingRamp;
};

/** Samples of one step of the sync note value at syncIndex (0..29; beyond, one second) at a
    tempo and rate: not finite, or not above 0, for a tempo of 0 or one that is not a positive
    number. In double, as the step clocks count with it for minutes on end. */
double syncedStepSamples (int syncIndex, float bpm, float sampleRate) noexcept;

/** The phase increment per sample for a step of that many samples: 0 when the step is not
    a positive finite length; at most 2, which already advances on every sample. */
double stepIncrementFor (double stepSamples) noexcept;

} // namespace zarvo
