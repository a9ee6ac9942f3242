#include "dsp/SyncStepTable.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvo
{

namespace
{
constexpr int lastIndex = SyncStepTable::size - 1;
constexpr size_t maxTables = 24;

struct HardStep
{
    HardStep()
    {
        std::fill (values.begin() + lastIndex / 2, values.end(), 1.0f);
        values[(size_t) lastIndex / 2] = 0.5f;
    }
    std::vector<float> values = std::vector<float> ((size_t) SyncStepTable::size, 0.0f);
};
const HardStep hardStep;

struct PublishedTable
{
    float rate;
    float* values;                          // owned by the process, see keptTables
};

std::atomic<const float*> current { nullptr };
std::atomic<float> currentRate { 0.0f };

// Modified only under this lock.
std::mutex buildLock;
std::vector<PublishedTable> publishedTables;
std::vector<std::unique_ptr<float[]>> keptTables;

// Modified Bessel function I0 by its power series, in single precision.
float besselI0 (float y) noexcept
{
    const float quarterSquare = y * y * 0.25f;
    float sum = 1.0f, term = 1.0f;
    for (int k = 1; k < 200; ++k)
    {
        term *= quarterSquare / (float) (k * k);
        sum += term;
        if (term < 2e-9f * sum)
            break;
    }
    return sum;
}

} // namespace

bool SyncStepTable::compute (float sampleRate, float* table)
{
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return false;

    constexpr float beta = 8.3f;
    const double r = 15000.0 / (double) sampleRate;
    const double step = 8.0 * kPi * r / (double) lastIndex;
    const float windowScale = 1.0f / besselI0 (beta);

    double b = -4.0 * kPi * r;
    double sum = 0.0;                       // 108001 terms: a float sum would drift by ~1e-4

    for (int a = 0; a <= lastIndex; ++a)
    {
        const float sinc = b == 0.0 ? 1.0f : (float) (std::sin (b) / b);
        const float t = (float) (2 * a - lastIndex) / (float) lastIndex;
        const float w = besselI0 (beta * std::sqrt (std::max (0.0f, 1.0f - t * t))) * windowScale;
        sum += (double) (w * sinc);
        table[a] = (float) sum;
        b += step;
    }

    const float peak = *std::max_element (table, table + SyncStepTable::size);
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return false;

    for (int a = 0; a <= lastIndex; ++a)
        table[a] /= peak;
    return true;
}

const float* SyncStepTable::get() noexcept
{
    const float* table = current.load (std::memory_order_acquire);
    return table != nullptr ? table : hardStep.values.data();
}

float SyncStepTable::getSampleRate() noexcept
{
    return currentRate.load (std::memory_order_relaxed);
}

void buildBandLimitedStep (float sampleRate)
{
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return;

    std::lock_guard<std::mutex> guard (buildLock);

    auto publish = [] (const PublishedTable& table) {
        currentRate.store (table.rate, std::memory_order_relaxed);
        current.store (table.values, std::memory_order_release);
    };

    for (const auto& table : publishedTables)
    {
        if (table.rate == sampleRate)
        {
            publish (table);
            return;
        }
    }

    if (publishedTables.size() >= maxTables)
    {
        // A host cycling through ever new rates must not grow memory without bound.
        auto nearest = std::min_element (publishedTables.begin(), publishedTables.end(),
                                         [sampleRate] (const auto& x, const auto& y) {
                                             return std::abs (x.rate - sampleRate) < std::abs (y.rate - sampleRate);
                                         });
        publish (*nearest);
        return;
    }

    std::unique_ptr<float[]> values (new float[(size_t) SyncStepTable::size]);
    if (! SyncStepTable::compute (sampleRate, values.get()))
        return;

    publishedTables.push_back ({ sampleRate, values.get() });
    keptTables.push_back (std::move (values));
    publish (publishedTables.back());
}

} // namespace zarvo
