#include "dsp/SyncStepTable.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/LookupTable.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvo
{

namespace
{
constexpr int lastIndex = SyncStepTable::size - 1;

// What hard sync uses until the first rate is known: a plain step, half way at the centre.
double hardStepEntry (int i)
{
    return i < lastIndex / 2 ? 0.0 : (i == lastIndex / 2 ? 0.5 : 1.0);
}
const LookupTable<SyncStepTable::size, hardStepEntry> hardStep;     // filled when the library loads

using Clock = std::chrono::steady_clock;

// A reader takes the current table once per sub-block: a table that stopped being current
// this long ago is read by nobody any more.
constexpr Clock::duration readerGrace = std::chrono::seconds (1);

struct Slot
{
    float rate;
    std::unique_ptr<float[]> values;
    uint64_t lastUsed;                      // publication count when last published
    Clock::time_point idleSince;            // when it stopped being current
};

struct RetiredTable
{
    std::unique_ptr<float[]> values;
    Clock::time_point idleSince;
};

std::atomic<const float*> current { nullptr };
std::atomic<float> currentRate { 0.0f };

// Modified only under this lock.
std::mutex buildLock;
std::vector<Slot> slots;
std::vector<RetiredTable> retiredTables;     // recycled while a reader might still hold them
Slot* currentSlot = nullptr;
uint64_t publications = 0;

void publish (Slot& slot, Clock::time_point now)
{
    if (currentSlot != nullptr && currentSlot != &slot)
        currentSlot->idleSince = now;
    currentSlot = &slot;
    slot.lastUsed = ++publications;
    currentRate.store (slot.rate, std::memory_order_relaxed);
    current.store (slot.values.get(), std::memory_order_release);
}

void freeRetiredTables (Clock::time_point now)
{
    retiredTables.erase (std::remove_if (retiredTables.begin(), retiredTables.end(),
                                         [now] (const RetiredTable& t) { return now - t.idleSince >= readerGrace; }),
                         retiredTables.end());
}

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
    if (! isUsableSampleRate (sampleRate))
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
    return table != nullptr ? table : hardStep.data();
}

float SyncStepTable::getSampleRate() noexcept
{
    return currentRate.load (std::memory_order_relaxed);
}

void buildBandLimitedStep (float sampleRate)
{
    if (! isUsableSampleRate (sampleRate))
        return;

    std::lock_guard<std::mutex> guard (buildLock);
    const auto now = Clock::now();
    freeRetiredTables (now);

    for (auto& slot : slots)
    {
        if (slot.rate == sampleRate)
        {
            publish (slot, now);
            return;
        }
    }

    std::unique_ptr<float[]> values (new float[(size_t) SyncStepTable::size]);
    if (! SyncStepTable::compute (sampleRate, values.get()))
        return;

    if (slots.size() < (size_t) SyncStepTable::maxTables)
    {
        // Reserved in full up front: slots never move, so currentSlot stays valid.
        slots.reserve ((size_t) SyncStepTable::maxTables);
        slots.push_back ({ sampleRate, std::move (values), 0, now });
        publish (slots.back(), now);
        return;
    }

    // Full: the least recently published table makes room (never the current one, which
    // was published last). A reader may still hold it for a moment, so it is freed only
    // once nobody can be reading it.
    auto& oldest = *std::min_element (slots.begin(), slots.end(),
                                      [] (const Slot& x, const Slot& y) { return x.lastUsed < y.lastUsed; });
    if (now - oldest.idleSince < readerGrace)
        retiredTables.push_back ({ std::move (oldest.values), oldest.idleSince });

    oldest.rate = sampleRate;
    oldest.values = std::move (values);
    publish (oldest, now);
}

} // namespace zarvo
