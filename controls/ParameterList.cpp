/*
 * A label that shows a parameter's text and changes the value by vertical drag, double-click or
 * wheel. For a stepped parameter it can also change the value through a popup of value items whose
 * ids are firstValueId plus the item's position, counted from the minimum. mouseDown opens a
 * gesture for every press and mouseUp closes it; a menu choice arrives later through a callback
 * and brackets its own change. In reversed lists, values are mirrored across the range, both when
 * the items are built and when an id is read back.
 */
#include "controls/ParameterList.h"

#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"

namespace zarvo
{

namespace
{
bool isSeparatorText (const juce::String& text)
{
    // Such texts become menu separators and use up no value.
    return text.isEmpty() || text == "-" || text == "|";
}
} // namespace

ParameterList::ParameterList (int x, int y, int width, int height, BaseParameter& p,
                              bool openOnClick, const juce::StringArray* texts, bool isReversed)
    : ParameterControl (p), juce::Label ({}, {}), wheelHandler (&p), menuOnClick (openOnClick), reversed (isReversed)
{
    // The text is never edited by the user; it changes only through parameterChanged.
    setEditable (false, false, false);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centred);
    setBounds (x, y, width, height);
    setComponentID (componentId);

    // Given texts are used as they stand, whatever the parameter's curve.
    if (texts != nullptr)
    {
        itemTexts = *texts;
    }
    else if (p.getCurve() == ParameterCurve::Stepped)
    {
        // Continuous parameters never open a popup, and a wide one ("LFO1 Speed ms") would
        // make thousands of texts nobody sees.
        for (int i = (int) p.getMinimum(); i <= (int) p.getMaximum(); ++i)
            itemTexts.add (p.getTextForValue (reversed ? mirrored ((float) i) : (float) i));
    }
    setText (p.getText(), juce::dontSendNotification);
}

float ParameterList::mirrored (float value) const
{
    auto& parameter = getParameter();
    // This reflects a value within the range. With a range of 0..7, 2 becomes 5, and mirroring
    // twice gives back the original value.
    return parameter.getMaximum() + parameter.getMinimum() - value;
}

void ParameterList::parameterChanged (BaseParameter*)
{
    setText (getParameter().getText(), juce::dontSendNotification);
}

void ParameterList::setValueAndNotify (float value)
{
    getParameter().setValue (value);
    getParameter().notifyHost();
}

void ParameterList::addItemsToMenu (juce::PopupMenu& menu)
{
    // The tick is compared in item-position space, so a reversed list mirrors the value to find
    // its row.
    const float ticked = reversed ? mirrored (valueAtMouseDown) : valueAtMouseDown;
    // b advances only on value items. With minimum 0 and texts "A", "-", "B", the ids are 100000
    // and 100001.
    int b = (int) getParameter().getMinimum();
    for (const auto& text : itemTexts)
    {
        if (isSeparatorText (text))
        {
            menu.addSeparator();
            continue;
        }
        menu.addItem (firstValueId + b, text, true, (float) b == ticked);
        ++b;
    }
}

void ParameterList::menuItemChosen (int id)
{
    // Id 0 comes back when the menu is dismissed, and nothing changes.
    if (id < 1)
        return;

    // Ids below the first value id belong to the expander's own items.
    if (id < (int) getParameter().getMinimum() + firstValueId)
    {
        if (menuExpander != nullptr)
            menuExpander->handleMenuResult (this, id);
        return;
    }

    // Reading an id back undoes the mirroring. With range 0..7, reversed, id 100002 gives position
    // 2 and value 5.
    float value = (float) (id - firstValueId);
    if (reversed)
        value = mirrored (value);
    beginGesture();
    setValueAndNotify (value);
    endGesture();
}

bool ParameterList::opensPopup (const juce::MouseEvent& event) const
{
    // A right click opens the popup for any stepped parameter; a left click does so only for
    // menu-on-click lists.
    return getParameter().getCurve() == ParameterCurve::Stepped && (menuOnClick || event.mods.isRightButtonDown());
}

void ParameterList::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
}

void ParameterList::mouseDown (const juce::MouseEvent& event)
{
    // The gesture opens even when a popup follows; mouseUp closes it.
    beginGesture();
    dragStartY = event.y;
    fine = event.mods.isAltDown();
    dragStartValue = getParameter().getCurrentValue();
    // The menu ticks valueAtMouseDown, while dragStartValue is re-anchored when Alt toggles.
    valueAtMouseDown = dragStartValue;

    if (! opensPopup (event))
    {
        notifyEditorMouseDown (event);
        return;
    }

    juce::PopupMenu menu;
    if (menuExpander != nullptr)
        menuExpander->expandMenu (this, menu, true);
    addItemsToMenu (menu);
    if (menuExpander != nullptr)
        menuExpander->expandMenu (this, menu, false);

    // The menu result arrives asynchronously, so the label may already be deleted by then.
    juce::Component::SafePointer<ParameterList> safeThis (this);
    showPopupMenuAtMouse (menu, [safeThis] (int id)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (id);
    });
}

void ParameterList::dragStep (const juce::MouseEvent& event)
{
    auto& parameter = getParameter();
    // When Alt toggles mid-drag, the start point and value move to the present ones, so the change
    // of scale causes no jump.
    if (event.mods.isAltDown() != fine)
    {
        dragStartY = event.y;
        fine = event.mods.isAltDown();
        dragStartValue = parameter.getCurrentValue();
    }

    // Menu-on-click lists count upward movement as positive; other lists count downward movement.
    const float d = (float) (menuOnClick ? dragStartY - event.y : event.y - dragStartY);
    const float k = fine ? 8.0f : 1.0f;
    const float range = parameter.getMaximum() - parameter.getMinimum();
    // With range 0..100, a 50-pixel drag changes the value by 25, or by 3.125 with Alt, and the
    // result is clamped to the range.
    const float value = juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), dragStartValue - d * range / (k * 200.0f));
    parameter.setValue (value);
    parameter.notifyHost();
}

void ParameterList::mouseDrag (const juce::MouseEvent& event)
{
    dragStep (event);
    notifyEditorMouseDrag (event);
}

void ParameterList::mouseUp (const juce::MouseEvent& event)
{
    // A press that opened a popup was not passed to the editor on mouseDown, so its release is not
    // passed either.
    if (! opensPopup (event))
        notifyEditorMouseUp (event);
    juce::Label::mouseUp (event);
    endGesture();
}

void ParameterList::mouseDoubleClick (const juce::MouseEvent&)
{
    // In a menu-on-click list the click has already opened the popup, so a double-click does not
    // reset the value.
    if (menuOnClick)
        return;
    beginGesture();
    setValueAndNotify (getParameter().getDefaultValue());
    endGesture();
}

void ParameterList::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelHandler.wheel (event, wheel, menuOnClick && ! reversed);
}

} // namespace zarvo
