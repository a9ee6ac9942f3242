#pragma once

#include "core/BaseProcessor.h"

namespace zarvo::test
{

/** Sets a parameter of the processor to x normalised (0..1 over its range), as a widget does. */
inline void setNormalised (BaseProcessor& processor, int index, float x)
{
    auto* p = processor.getParameter (index);
    p->setValue (p->denormalise (x));
}

} // namespace zarvo::test
