#include "dsp/PitchTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zarvo
{

double tableEntries::pitchRatio (int i)
{
    const double note = 170.0 * (double) i / (double) (PitchTable::size - 1);
    return std::pow (2.0, (note - 69.0) / 12.0);
}

// Filled when the library loads.
const PitchTable::Ratios PitchTable::ratios;

std::atomic<float> PitchTable::referenceTuning { kDefaultReferenceTuning };

float pitchToFrequency (float note) noexcept
{
    // NaN fails both comparisons and lands on the lowest note.
    const float n = note > PitchTable::lowestNote ? std::min (note, PitchTable::highestNote)
                                                  : PitchTable::lowestNote;

    // The index spacing (size steps over 170 notes) differs from the table's (size - 1
    // steps): the resulting slight sharpening is part of the instrument's pitch.
    const float position = n * 0.005882353f * (float) PitchTable::size;
    const int index = (int) position;
    const float frac = position - (float) index;

    constexpr int lastIndex = PitchTable::size - 1;
    const int i0 = std::min (index, lastIndex);
    const int i1 = std::min (index + 1, lastIndex);

    const auto& ratios = PitchTable::ratios;
    const float ratio = (1.0f - frac) * ratios[i0] + frac * ratios[i1];
    return ratio * getReferenceTuning();
}

float setReferenceTuning (float hertz) noexcept
{
    if (hertz >= kMinReferenceTuning && hertz <= kMaxReferenceTuning)
        PitchTable::referenceTuning.store (hertz, std::memory_order_relaxed);

    return hertz;
}

} // namespace zarvo
