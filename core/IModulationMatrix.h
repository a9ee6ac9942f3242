#pragma once

#include <array>

namespace zarvo
{

/** The matrix slots aimed at one parameter, in ascending slot order. */
struct ModSlotList
{
    static constexpr int capacity = 27;

    std::array<int, capacity> slots {};
    int count = 0;

    const int* begin() const noexcept { return slots.data(); }
    const int* end() const noexcept { return slots.data() + count; }
};

/** The matrix edits the window makes (context menus, drops of a modulation link): each
    change leaves one undo step of the whole matrix. The engine's modulation matrix
    implements it; widgets reach it through BaseProcessor::getModulationMatrix without knowing
    the engine. Message thread only. */
class IModulationMatrix
{
public:
    virtual ~IModulationMatrix() = default;

    /** Aims the first free slot at the parameter with this source; nothing when every slot is
        in use or the parameter does not exist. */
    virtual void addModulation (int parameterIndex, int source) = 0;
    /** Every slot aimed at the parameter back to empty. */
    virtual void clearModulations (int parameterIndex) = 0;
    /** Powers the parameter's slots on or off. */
    virtual void setModulationsEnabled (int parameterIndex, bool enable) = 0;
    /** The slots with a source or control whose target is the parameter. */
    virtual ModSlotList findSlotsAimedAt (int parameterIndex) = 0;
};

} // namespace zarvo
