#pragma once

// A whole plug-in whose matrix slots a test sets directly (as a state or the matrix page
// does), and menus written out as rows a table can compare.

#include "controls/ParameterKnob.h"
#include "core/MatrixSlots.h"
#include "core/ParameterIds.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"
#include "support/UiHarness.h"

#include <string>
#include <vector>

namespace zarvo::test
{

/** One menu item as "id text", with " (off)" when disabled and " [x]" when ticked; a
    separator is "---" and a submenu "sub:" followed by its text. */
inline std::vector<std::string> menuRows (const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (const auto& item : TestUiEnvironment::itemsOf (menu))
    {
        if (item.isSeparator)
            rows.push_back ("---");
        else if (item.subMenu != nullptr)
            rows.push_back ("sub:" + item.text.toStdString());
        else
            rows.push_back (std::to_string (item.itemID) + " " + item.text.toStdString()
                            + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " [x]" : ""));
    }
    return rows;
}

/** The submenu of a menu's item with that text (empty when there is none). */
inline juce::PopupMenu subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto& item : TestUiEnvironment::itemsOf (menu))
        if (item.text == text && item.subMenu != nullptr)
            return *item.subMenu;
    return {};
}

/** A knob that shows one of its parameter's links, as the modulation knob does. */
class LinkShowingKnob : public ParameterKnob
{
public:
    explicit LinkShowingKnob (BaseParameter& p, int x = 0, int y = 0) : ParameterKnob (x, y, nullptr, p, 0, 0)
    {
        setComponentID ("ParameterControl/ModulationKnob");
    }
    bool showsModulationLinks() const noexcept override { return true; }
    int getSelectedModulationLink() const noexcept override { return selected; }
    void selectModulationLink (int link) override { selected = link; }

    int selected = 0;
};

class MatrixFixture : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        settle();
        // Every slot empty and no controller mapped, whatever the start-up sound holds.
        for (int slot = 0; slot < MatrixSlot::count; ++slot)
            aim (slot, -1, 0, 0, 0.0f, true);
        engine->getMidiMap().clear();
        engine->getMidiMap().setLearnTarget (-1, false);
        settle();
    }

    void set (int32_t index, float value) { engine->getParameter (index)->setValue (value); }
    float get (int32_t index) const { return engine->getParameter (index)->getCurrentValue(); }

    /** The slot aimed at a parameter (none for -1) with a source, a control, a depth in
        percent and its power. */
    void aim (int slot, int32_t parameter, int source, int control, float depthPercent, bool powered)
    {
        set (MatrixSlot::source (slot), (float) source);
        set (MatrixSlot::control (slot), (float) control);
        set (MatrixSlot::depth (slot), depthPercent);
        set (MatrixSlot::power (slot), powered ? 1.0f : 0.0f);
        ParameterUuid uuid {};
        if (auto* p = engine->getParameter (parameter))
            uuid = p->getUuid();
        setTargetBytes (slot, uuid);
    }

    void setTargetBytes (int slot, const ParameterUuid& uuid)
    {
        engine->getDataBlock (MatrixSlot::targetBlock (slot))->replaceData (uuid.data(), uuid.size());
    }

    /** The slots aimed at the parameter, in slot order. */
    std::vector<int> slotsOf (int32_t parameter)
    {
        const auto list = engine->getModulationMatrix()->findSlotsAimedAt (parameter);
        return { list.begin(), list.end() };
    }

    size_t undoSteps() const { return engine->getUndoStack()->getNumUndoSteps(); }

    /** Delivers the posted notifications and runs one tick of the audio thread, in which the
        glides of the values set take their step (the engine is not prepared: one step
        arrives), so smoothed reads see them. */
    void settle()
    {
        dispatchPendingMessages();
        engine->advanceTick();
    }
};

} // namespace zarvo::test
