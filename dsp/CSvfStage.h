#pragma once

namespace zarvo
{

/** Two cascaded state-variable sections per channel (left and right) with a low-pass,
    band-pass or high-pass output. Each section averages its input with the previous one and
    halves it, which the low-pass output's doubled state makes up again. The owner sets the
    coefficients g and k directly. */
class CSvfStage
{
public:
    enum Output { lowPass = 0, bandPass = 1, highPass = 2 };

    /** One sample of one channel (0 left, 1 right). Any output other than 0, 1 or 2 returns
        the input, while both sections still take it in. */
    float tick (float x, int channel, int output) noexcept;

    void reset() noexcept;

    /** Whether every state of both channels is exactly zero: silence in gives silence out. */
    bool isSilent() const noexcept;
    /** Sets every state to exactly zero when all of them lie below limit in size: a tail that
        has decayed that far ends instead of circling for ever just above the denormal range. */
    void flushBelow (float limit) noexcept;

    float g = 0.0f;
    float k = 0.0f;

private:
    struct Channel
    {
        float x1 = 0.0f, s1 = 0.0f, s2 = 0.0f;       // section 1
        float o1 = 0.0f, t1 = 0.0f, t2 = 0.0f;       // section 2
    };

    Channel channels[2];
};

} // namespace zarvo
