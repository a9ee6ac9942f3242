/*
 * Implements three buttons drawn from FilmStrip frames. UIClickButton is momentary and swaps its
 * normal frame with setActive; UISwitch toggles on mouse-down, paints the frame of its 0 or 1
 * value and silently undoes a right-button toggle; MenuButton latches down, opens the menu its
 * subclass builds and is released through menuItemChosen. The listener passed to a constructor
 * goes to the UIControl overload of addListener, which ignores null.
 */
#include "controls/UIButtons.h"

#include "controls/UiEnvironment.h"

namespace zarvo
{

namespace
{
// Normal and over images share normalFrame, so hovering changes nothing; both frame numbers pass
// through clampFrame first, and a hit threshold of 0 makes the whole bounds clickable.
void setStripImages (juce::ImageButton& button, const FilmStrip& strip, int normalFrame, int downFrame)
{
    const auto normal = strip.getFrame (strip.clampFrame (normalFrame));
    const auto down = strip.getFrame (strip.clampFrame (downFrame));
    // A default juce::Colour is transparent, so no state gets an overlay tint.
    const juce::Colour none;
    button.setImages (false, true, true,
                      normal, 1.0f, none,
                      normal, 1.0f, none,
                      down, 1.0f, none,
                      0.0f);
}
} // namespace

//==============================================================================
UIClickButton::UIClickButton (int x, int y, const FilmStrip* s, UICOntrolListener* listener) : strip (s)
{
    setClickingTogglesState (false);
    // active starts false, so this call is not skipped and installs frame 0 as normal and frame 1
    // as down.
    setActive (true);
    if (strip != nullptr)
        setBounds (x, y, strip->getFrameWidth(), strip->getFrameHeight());
    else
        setBounds (x, y, 0, 0);
    addListener (listener);
}

UIClickButton::UIClickButton (UICOntrolListener* listener)
{
    setClickingTogglesState (false);
    // Set directly, as with no strip there are no images for setActive to choose.
    active = true;
    setBounds (0, 0, 470, 110);
    addListener (listener);
}

void UIClickButton::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;

    if (strip == nullptr)
        return;
    // An inactive button shows its greyed frame 1 only when the strip has a third frame.
    const int normalFrame = active ? 0 : (strip->getFrameCount() > 2 ? 1 : 0);
    // The pressed frame is 1 whether the button is active or not.
    setStripImages (*this, *strip, normalFrame, 1);
}

void UIClickButton::clicked()
{
    if (! active)
        setToggleState (false, juce::dontSendNotification);

    UIControl::setValue (1, true);
    // The reset to 0 sends nothing, so each click produces exactly one notification.
    UIControl::setValue (0, false);
}

void UIClickButton::mouseDown (const juce::MouseEvent& event)
{
    rightClicked = event.mods.isRightButtonDown();
    juce::ImageButton::mouseDown (event);
}

void UIClickButton::mouseUp (const juce::MouseEvent& event)
{
    // Set before the base handler, which runs clicked() when this release completes a click, so
    // listeners told from there read this release's button.
    rightClicked = event.mods.isRightButtonDown();
    juce::ImageButton::mouseUp (event);
}

//==============================================================================
UISwitch::UISwitch (int x, int y, const FilmStrip* s, UICOntrolListener* listener) : strip (s)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setTriggeredOnMouseDown (true);
    if (strip != nullptr)
        setBounds (x, y, strip->getFrameWidth(), strip->getFrameHeight());
    else
        setBounds (x, y, 0, 0);
    addListener (listener);
}

void UISwitch::setValue (int32_t newValue, bool notify)
{
    // Any positive value is on; zero and negatives are off.
    const bool on = newValue > 0;
    if (getToggleState() != on)
        setToggleState (on, juce::dontSendNotification);
    if (notify)
        sendChange();
}

int32_t UISwitch::getValue() const
{
    return getToggleState() ? 1 : 0;
}

void UISwitch::mouseDown (const juce::MouseEvent& event)
{
    rightButtonDown = event.mods.isRightButtonDown();
    juce::ToggleButton::mouseDown (event);
}

void UISwitch::clicked (const juce::ModifierKeys& modifiers)
{
    if (rightButtonDown || modifiers.isRightButtonDown())
    {
        // The toggle already flipped: flip it back and tell nobody.
        setToggleState (! getToggleState(), juce::dontSendNotification);
        return;
    }
    // A left click: the base class already flipped the toggle, so listeners read the new state.
    sendChange();
}

void UISwitch::paintButton (juce::Graphics& g, bool, bool)
{
    // getValue's 0 or 1 picks the frame.
    if (strip != nullptr)
        strip->drawFrame (g, getValue(), getLocalBounds());
}

//==============================================================================
MenuButton::MenuButton (int x, int y, const FilmStrip* s) : strip (s)
{
    // Without a strip the button gets no images and its bounds are never set.
    if (strip != nullptr)
    {
        setStripImages (*this, *strip, 0, 1);
        setBounds (x, y, strip->getFrameWidth(), strip->getFrameHeight());
    }
    setClickingTogglesState (true);
}

MenuButton::~MenuButton() = default;

void MenuButton::menuItemChosen (int)
{
    setToggleState (false, juce::dontSendNotification);
}

void MenuButton::clicked()
{
    // The toggle has already flipped when clicked() runs, so only the click that latches the
    // button down opens the menu; a click that releases it does nothing more.
    if (! getToggleState())
        return;

    juce::PopupMenu menu;
    buildMenu (menu);
    // The menu is asynchronous and the button may be deleted before an id arrives; a dismissed
    // menu sends 0, which still reaches menuItemChosen and releases the button.
    juce::Component::SafePointer<MenuButton> safeThis (this);
    showPopupMenuAtMouse (menu, [safeThis] (int id)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (id);
    });
}

} // namespace zarvo
