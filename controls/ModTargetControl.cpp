/*
 * Shows and edits the target of one matrix slot, kept as a parameter identity in the slot's data
 * block. The label text comes from reading that identity through the block's shared copy and
 * looking the parameter up. A click ticks the current target in a menu that all controls share and
 * shows it; a choice writes the new identity back and triggers the block's asynchronous update.
 * The free functions build that shared menu, with each group's child submenus before its own
 * parameters.
 */
#include "controls/ModTargetControl.h"

#include "controls/MenuTicks.h"
#include "controls/UiEnvironment.h"
#include "core/BaseProcessor.h"
#include "core/DataBlock.h"
#include "core/ParameterGroup.h"

namespace zarvo
{

ModTargetControl::ModTargetControl (int y, const ParameterManager& p, DataBlock* targetBlock, juce::PopupMenu* sharedMenu)
    : juce::Label ({}, {}), parameters (p), block (targetBlock), menu (sharedMenu)
{
    setBounds (908, y, 340, 28);
    setJustificationType (juce::Justification::centred);
    setEditable (false, false, false);
    if (block != nullptr)
        block->addListener (this);
    // Sets the first text; without a block findTarget returns null, so the label shows "---".
    blockChanged (block);
}

ModTargetControl::~ModTargetControl()
{
    if (block != nullptr)
        block->removeListener (this);
}

BaseParameter* ModTargetControl::findTarget() const
{
    // Through the shared copy: a host's thread may be loading a state into the block.
    ParameterUuid uuid {};
    // A read shorter than the identity, as from a block of another size, means no target.
    if (block == nullptr || block->readSharedCopy (uuid.data(), uuid.size()) != uuid.size())
        return nullptr;
    return uuid == ParameterUuid {} ? nullptr : parameters.findParameterById (uuid);
}

void ModTargetControl::blockChanged (DataBlock*)
{
    auto* target = findTarget();
    setText (target != nullptr ? target->getName() : juce::String (noTargetText), juce::dontSendNotification);
}

void ModTargetControl::menuItemChosen (int id)
{
    if (id == 0 || block == nullptr)
        return;

    ParameterUuid uuid {};
    // Id 2 is parameter 0 and id 7 is parameter 5; noTargetId and ids past the last parameter keep
    // the default identity, which clears the target.
    const int index = id - firstParameterId;
    if (id >= firstParameterId && index < parameters.getNumParameters())
        if (auto* parameter = parameters.getParameter (index))
            uuid = parameter->getUuid();

    // The audio thread reads the target through the block's shared copy, which this updates.
    block->replaceData (uuid.data(), uuid.size());
    block->triggerAsyncUpdate();
}

void ModTargetControl::mouseDown (const juce::MouseEvent&)
{
    if (menu == nullptr)
        return;
    auto* target = findTarget();
    tickId (*menu, target != nullptr ? target->getIndex() + firstParameterId : noTargetId);

    // The choice may come after this control is gone; the SafePointer then reads null and the
    // choice is dropped.
    juce::Component::SafePointer<ModTargetControl> self (this);
    showPopupMenuAtMouse (*menu, [self] (int id)
    {
        if (self != nullptr)
            self->menuItemChosen (id);
    });
}

//==============================================================================
void addModTargetGroupMenu (juce::PopupMenu& parent, const ParameterGroup& group, const ParameterManager& parameters)
{
    juce::PopupMenu submenu;
    for (const auto& child : group.children)
        if (child != nullptr)
            addModTargetGroupMenu (submenu, *child, parameters);
    for (int index : group.parameters)
        if (auto* parameter = parameters.getParameter (index))
            submenu.addItem (index + ModTargetControl::firstParameterId, parameter->getName(), true, false);
    parent.addSubMenu (group.name, submenu);
}

void buildModTargetMenu (juce::PopupMenu& menu, const BaseProcessor& engine)
{
    menu.addItem (ModTargetControl::noTargetId, ModTargetControl::noTargetText, true, false);
    menu.addSeparator();
    for (const auto& group : engine.getGroupRegistry().getRoot().children)
        if (group != nullptr)
            addModTargetGroupMenu (menu, *group, engine);
}

} // namespace zarvo
