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
    struct Channel
    {
        double z[4] {};
        double previousInput = 0.0;
    };

    double processChannel (double x, Channel& c) const noexcept;

    double g = 0.0;
    double k = 0.0;
    Channel channels[2];
};

} // namespace zarvo
