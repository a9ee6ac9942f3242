#include "effects/CBitCrusher.h"

#include "dsp/LookupTables.h"
#include "effects/FiniteSamples.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Rounds half away from zero onto the grid of step 1/levels; positive values below one step
// (but above the noise floor) snap up to it, so quiet signals do not vanish.
inline float quantise (float x, float levels, float step) noexcept
{
    if (x > 0.00001f && x < step)
        return step;

    const float scaled = x * levels;
    return std::trunc (scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f) * step;
}
} // namespace

void CBitCrusher::process (float* left, float* right, float bitAmount, float holdAmount) noexcept
{
    if (bitAmount == 0.0f && holdAmount == 0.0f)
        return;

    const float bits = clampUnit (bitAmount);
    const float hold = clampUnit (holdAmount);

    if (bits != 0.0f)
    {
        if (bits != bitAmountUsed)
        {
            const float open = 1.0f - bits;
            const float open3 = open * open * open;
            levels = open3 * open3 * 4094.0f + 2.0f;
            levelStep = 1.0f / levels;
            bitAmountUsed = bits;
        }
        *left = quantise (*left, levels, levelStep);
        *right = quantise (*right, levels, levelStep);
    }

    if (hold != 0.0f)
    {
        useHoldAmount (hold);
        if (holdCounter < lastCount)
        {
            holdCounter += 1.0f;
        }
        else
        {
            // The held pair is replayed for up to 257 samples: a bad sample is not kept.
            heldLeft = finiteOrZero (*left);
            heldRight = finiteOrZero (*right);
            holdCounter = 0.0f;
        }

        *left = (1.0f - holdWeight) * *left + holdWeight * heldLeft;
        *right = (1.0f - holdWeight) * *right + holdWeight * heldRight;
    }
}

void CBitCrusher::useHoldAmount (float hold) noexcept
{
    if (hold == holdAmountUsed)
        return;

    // The counter runs up to lastCount and captures on the sample after: one capture every
    // lastCount + 1 samples.
    const float threshold = hold * hold * 256.0f;
    lastCount = threshold < 1.0f ? 1.0f : std::floor (threshold);
    holdWeight = kFadeCurve (hold);
    holdAmountUsed = hold;
}

void CBitCrusher::skipSilence (int numSamples, float bitAmount, float holdAmount) noexcept
{
    if ((bitAmount == 0.0f && holdAmount == 0.0f) || numSamples <= 0)
        return;
    const float hold = clampUnit (holdAmount);
    if (hold == 0.0f)
        return;
    useHoldAmount (hold);

    // Each pair counts up to lastCount, then captures (a silent pair) and starts at 0 again:
    // a cycle of lastCount + 1. A count beyond lastCount (the amount fell) captures first.
    const int period = (int) lastCount + 1;
    int count = (int) holdCounter;
    if (count >= period)
    {
        count = 0;
        --numSamples;
    }
    holdCounter = (float) ((count + numSamples % period) % period);
}

void CBitCrusher::reset() noexcept
{
    heldLeft = 0.0f;
    heldRight = 0.0f;
    holdCounter = 0.0f;
}

} // namespace zarvo
