#include "effects/CEqualizer.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/SettledState.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace zarvo
{

CEqualizer::CEqualizer() noexcept
{
    // Usable before the host prepares playback.
    sampleRate = kDefaultSampleRate;
}

void CEqualizer::setSampleRate (float rate)
{
    IEffect::setSampleRate (rate);
}

void CEqualizer::reset() noexcept
{
    bassShelf.reset();
    midPeakLow.reset();
    midPeakHigh.reset();
    trebleShelf.reset();
}

void CEqualizer::designFilters() noexcept
{
    const Design d { clampUnit (bassFreq), clampUnit (bassGain, 0.5f), clampUnit (midFreq),
                     clampUnit (midGain, 0.5f), clampUnit (highFreq), clampUnit (highGain, 0.5f), sampleRate };
    // The same inputs give the same coefficients: no need to design again.
    if (designed && d == lastDesign)
        return;
    designed = true;
    lastDesign = d;

    const auto [bass, bassAmount, mid, midAmount, high, highAmount, rate] = d;
    const float bassDb = 32.0f * bassAmount - 16.0f;
    bassShelf.setup (kBiquadLowShelf, 1, 425.0f + 2000.0f * bass, 1.0f + 0.15f * bass, bassDb, rate);

    // The mid gain, +-20 dB at the knob's ends, is shared between the two peaks by the
    // frequency knob; the upper peak rises from 2000 to 2400 Hz with the amount of gain.
    const float g = midAmount;
    const float midDb = g > 0.5f ? 20.0f * (2.0f * g - 1.0f) : -20.0f * (1.0f - 2.0f * g);
    const float lowWidth = g > 0.5f ? 7.2f : 7.2f - 3.0f * (1.0f - 2.0f * g);
    const float lowPeakDb = (1.0f - mid) * midDb, highPeakDb = mid * midDb;
    midPeakLow.setup (kBiquadPeak, 0, 830.0f, lowWidth, lowPeakDb, rate);
    midPeakHigh.setup (kBiquadPeak, 0, 2000.0f + 400.0f * std::fabs (2.0f * g - 1.0f), 4.5f, highPeakDb, rate);

    const float trebleDb = 32.0f * highAmount - 16.0f;
    trebleShelf.setup (kBiquadHighShelf, 0, 3000.0f + 7000.0f * high, 1.0f, trebleDb, rate);

    flat = { bassDb == 0.0f, lowPeakDb == 0.0f, highPeakDb == 0.0f, trebleDb == 0.0f };
}

bool CEqualizer::isQuiet (int numSamples) const noexcept
{
    // Filters with silent states give silence for silence whatever their designs, which are
    // made afresh from the settings whenever the equaliser runs again.
    return ! on
           || (mixRamp.standsStillFor (clampUnit (mix), numSamples) && bassShelf.isSilent() && midPeakLow.isSilent()
               && midPeakHigh.isSilent() && trebleShelf.isSilent());
}

void CEqualizer::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    mixRamp.setTarget (clampUnit (mix), numSamples);
    designFilters();

    for (int start = 0; start < numSamples; start += chunkSize)
        processChunk (left + start, right + start, std::min (chunkSize, numSamples - start));

    // A tail 300 dB down is over: without this the filters circle just above the denormal
    // range for ever and the equaliser never becomes quiet.
    for (auto* stage : { &bassShelf, &midPeakLow, &midPeakHigh, &trebleShelf })
        stage->flushBelow (kSettledState);
}

void CEqualizer::processChunk (float* left, float* right, int n) noexcept
{
    float wetLeft[chunkSize], wetRight[chunkSize];
    std::copy_n (left, n, wetLeft);
    std::copy_n (right, n, wetRight);

    CBiquad* const stages[] = { &bassShelf, &midPeakLow, &midPeakHigh, &trebleShelf };
    for (size_t k = 0; k < flat.size(); ++k)
    {
        if (! flat[k])
        {
            stages[k]->process (wetLeft, wetRight, n);
            continue;
        }
        // A band at 0 dB passes its input exactly (its float coefficients would round the
        // signal), yet runs aside so that its state follows the signal for a later boost.
        float asideLeft[chunkSize], asideRight[chunkSize];
        std::copy_n (wetLeft, n, asideLeft);
        std::copy_n (wetRight, n, asideRight);
        stages[k]->process (asideLeft, asideRight, n);
    }

    // x * 0 is 0 for every finite x and NaN otherwise: one sum tells whether a bad sample
    // came in or a state went bad. Any of them leaves a filter state non-finite, so the
    // filters start afresh and the next stretch is clean.
    float badness = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float m = mixRamp.next();
        badness += (left[i] + right[i] + wetLeft[i] + wetRight[i]) * 0.0f;
        left[i] = (1.0f - m) * left[i] + m * wetLeft[i];
        right[i] = (1.0f - m) * right[i] + m * wetRight[i];
    }
    if (badness != 0.0f)
        reset();
}

} // namespace zarvo
