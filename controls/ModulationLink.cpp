/*
 * Implements a modulation source's handle, which works on the matrix in three ways. A left press
 * shows a window-wide overlay that draws the drag line on a timer; the release hides it and asks
 * the matrix to route the source to the parameter widget under the mouse. A right press builds a
 * menu over the slots that belong to the source and applies the choice as one undo step.
 * updateState lights the handle when any slot belongs.
 */
#include "controls/ModulationLink.h"

#include "controls/EditorLookups.h"
#include "controls/ParameterControl.h"
#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"
#include "core/BaseProcessor.h"
#include "core/GroupUndoItem.h"
#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "core/NumberText.h"

namespace zarvo
{

namespace
{
// The group name of the undo step that each menu choice records.
const juce::String matrixGroup { "Matrix" };

bool slotIsOn (BaseParameter& power)
{
    return power.getCurrentValue() > 0.5f;
}

/** The slot setting as a whole number; 0 when it is not finite. */
int slotInteger (BaseProcessor& engine, int32_t index)
{
    const float v = engine.getParameter (index)->getCurrentValue();
    // Clamped before the cast so the result stays in range: 3.7 gives 3, 1e9 gives 1000000, and
    // NaN or infinity gives 0.
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : 0;
}
} // namespace

//==============================================================================
ModulationLink::ModulationLink (int x, int y, const FilmStrip* s, int source)
    : juce::ToggleButton (juce::String()), strip (s), sourceIndex (source)
{
    setComponentID (componentId);
    // Clicks never toggle it and clicked does nothing; the mouse handlers below do all the work.
    setClickingTogglesState (false);
    setWantsKeyboardFocus (false);
    setTriggeredOnMouseDown (false);
    setBounds (x, y, strip != nullptr ? strip->getFrameWidth() : 0, strip != nullptr ? strip->getFrameHeight() : 0);
    overlay = std::make_unique<Overlay> (*this);
}

ModulationLink::~ModulationLink()
{
    // Reset while the link still exists, since the overlay refers to it; the overlay's destructor
    // takes it out of the window.
    overlay.reset();
}

void ModulationLink::paintButton (juce::Graphics& g, bool, bool)
{
    if (strip != nullptr)
        strip->drawFrame (g, getToggleState() ? 1 : 0, getLocalBounds());
}

void ModulationLink::clicked (const juce::ModifierKeys&)
{
}

bool ModulationLink::slotBelongs (BaseProcessor& engine, int slot) const
{
    if (slot < 0 || slot >= MatrixSlot::count)
        return false;
    const int s = slotInteger (engine, MatrixSlot::source (slot));
    const int c = slotInteger (engine, MatrixSlot::control (slot));
    // Values at or past ModSource::count are out of range, and a slot with neither a positive
    // source nor a positive control routes nothing. Source 3 with control 0 belongs to link 3, and
    // so does source 5 with control 3.
    if (s >= ModSource::count || c >= ModSource::count || (s <= 0 && c <= 0))
        return false;
    if (s != sourceIndex && c != sourceIndex)
        return false;
    // A slot whose target names no existing parameter does not count.
    return MatrixSlot::findTarget (engine, slot) != nullptr;
}

void ModulationLink::updateState()
{
    bool lit = false;
    if (auto* engine = findProcessor (this))
        for (int slot = 0; slot < MatrixSlot::count && ! lit; ++slot)
            lit = slotBelongs (*engine, slot);
    setToggleState (lit, juce::dontSendNotification);
}

//==============================================================================
void ModulationLink::fillMenu (juce::PopupMenu& menu)
{
    auto* engine = findProcessor (this);
    if (engine == nullptr)
        return;

    bool anyOn = false, anyOff = false;
    int n = 0;
    // Items are numbered from 1 in slot order over the belonging slots; applyMenuResult counts
    // them in the same order to map item n back to its slot.
    for (int slot = 0; slot < MatrixSlot::count; ++slot)
    {
        if (! slotBelongs (*engine, slot))
            continue;
        const bool on = slotIsOn (*engine->getParameter (MatrixSlot::power (slot)));
        const float depth = engine->getParameter (MatrixSlot::depth (slot))->getCurrentValue();
        const auto* target = MatrixSlot::findTarget (*engine, slot);
        // target is not null here because slotBelongs checked it. The depth is the raw parameter
        // value, shown with two decimals.
        menu.addItem (++n, target->getName() + " [" + formatFixedNumber (depth, 2) + "]", true, on);
        anyOn = anyOn || on;
        anyOff = anyOff || ! on;
    }

    if (n == 0)
    {
        // Disabled, so a menu with no assigned parameters offers nothing to choose.
        menu.addItem (noParametersId, "[No parameters assigned]", false, false);
        return;
    }

    menu.addSeparator();
    // Each bulk item appears only when it would change a slot: Disable All when some slots are on,
    // Enable All when some are off.
    if (anyOn)
        menu.addItem (disableAllId, "Disable All");
    if (anyOff)
        menu.addItem (enableAllId, "Enable All");
    menu.addItem (removeAllId, "Remove All");
}

void ModulationLink::applyMenuResult (int id)
{
    auto* engine = findProcessor (this);
    // Id 0 means the menu was dismissed.
    if (id < 1 || engine == nullptr)
        return;

    // The whole choice is one undo step, even when it changes nothing.
    if (auto* undo = engine->getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (*engine, matrixGroup));

    int item = 0;
    for (int slot = 0; slot < MatrixSlot::count; ++slot)
    {
        if (! slotBelongs (*engine, slot))
            continue;
        // item follows fillMenu's numbering, so with belonging slots 2 and 5, id 2 toggles slot 5.
        ++item;
        auto& power = *engine->getParameter (MatrixSlot::power (slot));

        if (id == disableAllId)
        {
            power.setValue (0.0f);
        }
        else if (id == enableAllId)
        {
            power.setValue (1.0f);
        }
        else if (id == removeAllId)
        {
            // Removal returns the slot's source, control and depth to their defaults with power
            // on; the target block's default is restored and its asynchronous update is triggered.
            power.setValue (1.0f);
            for (int32_t index : { MatrixSlot::source (slot), MatrixSlot::control (slot), MatrixSlot::depth (slot) })
                engine->getParameter (index)->resetToDefault();
            if (auto* block = engine->getDataBlock (MatrixSlot::targetBlock (slot)))
            {
                block->restoreDefault();
                block->triggerAsyncUpdate();
            }
        }
        else if (id == item)
        {
            power.setValue (slotIsOn (power) ? 0.0f : 1.0f);
        }
    }
}

//==============================================================================
void ModulationLink::mouseDown (const juce::MouseEvent& event)
{
    // A left press starts a drag, and the overlay stays shown until mouseUp.
    if (! event.mods.isRightButtonDown())
    {
        overlay->show();
        return;
    }

    juce::PopupMenu menu;
    fillMenu (menu);
    juce::Component::SafePointer<ModulationLink> safeThis (this);
    showPopupMenuAtMouse (menu, [safeThis] (int id)
    {
        if (safeThis != nullptr)
            safeThis->applyMenuResult (id);
    });
}

void ModulationLink::mouseDrag (const juce::MouseEvent&)
{
    // The overlay follows the mouse on its own timer.
}

void ModulationLink::mouseUp (const juce::MouseEvent& event)
{
    // A right-button release ends no drag; its menu came from mouseDown.
    if (event.mods.isRightButtonDown())
        return;

    overlay->hide();
    auto* editor = findMainComponent (this);
    if (editor == nullptr)
        return;
    auto* engine = editor->getProcessor();
    auto* matrix = engine != nullptr ? engine->getModulationMatrix() : nullptr;
    auto* target = editor->getParameterControlUnderMouse();
    if (target == nullptr || matrix == nullptr)
        return;

    const int index = target->getParameter().getIndex();
    matrix->addModulation (index, sourceIndex);
    // The knob shows the newest link: the last of its slots (when every slot was in use,
    // that is the last one there was).
    if (target->showsModulationLinks())
        target->selectModulationLink (matrix->findSlotsAimedAt (index).count - 1);
}

//==============================================================================
ModulationLink::Overlay::Overlay (ModulationLink& owner) : link (owner)
{
    // Because it passes clicks through, it never takes the mouse from the widgets it covers.
    setInterceptsMouseClicks (false, false);
    // The pulse runs over pulseMs, timed by the environment's millisecond counter.
    pulse.init (pulseMs, UiEnvironment::get().getMillisecondCounter());
}

ModulationLink::Overlay::~Overlay()
{
    hide();
}

void ModulationLink::Overlay::show()
{
    auto* editor = findMainComponent (&link);
    auto* window = editor != nullptr ? editor->getWindowComponent() : nullptr;
    if (window == nullptr)
        return;
    // Spans the window and is raised over its other children without taking focus; the timer then
    // repaints it every 50 ms.
    setBounds (window->getLocalBounds());
    setVisible (true);
    window->addAndMakeVisible (*this);
    toFront (false);
    startTimer (frameIntervalMs);
}

void ModulationLink::Overlay::hide()
{
    // Removes it only when it has a parent, so hiding an overlay that was never shown just stops
    // the timer.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    stopTimer();
}

void ModulationLink::Overlay::timerCallback()
{
    pulse.tick (UiEnvironment::get().getMillisecondCounter());
    repaint();
}

void ModulationLink::Overlay::paint (juce::Graphics& g)
{
    auto* editor = findMainComponent (&link);
    if (editor == nullptr || link.getParentComponent() == nullptr)
        return;

    auto* target = editor->getParameterControlUnderMouse();
    const auto linkBounds = link.getBounds();
    // The line starts at the link's centre, converted from the link's parent into overlay
    // coordinates.
    const auto start = getLocalPoint (link.getParentComponent(),
                                      juce::Point<int> (linkBounds.getX() + linkBounds.getWidth() / 2,
                                                        linkBounds.getY() + linkBounds.getHeight() / 2)).toFloat();
    auto end = getLocalPoint (nullptr, UiEnvironment::get().getMousePosition());
    const float f = pulse.fraction();

    if (target != nullptr)
    {
        auto& component = target->getControlComponent();
        if (auto* parent = component.getParentComponent())
        {
            // The dot shrinks from 16 px at fraction 0 to 2 px at fraction 1.
            const float size = (1.0f - f) * 14.0f + 2.0f;
            // Over a widget, the line ends at the widget's centre instead of at the mouse.
            end = getLocalPoint (parent, component.getBounds().getCentre()).toFloat();
            const auto dot = juce::Rectangle<float> (size, size).withCentre (end);
            g.setColour (juce::Colours::white.withAlpha (0.75f));
            g.fillEllipse (dot);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (dot, 1.0f);
        }
    }

    // The dashes seem to travel as the pulse runs: the pattern starts with the gap in the
    // pulse's first half.
    static constexpr float dashes[] = { 2.0f, 2.0f };
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    // The last argument, the dash index to start from, flips at fraction 0.5.
    g.drawDashedLine ({ start, end }, dashes, 2, 1.5f, f > 0.5f ? 1 : 0);
}

} // namespace zarvo
