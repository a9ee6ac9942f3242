#pragma once

// Test helpers for the window's widgets: strips whose frames are solid colours (so a pixel
// read back names the frame drawn), synthetic mouse events, a parameter model that records
// host gestures and undo steps, and a UI environment whose clock, mouse and menus the test
// controls.

#include "controls/FilmStrip.h"
#include "controls/UiEnvironment.h"
#include "core/BaseParameter.h"
#include "core/IEditorLink.h"
#include "core/ParameterManager.h"
#include "core/UndoStack.h"
#include "core/ValueTextConverters.h"
#include "support/RecordingParameterHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo::test
{

//==============================================================================
/** The colour of frame i of a colour-coded strip: distinct for the first 4096 frames. */
inline juce::Colour frameColour (int frame)
{
    const int i = frame + 1;
    return juce::Colour ((juce::uint8) (17 * (i % 16)), (juce::uint8) (17 * ((i / 16) % 16)), (juce::uint8) (17 * ((i / 256) % 16)));
}

/** The frame a colour belongs to, or -1 (a pixel nothing was drawn on, or a blend). */
inline int frameOfColour (juce::Colour colour, int frameCount = 4096)
{
    for (int i = 0; i < frameCount; ++i)
        if (frameColour (i) == colour.withAlpha ((juce::uint8) 255) && colour.getAlpha() == 255)
            return i;
    return -1;
}

/** A strip of frameCount frames of width x height, frame i filled with frameColour (i). */
inline FilmStrip makeColourStrip (int frameCount, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, juce::jmax (1, height * frameCount), true);
    juce::Graphics g (image);
    for (int i = 0; i < frameCount; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * height, width, height);
    }
    return FilmStrip::fromImage (image, frameCount);
}

/** The component drawn on its own (children included) at 100 %, without a window. */
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** The frame of a colour-coded strip a component shows at a point; -1 when none. */
inline int frameShownAt (juce::Component& component, int x, int y)
{
    const auto image = snapshot (component);
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return -1;
    return frameOfColour (image.getPixelAt (x, y));
}

/** Whether anything opaque was drawn at a point of the component. */
inline bool drawnAt (juce::Component& component, int x, int y)
{
    const auto image = snapshot (component);
    return image.getPixelAt (x, y).getAlpha() != 0;
}

//==============================================================================
/** A synthetic mouse event on a component at (x, y) in its own coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& component, float x, float y,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position { x, y };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             downAt.x < 0.0f ? position : downAt, now, clicks, false);
}

inline const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
inline const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
inline const juce::ModifierKeys leftAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

/** A press, optional drags and a release at the last point, as the toolkit delivers them. */
inline void clickAt (juce::Component& component, float x, float y, juce::ModifierKeys mods = left)
{
    component.mouseDown (mouseAt (component, x, y, mods));
    component.mouseUp (mouseAt (component, x, y, mods));
}

inline juce::MouseWheelDetails wheelDelta (float deltaY, float deltaX = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

//==============================================================================
/** A clock, mouse and popup menus under the test's control, installed while it lives. */
class TestUiEnvironment : public UiEnvironment
{
public:
    struct ShownMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> callback;
        juce::Rectangle<int> targetArea;
        juce::Component* targetComponent = nullptr;
    };

    TestUiEnvironment() { UiEnvironment::install (this); }
    ~TestUiEnvironment() override { UiEnvironment::install (nullptr); }

    uint32_t getMillisecondCounter() const override { return now; }
    juce::Point<float> getMousePosition() const override { return mouse; }
    std::vector<juce::Component*> getComponentsUnderPressedButtons() const override { return pressed; }

    void showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> callback) override
    {
        menus.push_back ({ menu, std::move (callback), options.getTargetScreenArea(), options.getTargetComponent() });
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> callback) override
    {
        choosers.push_back ({ request, std::move (callback) });
    }

    void showAlert (const juce::String& title, const juce::String& message) override
    {
        alerts.push_back ({ title, message });
    }

    void askForText (const TextRequest& request, std::function<void (int, const juce::String&)> callback) override
    {
        textDialogs.push_back ({ request, std::move (callback) });
    }

    void openExternally (const juce::String& target) override { opened.add (target); }

    void dismissDialogsOf (juce::Component&) override { ++dismissals; }

    /** Answers the newest text dialog with a button's result and the field's text. */
    void answerText (int result, const juce::String& text)
    {
        ASSERT_FALSE (textDialogs.empty());
        auto callback = textDialogs.back().callback;
        callback (result, text);
    }

    struct ShownTextDialog
    {
        TextRequest request;
        std::function<void (int, const juce::String&)> callback;
    };

    /** Answers the newest chooser with a file (a default juce::File: cancelled). */
    void answerChooser (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty());
        auto callback = choosers.back().callback;
        callback (file);
    }

    struct ShownChooser
    {
        FileRequest request;
        std::function<void (const juce::File&)> callback;
    };

    struct ShownAlert
    {
        juce::String title;
        juce::String message;
    };

    /** Answers the newest menu shown with an id (0: dismissed). */
    void answer (int id)
    {
        ASSERT_FALSE (menus.empty());
        auto callback = menus.back().callback;
        callback (id);
    }

    /** The items of a menu, top level, in order (separators included, with id 0). */
    static std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (it.getItem());
        return items;
    }

    uint32_t now = 1000;
    juce::Point<float> mouse;
    /** What a held button lies over, one entry per held mouse source (none: no button held). */
    std::vector<juce::Component*> pressed;
    std::vector<ShownMenu> menus;
    std::vector<ShownChooser> choosers;
    std::vector<ShownAlert> alerts;
    std::vector<ShownTextDialog> textDialogs;
    juce::StringArray opened;
    int dismissals = 0;
};

//==============================================================================
/** Parameters with an undo history and a host that records gestures, and an open window that
    records what it was asked to show. */
class ControlTestModel : public ParameterManager,
                         public IEditorLink
{
public:
    ControlTestModel() = default;

    BaseParameter& add (const juce::String& name, ParameterCurve curve, float minimum, float maximum, float defaultValue,
                        ValueTextConverter converter = nullptr)
    {
        ParameterUuid id {};
        id[0] = (uint8_t) getNumParameters();
        id[15] = 0x77;
        auto p = std::make_unique<BaseParameter> (getNumParameters(), id, name, curve, minimum, maximum, defaultValue,
                                                  converter, "Group");
        auto* raw = p.get();
        addParameter (std::move (p), true);
        return *raw;
    }

    UndoStack* getUndoStack() const override { return &undo; }
    IParameterHost* getReachableHost() const override { return &host; }
    IEditorLink* getOpenEditor() const override { return editorOpen ? const_cast<ControlTestModel*> (this) : nullptr; }
    void showParameterInStatusBar (BaseParameter* parameter) override { statusShown.push_back (parameter); }

    /** The host's gesture calls as text: "b", "v0.5", "e" per call. */
    std::vector<char> gestureKinds() const
    {
        std::vector<char> kinds;
        for (const auto& call : host.calls)
            kinds.push_back (call.kind);
        return kinds;
    }

    mutable UndoStack undo;
    mutable RecordingParameterHost host;
    bool editorOpen = false;
    std::vector<BaseParameter*> statusShown;
};

} // namespace zarvo::test
