#pragma once

#include "dsp/Sse2.h"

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
    bool isSilent() const noexcept { return previousInput == 0.0f && previousOutput == 0.0f; }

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

    bool isSilent() const noexcept
    {
        for (const auto& section : sections)
            if (! section.isSilent())
                return false;
        return true;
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

    bool isSilent() const noexcept { return firstBranch.isSilent() && secondBranch.isSilent(); }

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

    bool isSilent() const noexcept { return firstBranch.isSilent() && secondBranch.isSilent(); }

private:
    static constexpr float secondCoefficients[4] { 0.125f, 0.375f, 0.625f, 0.875f };
    static constexpr float firstCoefficients[3] { 0.25f, 0.5f, 0.75f };

    AllpassChain<4> secondBranch { secondCoefficients };
    AllpassChain<3> firstBranch { firstCoefficients };
};

/** Two CHalfBandDecimators (left and right) in one: the same results bit for bit, non-finite
    samples included. The four chains of a stereo pair run side by side in the lanes of one
    vector, so the eight serial sections, each with its finite checks, become four vector
    sections. */
class CStereoHalfBandDecimator
{
public:
    /** Decimates one pair per side: (leftFirst, leftSecond) and (rightFirst, rightSecond). */
    void process (float leftFirst, float leftSecond, float rightFirst, float rightSecond,
                  float& left, float& right) noexcept
    {
        // Lanes: left second, right second, left first, right first. The first-sample chains
        // have one section less: the last section's result is kept only in the second lanes.
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 largest = _mm_set1_ps (3.40282347e+38f);
        auto finiteOrZero = [&] (__m128 v) {
            return _mm_and_ps (v, _mm_cmple_ps (_mm_and_ps (v, absMask), largest));    // NaN compares false
        };

        // Each section's input is the one before's checked output: only the first one's
        // needs a check of its own.
        __m128 x = finiteOrZero (_mm_setr_ps (leftSecond, rightSecond, leftFirst, rightFirst));
        __m128 beforeLast = x;
        for (int i = 0; i < numSections; ++i)
        {
            if (i == numSections - 1)
                beforeLast = x;

            const __m128 previousInput = _mm_loadu_ps (state[i].previousInput);
            const __m128 previousOutput = _mm_loadu_ps (state[i].previousOutput);
            const __m128 c = _mm_loadu_ps (coefficients[i]);
            const __m128 y = finiteOrZero (_mm_add_ps (_mm_mul_ps (c, _mm_sub_ps (x, previousOutput)), previousInput));
            _mm_storeu_ps (state[i].previousInput, x);
            _mm_storeu_ps (state[i].previousOutput, y);
            x = y;
        }
        const __m128 secondLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
        x = _mm_or_ps (_mm_and_ps (secondLanes, x), _mm_andnot_ps (secondLanes, beforeLast));

        const __m128 sums = _mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (x, _mm_movehl_ps (x, x)));
        alignas (16) float out[4];
        _mm_store_ps (out, sums);
        left = out[0];
        right = out[1];
    }

    /** The right side takes over the left side's history, as if it had had its input. */
    void copyLeftToRight() noexcept
    {
        for (auto& section : state)
        {
            section.previousInput[1] = section.previousInput[0];
            section.previousInput[3] = section.previousInput[2];
            section.previousOutput[1] = section.previousOutput[0];
            section.previousOutput[3] = section.previousOutput[2];
        }
    }

    void reset() noexcept
    {
        for (auto& section : state)
            section = {};
    }

private:
    static constexpr int numSections = 4;

    // CHalfBandDecimator's coefficients per lane; the first-sample lanes' last entry is unused.
    static constexpr float coefficients[numSections][4] { { 0.125f, 0.125f, 0.25f, 0.25f },
                                                          { 0.375f, 0.375f, 0.5f, 0.5f },
                                                          { 0.625f, 0.625f, 0.75f, 0.75f },
                                                          { 0.875f, 0.875f, 0.0f, 0.0f } };
    struct Section
    {
        float previousInput[4] {};
        float previousOutput[4] {};
    };
    Section state[numSections];
};

} // namespace zarvo
