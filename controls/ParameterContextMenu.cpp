// The context menu every parameter widget shares: modulation, MIDI learn and the lock.

#include "controls/ParameterControl.h"

#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"
#include "core/BaseProcessor.h"
#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "core/NumberText.h"

namespace zarvo
{

namespace
{
// A "|" entry marks a group boundary in the source list, not a source.
bool isSeparatorName (const char* name)
{
    return juce::String (name) == "|";
}

/** The source's name without the list's separators ("---" for none, "Amp Env" for 1, ...);
    empty for an index outside the names. */
juce::String modSourceName (int source)
{
    // Separators are skipped without counting, so index counts real names only.
    int index = 0;
    for (const char* name : kModSourceNames)
    {
        if (isSeparatorName (name))
            continue;
        if (index++ == source)
            return name;
    }
    return {};
}

/** The engine and matrix a widget's parameter belongs to; both null when either is missing,
    or when the widget claims to be a modulation knob without showing links. */
struct MatrixAccess
{
    BaseProcessor* engine = nullptr;
    IModulationMatrix* matrix = nullptr;

    // True only when both pointers are set, so callers give up when the owner is not an engine or
    // has no matrix.
    explicit operator bool() const noexcept { return engine != nullptr && matrix != nullptr; }
};

MatrixAccess matrixAccessFor (ParameterControl& control)
{
    auto& component = control.getControlComponent();
    // A modulation knob that is not showing links gets no modulation menu at all.
    if (component.getComponentID().contains ("ModulationKnob") && ! control.showsModulationLinks())
        return {};
    auto* engine = dynamic_cast<BaseProcessor*> (control.getParameter().getOwner());
    if (engine == nullptr)
        return {};
    // The matrix pointer may still be null; operator bool then reports no access.
    return { engine, engine->getModulationMatrix() };
}

juce::PopupMenu addModulationMenu()
{
    juce::PopupMenu menu;
    // The first name is the "no source" entry and gets no item. The rest are numbered from
    // addModulationId in list order, so source s gets id addModulationId + s - 1, which
    // contextMenuItemChosen turns back into s.
    int id = ParameterControl::addModulationId;
    bool first = true;
    for (const char* name : kModSourceNames)
    {
        if (first) // "---": no source to add
        {
            first = false;
            continue;
        }
        if (isSeparatorName (name))
        {
            // A separator is added only after some item, so the menu never opens with one.
            if (menu.getNumItems() > 0)
                menu.addSeparator();
            continue;
        }
        menu.addItem (id++, name, true, false);
    }
    return menu;
}

juce::String slotText (BaseProcessor& engine, int slot)
{
    const float depth = engine.getParameterValue (MatrixSlot::depth (slot), true, false);
    // Power counts as on above one half.
    const bool powered = engine.getParameterValue (MatrixSlot::power (slot), true, false) > 0.5f;
    const int source = (int) engine.getParameterValue (MatrixSlot::source (slot), true, true);

    // Gives the source name, the depth in brackets with a percent sign, and ", Disabled" for a
    // slot that is switched off.
    auto text = modSourceName (source) + " [" + formatFixedNumber (depth, 2, true) + "%]";
    if (! powered)
        text << ", Disabled";
    return text;
}
} // namespace

//==============================================================================
void ParameterControl::fillContextMenu (juce::PopupMenu& menu)
{
    // Without an engine and a matrix, the caller's menu is left as it was.
    const auto access = matrixAccessFor (*this);
    if (! access)
        return;

    auto& engine = *access.engine;
    auto& parameter = getParameter();
    const int index = parameter.getIndex();

    menu.addSubMenu ("Add Modulation", addModulationMenu());

    // These are the slots aimed at this parameter, in the matrix's order. The place n in this list
    // is what modulationLinkId is offset by and what selectModulationLink takes.
    const auto slots = access.matrix->findSlotsAimedAt (index);
    if (slots.count > 0)
    {
        menu.addSeparator();
        bool anyPowered = false;
        int n = 0;
        for (int slot : slots)
        {
            anyPowered = anyPowered || engine.getParameterValue (MatrixSlot::power (slot), true, false) > 0.5f;
            // Ticked only on a widget that shows links, and only for the link it currently shows.
            const bool shown = showsModulationLinks() && getSelectedModulationLink() == n;
            menu.addItem (modulationLinkId + n, slotText (engine, slot), true, shown);
            ++n;
        }
        menu.addSeparator();
        // A single toggle: if any slot is powered the menu offers to disable all of them,
        // otherwise to enable all of them.
        if (anyPowered)
            menu.addItem (disableAllModulationsId, "Disable All Modulations");
        else
            menu.addItem (enableAllModulationsId, "Enable All Modulations");
        menu.addItem (removeAllModulationsId, "Remove All Modulations");
    }

    auto& midiMap = engine.getMidiMap();
    menu.addSeparator();
    // This offers to stop learning only when this parameter is the current learn target.
    if (midiMap.getLearnTarget() == index)
        menu.addItem (stopMidiLearnId, "Stop Midi Learn");
    else
        menu.addItem (startMidiLearnId, "Start Midi Learn");

    // A mapped controller adds a greyed-out line naming it and an item to clear the mapping.
    if (const int controller = midiMap.findController (index); controller >= 0)
    {
        menu.addItem (midiControllerInfoId, "MidiCC [CC" + juce::String (controller) + "]", false, false);
        menu.addItem (clearMidiControllerId, "Clear MidiCC");
    }

    // Ticked while the parameter is locked; choosing it flips the lock.
    menu.addItem (lockId, "Lock", true, parameter.isLocked());
}

void ParameterControl::showContextMenu (ParameterControl* control)
{
    if (control == nullptr)
        return;

    juce::PopupMenu menu;
    control->fillContextMenu (menu);

    // The menu returns its choice later, and the widget may be deleted by then; the SafePointer
    // turns that case into no call.
    juce::Component::SafePointer<juce::Component> safeComponent (&control->getControlComponent());
    showPopupMenuAtMouse (menu, [safeComponent] (int id)
    {
        if (auto* component = safeComponent.getComponent())
            contextMenuItemChosen (id, component);
    });
}

void ParameterControl::contextMenuItemChosen (int id, juce::Component* component)
{
    // Id 0 means the menu was dismissed without a choice.
    if (id == 0 || component == nullptr)
        return;
    // A cross-cast from Component, which succeeds for widgets that inherit both, such as
    // TrackControl.
    auto* control = dynamic_cast<ParameterControl*> (component);
    if (control == nullptr)
        return;
    // Looked up again because engine and matrix state may have changed while the menu was open.
    const auto access = matrixAccessFor (*control);
    if (! access)
        return;

    auto& parameter = control->getParameter();
    const int index = parameter.getIndex();
    auto& matrix = *access.matrix;
    auto& midiMap = access.engine->getMidiMap();
    // Counted before adding, so this is the place the new slot takes if it comes after the
    // existing ones.
    const int count = matrix.findSlotsAimedAt (index).count;

    if (id >= addModulationId && id <= lastAddModulationId)
    {
        // Turns the id back into the source number: 1000 is source 1 and 1020 is source 21.
        matrix.addModulation (index, id - addModulationId + 1);
        // The new slot's place when it lies after the existing ones; with every slot in use
        // it names none, and the knob shows no link.
        if (control->showsModulationLinks())
            control->selectModulationLink (count);
        return;
    }

    if (id >= modulationLinkId && id <= lastModulationLinkId)
    {
        // The offset is the link's place as fillContextMenu numbered it.
        if (control->showsModulationLinks())
            control->selectModulationLink (id - modulationLinkId);
        return;
    }

    // midiControllerInfoId and any unknown id fall to default and do nothing.
    switch (id)
    {
        case enableAllModulationsId:  matrix.setModulationsEnabled (index, true); break;
        case disableAllModulationsId: matrix.setModulationsEnabled (index, false); break;
        case removeAllModulationsId:  matrix.clearModulations (index); break;
        case stopMidiLearnId:         midiMap.setLearnTarget (index, false); break;
        case startMidiLearnId:        midiMap.setLearnTarget (index, true); break;
        case clearMidiControllerId:   midiMap.unmapParameter (index); break;
        case lockId:                  parameter.setLocked (! parameter.isLocked()); break;
        default: break;
    }
}

} // namespace zarvo
