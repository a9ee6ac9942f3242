/*
 * Filters one voice's harmonics through a table's frame 0. prepare works out the makeup gain, the
 * bin spacing from stretch and the tilt from balance, then binds the table. Each process or
 * processRange call copies these values and the two smoothers into a Pass (beginPass), runs
 * processHarmonic for each harmonic, and writes the smoothers back (endPass), so their state
 * carries from call to call. A harmonic inside the table gets the table's gain and phase there,
 * interpolated between bins; a harmonic beyond it is scaled by the smoothers' states instead.
 */
#include "engine/CHarmonicFilter.h"

#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "engine/HarmonicTable.h"
#include "engine/SpectralEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarvo
{

namespace
{
/** The tilt's weight of each harmonic index k at position k / 8192. Depends on k alone, so
    it is worked out once, by the first filter made. */
const std::array<float, 128>& tiltWeights()
{
    // A function-local static is initialised once, even with several threads, so every filter
    // shares the same 128 weights.
    static const std::array<float, 128> weights = [] {
        std::array<float, 128> w {};
        for (int k = 0; k < 128; ++k)
            w[(size_t) k] = harmonicTilt::weightAt ((float) k / 8192.0f);
        return w;
    }();
    return weights;
}

float tiltWeight (const std::array<float, 128>& weights, int k) noexcept
{
    // Indices outside the table are worked out on the spot by the same law, so the table only
    // saves time.
    if (k >= 0 && k < 128)
        return weights[(size_t) k];
    return harmonicTilt::weightAt ((float) k / 8192.0f);
}
} // namespace

CHarmonicFilter::CHarmonicFilter()
{
    tiltWeights();                                  // built here, never on the audio thread

    for (auto* s : { &gainSmoother, &phaseSmoother })
    {
        s->setCoefficient (spectral::smootherCoefficient());
        s->active = true;
        s->stopWhenSettled = true;
    }
}

void CHarmonicFilter::prepare()
{
    gainSmoother.state = 0.0f;
    phaseSmoother.state = 0.0f;

    gain = 1.0f;
    // Example: a table averaging 0.5 gives gain 1.5, while one averaging 3 gives -1, which is
    // clamped to 0.
    if (makeup && table != nullptr)
    {
        // A table from a file can hold any level: its makeup stays within what tables of
        // levels 0..1 give, so it can neither invert nor blow up the wave.
        const float g = 2.0f - table->getAverageLevel();
        gain = std::isfinite (g) ? std::clamp (g, 0.0f, 2.0f) : 1.0f;
    }

    // 2 u - 1 maps a unit value 0..1 onto -1..1 before it is turned into bins per hertz.
    binsPerHertz = spectral::binsPerHertzOf (2.0f * spectral::unitValue (stretch) - 1.0f, kStretchWidening);
    // A unit balance of 0 gives tilt 1, which divides gains; 1 gives tilt -1, which multiplies
    // them; 0.5 gives no tilt.
    tilt = 1.0f - 2.0f * spectral::unitValue (balance);
    bindTable();
}

void CHarmonicFilter::bindTable() noexcept
{
    boundTable = table;
    binMagnitudes = table != nullptr ? table->getMagnitudeFrame (0) : nullptr;
    binPhases = table != nullptr ? table->getPhaseFrame (0) : nullptr;
    // With 8194 values per frame, lastBin is 8192, so position 8191.5 reads bins 8192 and 8193,
    // the last in the frame.
    lastBin = table != nullptr ? (float) (table->getValuesPerFrame() - 2) : 0.0f;
}

bool CHarmonicFilter::beginPass (Pass& pass) noexcept
{
    if (! enabled || table == nullptr)
        return false;

    // The voice may switch tables between prepare calls, so the bound frame pointers are checked
    // against the current table here.
    if (table != boundTable)
        bindTable();
    if (binMagnitudes == nullptr || binPhases == nullptr)
        return false;

    pass.magnitudes = binMagnitudes;
    pass.phases = binPhases;
    pass.lastBin = lastBin;
    pass.binsPerHertz = binsPerHertz;
    pass.fundamental = fundamental.hertzOf (pitch);
    pass.tilt = tilt;
    pass.tiltSquared = tilt * tilt;
    pass.tiltWeights = &tiltWeights();
    // Copied by value: they change only through endPass, and a call that returns false leaves them
    // untouched.
    pass.gainSmoother = gainSmoother;
    pass.phaseSmoother = phaseSmoother;
    return true;
}

void CHarmonicFilter::endPass (const Pass& pass) noexcept
{
    gainSmoother = pass.gainSmoother;
    phaseSmoother = pass.phaseSmoother;
}

inline void CHarmonicFilter::processHarmonic (Pass& pass, int k, float& magnitude, float& phase) noexcept
{
    const float position = spectral::wrapTo20k (spectral::harmonicHertz (pass.fundamental, k)) * pass.binsPerHertz;

    if (position < pass.lastBin)                    // not-a-number takes the other branch
    {
        const int j = (int) position;
        const float fraction = position - (float) j;
        // Linear interpolation that skips bin 0. Example: position 3.25 gives j = 3 and fraction
        // 0.25, so g0 = 0.75 m[4] + 0.25 m[5].
        const float g0 = (1.0f - fraction) * pass.magnitudes[j + 1] + fraction * pass.magnitudes[j + 2];
        const float shift = (1.0f - fraction) * pass.phases[j + 1] + fraction * pass.phases[j + 2];

        const float g = harmonicTilt::apply (g0, pass.tilt, pass.tiltSquared, tiltWeight (*pass.tiltWeights, k));

        magnitude *= g;
        phase += shift;
        // The smoothers follow the last in-range gain and shift, so harmonics that fall beyond the
        // table fade out from there.
        pass.gainSmoother.process (g);
        pass.phaseSmoother.process (shift);
    }
    else
    {
        // Each out-of-range harmonic pulls the smoothers further towards 0, so in processRange's
        // rising order the harmonics above the table die away gradually.
        magnitude *= pass.gainSmoother.state;
        phase *= pass.phaseSmoother.state;
        pass.gainSmoother.process (0.0f);
        pass.phaseSmoother.process (0.0f);
    }
}

void CHarmonicFilter::process (int k, float* magnitude, float* phase)
{
    Pass pass;
    if (! beginPass (pass))
        return;
    processHarmonic (pass, k, *magnitude, *phase);
    endPass (pass);
}

void CHarmonicFilter::processRange (int count, float* magnitudes, float* phases)
{
    Pass pass;
    if (! beginPass (pass))
        return;
    for (int k = 0; k < count; ++k)
        processHarmonic (pass, k, magnitudes[k], phases[k]);
    endPass (pass);
}

} // namespace zarvo
