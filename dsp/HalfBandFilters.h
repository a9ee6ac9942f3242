#pragma once

#include <cmath>
#include <cstddef>

namespace zarvo
{

/** A first-order all-pass section y = c (x - y[-1]) + x[-1]. A non-finite input or output is
    replaced by 0 so that one bad sample cannot latch the section. */
class AllpassSection
{
public:
    explicit constexpr AllpassSection (float coefficientToUse = 0.0f) noexcept : c (coefficientToUse) {}

    float process (float x) noexcept
    {
        if (! std::isfinite (x))
            x = 0.0f;

        float y = c * (x - previousOutput) + previousInput;

        if (! std::isfinite (y))
            y = 0.0f;

        previousInput = x;
        previousOutput = y;
        return y;
    }

    void reset() noexcept { previousInput = previousOutput = 0.0f; }

private:
    float c;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
};

/** A chain of all-pass sections run in series. */
template <std::size_t numSections>
class AllpassChain
{
public:
    explicit constexpr AllpassChain (const float (&coefficients)[numSections]) noexcept
    {
        for (std::size_t i = 0; i < numSections; ++i)
            sections[i] = AllpassSection (coefficients[i]);
    }

    float process (float x) noexcept
    {
        for (auto& section : sections)
            x = section.process (x);
        return x;
    }

    void reset() noexcept
    {
        for (auto& section : sections)
            section.reset();
    }

private:
    AllpassSection sections[numSections];
};

/** Doubles the rate of one channel: each input sample gives two output samples, one from each
    branch of a polyphase pair of all-pass chains (about 0.25 sample apart in phase). */
class CHalfBandInterpolator
{
public:
    /** Writes the two output samples for input x to out[0] and out[1]. */
    void process (float x, float* out) noexcept
    {
        out[0] = firstBranch.process (x);
        out[1] = secondBranch.process (x);
    }

    /** Upsamples n samples of in into 2n samples of out (out may not overlap in). */
    void process (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            process (in[i], out + 2 * i);
    }

    void reset() noexcept
    {
        firstBranch.reset();
        secondBranch.reset();
    }

private:
    static constexpr float firstCoefficients[4] { 0.09760012f, 0.5610987f, 0.8590885f, 0.97955334f };
    static constexpr float secondCoefficients[3] { 0.32421076f, 0.7416316f, 0.931542f };

    AllpassChain<4> firstBranch { firstCoefficients };
    AllpassChain<3> secondBranch { secondCoefficients };
};

/** Halves the rate of one channel: each pair of input samples (first, second) gives one output
    sample, the mean of the second through one all-pass chain and the first through the other,
    which cancels the upper half of the band. */
class CHalfBandDecimator
{
public:
    float process (float first, float second) noexcept
    {
        return 0.5f * (secondBranch.process (second) + firstBranch.process (first));
    }

    /** Decimates 2n samples of in into n samples of out; out may be in itself (in place). */
    void process (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float first = in[2 * i];
            const float second = in[2 * i + 1];
            out[i] = process (first, second);
        }
    }

    void reset() noexcept
    {
        firstBranch.reset();
        secondBranch.reset();
    }

private:
    static constexpr float secondCoefficients[4] { 0.125f, 0.375f, 0.625f, 0.875f };
    static constexpr float firstCoefficients[3] { 0.25f, 0.5f, 0.75f };

    AllpassChain<4> secondBranch { secondCoefficients };
    AllpassChain<3> firstBranch { firstCoefficients };
};

} // namespace zarvo
