#pragma once

#include "controls/FilmStrip.h"
#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** A push button drawn from a strip: a click pulses its value 0 -> 1 -> 0, so listeners see
    1 while they are told. Inactive buttons still click; only their look differs (the undo and
    redo buttons grey out). A listener tells a right click from a left by wasRightClicked. */
class UIClickButton : public UIControl,
                      public juce::ImageButton
{
public:
    UIClickButton (int x, int y, const FilmStrip* strip, UICOntrolListener* listener);
    /** Without a strip: no images, bounds (0, 0, 470, 110) (the window's size area). */
    explicit UIClickButton (UICOntrolListener* listener);

    using UIControl::addListener;
    using juce::Button::addListener;
    using UIControl::removeListener;
    using juce::Button::removeListener;

    /** Records the state and, with a strip, gives the button the images of that state. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    bool wasRightClicked() const noexcept { return rightClicked; }

    using juce::Button::clicked;
    void clicked() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    const FilmStrip* strip = nullptr;
    bool active = false;
    bool rightClicked = false;
};

/** A two-state switch (frame 0 off, frame 1 on) that toggles when the left button goes down.
    A right click never changes it. */
class UISwitch : public UIControl,
                 public juce::ToggleButton
{
public:
    UISwitch (int x, int y, const FilmStrip* strip, UICOntrolListener* listener);

    using UIControl::addListener;
    using juce::Button::addListener;
    using UIControl::removeListener;
    using juce::Button::removeListener;

    /** Sets the toggle without the toolkit's notification; with notify, tells the listeners. */
    void setValue (int32_t newValue, bool notify) override;
    int32_t getValue() const override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override { juce::ToggleButton::mouseUp (event); }
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    const FilmStrip* strip = nullptr;
    // The toolkit reports a toggling click with the modifiers of the moment, not the event's:
    // the button pressed is taken from the mouse-down event itself.
    bool rightButtonDown = false;
};

/** An image button that opens a popup menu its subclass builds; it stays down while the menu
    is open and pops up again when an item is chosen or the menu is dismissed. */
class MenuButton : public juce::ImageButton
{
public:
    MenuButton (int x, int y, const FilmStrip* strip);
    ~MenuButton() override;

    virtual void buildMenu (juce::PopupMenu& menu) = 0;
    /** Default: releases the button without notification. */
    virtual void menuItemChosen (int id);

    using juce::Button::clicked;
    void clicked() override;

private:
    const FilmStrip* strip = nullptr;
};

} // namespace zarvo
