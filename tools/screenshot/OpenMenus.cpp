#include "OpenMenus.h"

#include "controls/ComponentLookup.h"
#include "controls/NoiseOscMenu.h"
#include "editor/HarmonicControl.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"
#include "editor/SettingsMenu.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace screenshot
{

namespace
{
void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** The newest menu window inside the window (menus are added last). */
juce::Component* newestMenuWindow (juce::Component& window)
{
    const int count = window.getNumChildComponents();
    return count > 0 ? window.getChildComponent (count - 1) : nullptr;
}

juce::Point<float> centreInWindow (zarvo::Editor& window, juce::Component& control)
{
    return window.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
}

juce::MouseEvent clickAt (juce::Component& component, juce::Point<float> at, juce::ModifierKeys buttons)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, buttons, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, at, now, 1, false);
}

/** The harmonic editor panel on show (the wavetable panel before the filter's), or null. */
zarvo::HarmonicEditor* shownHarmonicPanel (zarvo::Editor& window)
{
    if (auto* osc = window.getOscEditor(); osc != nullptr && osc->isVisible())
        return osc;
    if (auto* filter = window.getHarmonicFilterEditor(); filter != nullptr && filter->isVisible())
        return filter;
    return nullptr;
}
} // namespace

void InWindowMenus::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                   std::function<void (int)> callback)
{
    // Inside the window the target area is in the window's own coordinates.
    auto inWindow = options.withParentComponent (parent);
    UiEnvironment::showPopupMenu (menu, inWindow, std::move (callback));
}

bool openMenu (zarvo::Editor& window, InWindowMenus& menus, const juce::String& name)
{
    // A menu places itself on a display, so it needs one (Xvfb will do).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    menus.setWindow (&window);
    if (name == "noise")
    {
        auto* noise = zarvo::findComponentById<zarvo::NoiseOscMenu> (window, "NoiseMenu");
        if (noise == nullptr)
            return false;
        menus.setMouse (centreInWindow (window, *noise));
        const auto at = noise->getLocalBounds().getCentre().toFloat();
        noise->mouseDown (clickAt (*noise, at, juce::ModifierKeys::leftButtonModifier));
        dispatchPendingMessages();
        // The current sample's folder opened: the third item, after the two fixed ones.
        if (noise->isSampleReferenced() && noise->getScanner().getCurrent() != nullptr
            && noise->getScanner().getCurrent()->parent != &noise->getScanner().getRoot())
            if (auto* menu = newestMenuWindow (window))
            {
                for (int i = 0; i < 3; ++i)
                    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
                dispatchPendingMessages();
            }
        return true;
    }
    if (name == "settings-size")
    {
        auto* settings = zarvo::findComponentById<zarvo::SettingsMenu> (window, "SettingsMenu");
        if (settings == nullptr)
            return false;
        menus.setMouse (centreInWindow (window, *settings));
        settings->setToggleState (true, juce::dontSendNotification);
        settings->clicked();
        dispatchPendingMessages();
        // "GUI Size" is the last item: the up key highlights it, the right key opens it.
        if (auto* menu = newestMenuWindow (window))
        {
            menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
            menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        }
        dispatchPendingMessages();
        return true;
    }
    if (name == "harmonic-edit")
    {
        auto* panel = shownHarmonicPanel (window);
        auto* control = panel != nullptr ? panel->getHarmonicControl() : nullptr;
        if (control == nullptr)
            return false;
        // A right click in the left part of the bars, high in the magnitudes: the menu opens
        // below and to the right of it, over the panel.
        const juce::Point<float> at { (float) control->getWidth() * 0.3f, (float) control->getHeight() * 0.15f };
        menus.setMouse (window.getLocalPoint (control, at));
        panel->updateReadouts(); // the readouts name the bar under the mouse, as in use
        const int before = window.getNumChildComponents();
        control->mouseDown (clickAt (*control, at, juce::ModifierKeys::rightButtonModifier));
        control->mouseUp (clickAt (*control, at, juce::ModifierKeys::rightButtonModifier));
        dispatchPendingMessages();
        return window.getNumChildComponents() > before; // the menu's window was added
    }
    return false;
}

bool writeDemoWav (const juce::File& file, int seed)
{
    constexpr int rate = 44100, frames = rate / 2;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + frames * 4);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (rate);
    out.writeInt (rate * 4);
    out.writeShort (4);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (frames * 4);
    juce::Random random (seed);
    float low = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        low += 0.1f * (random.nextFloat() * 2.0f - 1.0f - low);
        const auto sample = (short) (20000.0f * low * (1.0f - (float) i / (float) frames));
        out.writeShort (sample);
        out.writeShort (sample);
    }
    return file.getParentDirectory().createDirectory() && file.replaceWithData (out.getData(), out.getDataSize());
}

bool importNoiseSample (zarvo::BaseProcessor& engine, const juce::File& file)
{
    zarvo::NoiseOscMenu noise (engine, nullptr, nullptr);
    if (! noise.importWav (file))
        return false;
    noise.storePath (file);
    return true;
}

} // namespace screenshot
