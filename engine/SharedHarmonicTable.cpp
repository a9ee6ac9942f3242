/*
 * Implements the handover of harmonic tables and the editor's display renderings. Each writer
 * takes the writing lock, fills the copy that beginWrite hands it, then publishes it. The audio
 * thread's acquire therefore takes whole tables. The renderings take the same lock before reading
 * getLatest, so no publish happens while they read. SharedSampleBuffer hands the noise sample's
 * bytes over the same way.
 */
#include "engine/SharedHarmonicTable.h"

#include "engine/CHarmonicFilter.h"
#include "engine/SpectralEffects.h"
#include "engine/SpectrumToWave.h"
#include "dsp/LookupTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
HarmonicTable makeResetTable (int valuesPerFrame, int frameCount)
{
    // The TripleBuffer is built from this one reset table.
    HarmonicTable table (valuesPerFrame, frameCount);
    table.reset();
    return table;
}
} // namespace

SharedHarmonicTable::SharedHarmonicTable (int values, int frames)
    : tables (makeResetTable (values, frames)),
      valuesPerFrame (tables.getLatest().getValuesPerFrame()),
      frameCount (tables.getLatest().getFrameCount())
{
    // Sized from the table's own shape, not the arguments. The 2 V waveform samples match the N =
    // 2 V inverse transform of renderWaveformLocked, and the response holds one value per bin.
    waveform.assign (2 * (size_t) getValuesPerFrame(), 0.0f);
    response.assign ((size_t) getValuesPerFrame(), 0.0f);
}

SharedHarmonicTable::~SharedHarmonicTable() = default;

void SharedHarmonicTable::load (const float* flat)
{
    if (flat == nullptr)
        return;
    const std::lock_guard<std::mutex> guard (writing);
    tables.beginWrite().loadFrom (flat);
    tables.publish();
}

bool SharedHarmonicTable::loadFromBytes (const void* data, size_t numBytes)
{
    const std::lock_guard<std::mutex> guard (writing);
    // Content of the wrong size leaves the copy as it was, and it is not published.
    if (! tables.beginWrite().loadFromBytes (data, numBytes))
        return false;
    tables.publish();
    return true;
}

void SharedHarmonicTable::renderWaveform (float position)
{
    const std::lock_guard<std::mutex> guard (writing);
    renderWaveformLocked (position);
}

void SharedHarmonicTable::renderWaveformLocked (float position)
{
    const HarmonicTable& table = getLatest();
    const int V = table.getValuesPerFrame();
    const int F = table.getFrameCount();
    const int N = 2 * V;

    // Made on the first waveform rendering, under the lock, and reused after that.
    if (displayPlan == nullptr)
        displayPlan = std::make_unique<FftPlan> (N, FftPlan::Direction::inverse);

    if (! std::isfinite (position))
        position = 0.0f;

    // With F = 5, position 0.6 gives p = 2.4, so b = 2, c = 3 and h = 0.4. Position 1 gives b = c
    // = 4. The float is limited before the int conversion, so any position beyond 0..1 reads an
    // end frame.
    const float p = position * (float) (F - 1);
    const int b = std::clamp ((int) std::max (-1.0e6f, std::min (p, 1.0e6f)), 0, F - 1);
    const int c = std::min (b + 1, F - 1);
    const float h = std::clamp (p - (float) b, 0.0f, 1.0f);

    const float* magB = table.getMagnitudeFrame (b);
    const float* magC = table.getMagnitudeFrame (c);
    const float* phB = table.getPhaseFrame (b);
    const float* phC = table.getPhaseFrame (c);

    // Harmonics 1 .. V - 1 (value 0 of a frame is the key-frame slot), blended between the
    // two frames around the position.
    auto harmonicAt = [&] (int k, float& m, float& phase) {
        m = (1.0f - h) * magB[k + 1] + h * magC[k + 1];
        phase = (1.0f - h) * phB[k + 1] + h * phC[k + 1];
    };
    renderSpectrumToWave (*displayPlan, V - 1, harmonicAt, 1.0f, waveform.data());
}

void SharedHarmonicTable::renderFilterResponse (float balance, float shape)
{
    const std::lock_guard<std::mutex> guard (writing);
    renderFilterResponseLocked (balance, shape);
}

void SharedHarmonicTable::renderFilterResponseLocked (float balance, float shape)
{
    const HarmonicTable& table = getLatest();
    const int V = table.getValuesPerFrame();
    const float* bins = table.getMagnitudeFrame (0);

    if (! std::isfinite (balance)) balance = 0.5f;
    if (! std::isfinite (shape))   shape = 0.5f;

    // The sound's own stretch and tilt law, though the drawing tilts by c |c| where the sound
    // tilts by c, and weighs bins where the sound weighs harmonics.
    const float c = 1.0f - 2.0f * balance;
    const float tilt = c * std::abs (c);
    const float stretch = spectral::curveStretch (2.0f * shape - 1.0f, CHarmonicFilter::kStretchWidening);
    const float tiltSquared = tilt * tilt;

    for (int i = 0; i < V; ++i)
    {
        // Output bin i shows source bin i / stretch, limited to the table.
        const float source = (float) i / stretch;
        // With stretch 2, output bin 10 reads source 5, that is bins[6]. A source at or past V - 2
        // holds at V - 2. A source of 0 or not-a-number fails the test and reads s = 0.
        int s = 0;
        if (source > 0.0f)
            s = source >= (float) (V - 2) ? V - 2 : (int) source;
        float r = V < 2 ? 0.0f : bins[s + 1];

        response[(size_t) i] = harmonicTilt::apply (r, tilt, tiltSquared, harmonicTilt::weightAt ((float) i / (float) V));
    }

    float peak = 0.0f;
    for (float r : response)
        peak = std::max (peak, r);

    // A peak at or below 1e-12 leaves the response unscaled rather than dividing by almost
    // nothing.
    if (peak > 1e-12f)
        for (auto& r : response)
            r *= 1.0f / peak;

    // Runs after the scaling, so a non-finite value from the bins, the tilt or an infinite peak
    // ends up 0.
    for (auto& r : response)
        if (! std::isfinite (r))
            r = 0.0f;
}

//==============================================================================
SharedSampleBuffer::SharedSampleBuffer()
    : buffers (std::vector<unsigned char> (4, 0))
{
}

void SharedSampleBuffer::copyFrom (const void* bytes, size_t size)
{
    const std::lock_guard<std::mutex> guard (writing);
    const auto* first = static_cast<const unsigned char*> (bytes);
    // A null pointer copies nothing, leaving an empty vector whatever size says.
    buffers.beginWrite().assign (first, first + (first != nullptr ? size : 0));
    buffers.publish();
}

} // namespace zarvo
