#pragma once

namespace zarvo
{

/** The subtle low-pass: a four-pole ladder with zero-delay feedback in double precision. An
    approximate tanh in every stage is linearised around the current states, and the loop is
    solved for the output of the same sample, so resonance stays smooth and in tune.

    Stereo, audio thread only; nothing allocates. */
class CZdfLadder
{
public:
    /** g: tan (pi f) for the cutoff f as a fraction of the sample rate; k: the feedback,
        0..4. */
    void setup (double g, double k) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

private:
    // Left and right side by side: the two channels run through the same steps together,
    // which lets their chains overlap.
    struct State
    {
        double z[4][2] {};
        double previousInput[2] {};
    };

    double g = 0.0;
    double k = 0.0;
    State state;
};

} // namespace zarvo
