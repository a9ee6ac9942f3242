#include "engine/filters/CBandpassFilter.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/MathConstants.h"
#include "engine/filters/FilterShapers.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void CBandpassFilter::setSampleRate (float rate) noexcept
{
    if (isUsableSampleRate (rate))
        inverseRate = 1.0f / rate;
}

CBandpassFilter::Section CBandpassFilter::makeSection (float w) const noexcept
{
    w = std::min (w, maxStageW);
    return { w, (2.0f + w) * (2.0f - w) * K / ((w * K + 2.0f - w) * 2.0f) };
}

void CBandpassFilter::setup (float f, float resonance) noexcept
{
    const float r = 0.87f * resonance;
    K = 1.03f - 0.796f * r;
    outLevel = 1.0f - 0.95f * r;

    // The second stage of each pair sits 20 Hz above the first.
    const float offset = kTwoPiF * 20.0f * inverseRate;
    const float highW = kTwoPiF * f / 0.8f;
    const float lowW = kTwoPiF * std::min (20000.0f * inverseRate, 2.0f * f);
    sections[0] = makeSection (highW);
    sections[1] = makeSection (highW + offset);
    sections[2] = makeSection (lowW);
    sections[3] = makeSection (lowW + offset);
}

float CBandpassFilter::processChannel (float x, Channel& ch) const noexcept
{
    // Runs section i on its latest input and the one before; returns its output.
    const auto run = [this, &ch] (int i, float latest, float before)
    {
        const Section& sec = sections[i];
        SectionState& st = ch.sections[i];
        const float in = (latest + before) * 0.25f;
        const float oldA2 = st.a2;
        const float h1 = (in - (st.a1 * sec.c + st.a2)) * sec.w + st.a1;
        const float h2 = sec.w * h1 + st.a2;
        st.a1 = h1;
        st.a2 = h2;

        const float lowPart = oldA2 + h2;
        const float y = i < 2 ? latest - (lowPart + sec.c * h1) : lowPart;
        st.beforeLast = st.last;
        st.last = y;
        return y;
    };

    // Each section is fed the outputs its predecessor gave on the samples before, so the last
    // section runs first, before its predecessor moves on.
    for (int i = 3; i > 0; --i)
        run (i, ch.sections[i - 1].last, ch.sections[i - 1].beforeLast);
    run (0, x, ch.previousInput);
    ch.previousInput = x;

    const float z = outLevel * ch.sections[3].last * 0.036f;
    return 28.777779f * filterShapers::softClip (z);
}

void CBandpassFilter::process (float& left, float& right) noexcept
{
    left = processChannel (left, channels[0]);
    right = processChannel (right, channels[1]);
}

void CBandpassFilter::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

} // namespace zarvo
