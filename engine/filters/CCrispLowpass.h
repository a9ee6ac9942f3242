#pragma once

namespace zarvo
{

/** The crisp low-pass: four one-pole stages with a zero at 0.3 of a sample's delay each, a
    soft clipper after the second stage and feedback from the fourth to the input.

    Stereo, audio thread only; nothing allocates. */
class CCrispLowpass
{
public:
    /** f: the cutoff as a fraction of the sample rate (below 0.5); resonance 0..1. */
    void setup (float f, float resonance) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

private:
    struct Channel
    {
        float previousInput[4] {};
        float stageOutput[4] {};
        float feedback = 0.0f;
    };

    float processChannel (float x, Channel& c) const noexcept;

    float c = 0.0f;
    float feedbackAmount = 0.0f;
    float clipLevel = 3.61f;
    Channel channels[2];
};

} // namespace zarvo
