#pragma once

#include "controls/UIControl.h"

namespace zarvo::test
{

/** Counts the changes a widget reports to its listeners. */
struct CountingListener : UICOntrolListener
{
    void uiControlChanged (UIControl*) override { ++told; }
    int told = 0;
};

} // namespace zarvo::test
