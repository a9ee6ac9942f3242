#pragma once

#include <atomic>
#include <cstdint>

namespace zarvo
{

/** One routing of a modulation source onto a parameter: source value x control value x amount.

    The audio thread rebuilds the entries whenever what the routing is built from moved
    (ModMatrix::update), while the editor may read the modulated value on the message thread,
    so every field is a relaxed atomic: a reader in the middle of a rebuild sees a mix of old
    and new entries for that one read, never a torn value. */
struct ModulationEntry
{
    using Value = std::atomic<float>;

    std::atomic<const Value*> source { nullptr };
    std::atomic<const Value*> control { nullptr };
    std::atomic<float> amount { 0.0f };
    std::atomic<int32_t> sourceIndex { 0 };
    std::atomic<int32_t> controlIndex { 0 };
    std::atomic<int32_t> slot { 0 };

    ModulationEntry() noexcept = default;
    ModulationEntry (const Value* s, const Value* c, float a, int32_t si, int32_t ci, int32_t sl) noexcept
    {
        set (s, c, a, si, ci, sl);
    }
    ModulationEntry (const ModulationEntry& other) noexcept { *this = other; }
    ModulationEntry& operator= (const ModulationEntry& other) noexcept
    {
        constexpr auto r = std::memory_order_relaxed;
        set (other.source.load (r), other.control.load (r), other.amount.load (r),
             other.sourceIndex.load (r), other.controlIndex.load (r), other.slot.load (r));
        return *this;
    }

    void set (const Value* s, const Value* c, float a, int32_t si, int32_t ci, int32_t sl) noexcept
    {
        constexpr auto r = std::memory_order_relaxed;
        source.store (s, r);
        control.store (c, r);
        amount.store (a, r);
        sourceIndex.store (si, r);
        controlIndex.store (ci, r);
        slot.store (sl, r);
    }
};

/** The modulation of one parameter: the entries the matrix currently aims at it. The sum is
    added to the parameter's normalised value before clamping. */
struct ModulationTarget
{
    static constexpr int maxEntries = 27;

    ModulationEntry entries[maxEntries] {};
    std::atomic<int32_t> count { 0 };
    std::atomic<int32_t> parameterIndex { -1 };

    float sum() const noexcept
    {
        constexpr auto r = std::memory_order_relaxed;
        float total = 0.0f;
        const int c = count.load (r);
        const int n = c < 0 ? 0 : (c > maxEntries ? maxEntries : c);
        for (int i = 0; i < n; ++i)
        {
            const auto& e = entries[i];
            const auto* s = e.source.load (r);
            const auto* k = e.control.load (r);
            if (s != nullptr && k != nullptr)
                total += (s->load (r) * k->load (r)) * e.amount.load (r);
        }
        return total;
    }
};

} // namespace zarvo
