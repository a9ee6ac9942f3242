#pragma once

#include "core/BlockListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class BaseParameter;
class BaseProcessor;
class DataBlock;
class ParameterManager;
struct ParameterGroup;

/** The target of one matrix slot: shows the name of the parameter whose identity the slot's
    16-byte target block holds ("---" for none), and picks another from the menu of every
    parameter by group, which all slots share. Choosing writes the block (the audio thread
    reads it through its shared copy); no undo step is recorded.

    Message thread only. */
class ModTargetControl : public juce::Label,
                         public BlockListener
{
public:
    static constexpr const char* noTargetText = "---";
    /** Menu ids: "---" is 1, parameter i is i + 2. */
    static constexpr int noTargetId = 1;
    static constexpr int firstParameterId = 2;

    ModTargetControl (int y, const ParameterManager& parameters, DataBlock* targetBlock, juce::PopupMenu* sharedMenu);
    ~ModTargetControl() override;

    /** The parameter the block names, or null (no target, a block of another size, or an
        identity no parameter has). */
    BaseParameter* findTarget() const;

    void blockChanged (DataBlock* block) override;
    /** 0: dismissed; a parameter's id: its identity; anything else: no target. */
    void menuItemChosen (int id);

    /** Ticks the current target (or "---") in the shared menu and shows it. */
    void mouseDown (const juce::MouseEvent& event) override;

private:
    const ParameterManager& parameters;
    DataBlock* block = nullptr;
    juce::PopupMenu* menu = nullptr;
};

/** Fills the menu every target control shares: "---", a separator, then one submenu per
    top-level parameter group of the engine, in tree order. */
void buildModTargetMenu (juce::PopupMenu& menu, const BaseProcessor& engine);

/** Adds the group as a submenu of the parent: one submenu per child group (in tree order),
    then one item per parameter of the group (id = index + 2, its name). */
void addModTargetGroupMenu (juce::PopupMenu& parent, const ParameterGroup& group, const ParameterManager& parameters);

} // namespace zarvo
