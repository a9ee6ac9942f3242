#pragma once

#include <cstdint>

namespace zarvo
{

/** One routing of a modulation source onto a parameter: source value x control value x amount. */
struct ModulationEntry
{
    const float* source = nullptr;
    const float* control = nullptr;
    float amount = 0.0f;
    int32_t sourceIndex = 0;
    int32_t controlIndex = 0;
    int32_t slot = 0;
};

/** The modulation of one parameter: the entries the matrix currently aims at it. The sum is
    added to the parameter's normalised value before clamping. */
struct ModulationTarget
{
    static constexpr int maxEntries = 27;

    ModulationEntry entries[maxEntries] {};
    int32_t count = 0;
    int32_t parameterIndex = -1;

    float sum() const noexcept
    {
        float total = 0.0f;
        const int n = count < 0 ? 0 : (count > maxEntries ? maxEntries : count);
        for (int i = 0; i < n; ++i)
        {
            const auto& e = entries[i];
            if (e.source != nullptr && e.control != nullptr)
                total += (*e.source * *e.control) * e.amount;
        }
        return total;
    }
};

} // namespace zarvo
