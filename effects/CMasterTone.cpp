#include "effects/CMasterTone.h"

#include <cmath>
#include <initializer_list>

namespace zarvo
{

namespace
{
    struct Design
    {
        int type, order;
        float frequency, q, gainDb;
    };

    // Peaks take the bandwidth in octaves as q; the low cut a resonance amount.
    constexpr Design colourDesigns[] = { { kBiquadPeak, 0, 54.9f, 2.14f, 6.54f },
                                         { kBiquadPeak, 0, 4250.0f, 1.15f, -0.31f },
                                         { kBiquadPeak, 0, 12000.0f, 3.2f, 8.51f } };
    constexpr Design lowCutDesign { kBiquadHighPass, 2, 45.0f, 0.35f, 0.0f };
    constexpr Design boostDesigns[] = { { kBiquadPeak, 0, 54.9f, 2.14f, 7.54f },
                                        { kBiquadPeak, 0, 4250.0f, 1.15f, -8.31f },
                                        { kBiquadPeak, 0, 12000.0f, 3.2f, 10.0f } };

    void design (CBiquad& filter, const Design& d, float rate) noexcept
    {
        filter.setup (d.type, d.order, d.frequency, d.q, d.gainDb, rate);
    }
}

void CMasterTone::setSampleRate (float rate) noexcept
{
    design (colour1, colourDesigns[0], rate);
    design (colour2, colourDesigns[1], rate);
    design (colour3, colourDesigns[2], rate);
    design (lowCut, lowCutDesign, rate);
    design (boost1, boostDesigns[0], rate);
    design (boost2, boostDesigns[1], rate);
    design (boost3, boostDesigns[2], rate);
}

void CMasterTone::prepareBlock (int numSamples) noexcept
{
    clearIfNotFinite();
    const int length = numSamples > 0 ? numSamples : 1;
    lowCutRamp.setTarget (lowCutTarget, length);
    boostRamp.setTarget (boostTarget, length);
}

void CMasterTone::reset() noexcept
{
    for (auto* filter : { &colour1, &colour2, &colour3, &lowCut, &boost1, &boost2, &boost3 })
        filter->reset();
    health = 0.0f;
}

void CMasterTone::clearIfNotFinite() noexcept
{
    // Any filter that saw the bad sample holds it in its state; clearing all of them costs
    // nothing audible next to the click the bad sample made.
    if (std::isnan (health))
        reset();
}

} // namespace zarvo
