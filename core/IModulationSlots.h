#pragma once

namespace zarvo
{

/** What the window's widgets ask of the modulation matrix without knowing it: which slots are
    aimed at a parameter. The engine that has a matrix implements it; widgets reach it through
    the engine of their window. Message thread only. */
class IModulationSlots
{
public:
    virtual ~IModulationSlots() = default;

    /** The slot (0 to 26) of the link-th modulation aimed at the parameter, counting from 0
        in slot order over the slots with a source or control; -1 when there are fewer links,
        for a negative link and for an unknown parameter. */
    virtual int findModulationSlot (int parameterIndex, int link) = 0;
};

} // namespace zarvo
