#pragma once

// Parts of a sound that plays everything at once, set on the engine as a state or the window
// sets them.

#include "core/BaseProcessor.h"
#include "core/MatrixSlots.h"
#include "core/ParameterIds.h"

namespace zarvo::test
{

/** "FX Power", every insert effect and the glitch on. */
inline void switchOnEveryEffect (BaseProcessor& engine)
{
    for (int index : { (int) Param::fxPower, (int) Param::glitchPower })
        engine.getParameter (index)->setValue (1.0f);
    for (int index = Param::distortionPower; index <= Param::compressorPower; ++index)
        engine.getParameter (index)->setValue (1.0f);
}

/** The matrix slot powered and aimed at the target parameter with a source, an amount control
    and a depth in percent. */
inline void aimMatrixSlot (BaseProcessor& engine, int slot, int source, int control, float depthPercent, int32_t target)
{
    engine.getParameter (MatrixSlot::source (slot))->setValue ((float) source);
    engine.getParameter (MatrixSlot::control (slot))->setValue ((float) control);
    engine.getParameter (MatrixSlot::depth (slot))->setValue (depthPercent);
    engine.getParameter (MatrixSlot::power (slot))->setValue (1.0f);
    const auto uuid = engine.getParameter (target)->getUuid();
    engine.getDataBlock (MatrixSlot::targetBlock (slot))->replaceData (uuid.data(), uuid.size());
}

} // namespace zarvo::test
