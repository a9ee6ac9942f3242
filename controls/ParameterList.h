#pragma once

#include "controls/MouseWheelHandler.h"
#include "controls/ParameterControl.h"

namespace zarvo
{

/** A label showing a parameter's value text. It is dragged vertically (200 pixels over the
    whole range, 1600 with Alt), or, for a stepped parameter, opens a popup list on a click
    (menu-on-click) or a right click. Reversed lists show their values from the top down.

    Popup item ids are 100000 + the value, so the window's own items (the expander's) stay
    below them. */
class ParameterList : public ParameterControl,
                      public juce::Label
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterList";
    static constexpr int firstValueId = 100000;

    /** Adds the window's own items before and after the values, and takes their results. */
    class MenuExpander
    {
    public:
        virtual ~MenuExpander() = default;
        virtual void expandMenu (ParameterList* list, juce::PopupMenu& menu, bool before) { juce::ignoreUnused (list, menu, before); }
        virtual void handleMenuResult (ParameterList* list, int id) { juce::ignoreUnused (list, id); }
    };

    /** texts: the item texts (a separator for "", "-" or "|"); null to list the parameter's
        own value texts, which only a stepped parameter gets (only its list opens a popup). */
    ParameterList (int x, int y, int width, int height, BaseParameter& parameter,
                   bool menuOnClick, const juce::StringArray* texts, bool reversed);

    juce::Component& getControlComponent() noexcept override { return *this; }
    void setMenuExpander (MenuExpander* expander) noexcept { menuExpander = expander; }
    const juce::StringArray& getItemTexts() const noexcept { return itemTexts; }
    bool isMenuOnClick() const noexcept { return menuOnClick; }

    void parameterChanged (BaseParameter* parameter) override;
    void setValueAndNotify (float value);

    /** The menu's value items; the one of the value at mouse-down is ticked. */
    virtual void addItemsToMenu (juce::PopupMenu& menu);
    /** A chosen id: 0 changes nothing, the expander's go to it, a value id is one gesture. */
    virtual void menuItemChosen (int id);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    bool opensPopup (const juce::MouseEvent& event) const;
    void dragStep (const juce::MouseEvent& event);
    float mirrored (float value) const;

    ParameterMouseWheelHandler wheelHandler;
    float dragStartValue = 0.0f;
    float valueAtMouseDown = 0.0f;
    bool menuOnClick = false;
    int dragStartY = 0;
    bool fine = false;
    bool reversed = false;
    juce::StringArray itemTexts;
    MenuExpander* menuExpander = nullptr;
};

} // namespace zarvo
