#pragma once

#include "editor/Editor.h"
#include "support/FindWidget.h"
#include "support/PluginInstanceFixture.h"
#include "support/UiHarness.h"

#include <memory>

namespace zarvo::test
{

/** A whole plug-in whose window a test opens (again) when it likes, with the clock, mouse,
    menus and choosers under the test's control; the window closes before the plug-in. The
    tests see the engine as the processor's base, as the window does. */
class EditorFixture : public PluginInstanceFixture<BaseProcessor>
{
protected:
    void TearDown() override
    {
        editor.reset();
        PluginInstanceFixture<BaseProcessor>::TearDown();
    }

    /** A new window, in place of the one open. */
    Editor& open()
    {
        editor.reset();
        editor.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    /** The widget bound to a parameter, of a kind, the n-th in construction order. */
    template <typename Widget>
    Widget* find (int parameterIndex, int nth = 0)
    {
        return findWidget<Widget> (*editor, parameterIndex, nth);
    }

    TestUiEnvironment ui;
    std::unique_ptr<Editor> editor;
};

} // namespace zarvo::test
