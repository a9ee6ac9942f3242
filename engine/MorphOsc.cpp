/*
 * Fills the oscillator's harmonics by blending the two neighbouring frames of the shared harmonic
 * table around the morph position.
 */
#include "engine/MorphOsc.h"

#include <algorithm>

namespace zarvo
{

void MorphOsc::fillHarmonics (float* magnitudes, float* phases)
{
    if (harmonicTable == nullptr || harmonicTable->isReleased())
        return;

    const float p = position > 0.0f ? std::min (position, 1.0f) : 0.0f;      // NaN reads 0
    // For example, position 0.5 gives a = 7.5, so frames 7 and 8 blend with h = 0.5; at position
    // 1, b = 15 and c stays 15.
    const float a = p * (float) lastFrame;
    const int b = (int) a;
    const int c = std::min (b + 1, lastFrame);
    const float h = a - (float) b;

    // A table with fewer frames repeats its last frame for the frames it lacks.
    const int lastTableFrame = harmonicTable->getFrameCount() - 1;
    const int frameB = std::min (b, lastTableFrame);
    const int frameC = std::min (c, lastTableFrame);
    const float* magB = harmonicTable->getMagnitudeFrame (frameB);
    const float* magC = harmonicTable->getMagnitudeFrame (frameC);
    const float* phB = harmonicTable->getPhaseFrame (frameB);
    const float* phC = harmonicTable->getPhaseFrame (frameC);

    // Value 0 of a frame is the key-frame slot: harmonic k + 1 is value k + 1.
    const int available = std::min (harmonicTable->getValuesPerFrame() - 1, maxHarmonics - 1);
    for (int k = 0; k < available; ++k)
    {
        magnitudes[k] = (1.0f - h) * magB[k + 1] + h * magC[k + 1];
        phases[k] = (1.0f - h) * phB[k + 1] + h * phC[k + 1];
    }
    // Zeroes the harmonics the table lacks, and the last one; max keeps a table with no values
    // from starting below 0.
    for (int k = std::max (available, 0); k < maxHarmonics; ++k)
    {
        magnitudes[k] = 0.0f;
        phases[k] = 0.0f;
    }
}

} // namespace zarvo
