#pragma once

#include "editor/Editor.h"

namespace zarvo::test
{

/** The window's widget bound to a parameter, of a kind, the n-th in construction order. */
template <typename Widget>
Widget* findWidget (Editor& editor, int parameterIndex, int nth = 0)
{
    for (const auto& control : editor.getControls())
        if (auto* widget = dynamic_cast<Widget*> (control.get()))
            if (widget->getParameter().getIndex() == parameterIndex && nth-- == 0)
                return widget;
    return nullptr;
}

} // namespace zarvo::test
