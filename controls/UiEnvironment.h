#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zarvo
{

/** What the window's widgets take from the desktop: the millisecond clock, the mouse position
    and the showing of popup menus. Every widget goes through the one installed environment,
    so tests replace it (a clock they advance, a mouse they place, menus they answer).

    Message thread only. */
class UiEnvironment
{
public:
    UiEnvironment() = default;
    UiEnvironment (const UiEnvironment&) = delete;
    UiEnvironment& operator= (const UiEnvironment&) = delete;
    virtual ~UiEnvironment() = default;

    /** Milliseconds of a counter that wraps at 2^32: compare two readings only through
        millisecondsBetween, never by subtracting them as numbers of another type. */
    virtual uint32_t getMillisecondCounter() const;

    /** The mouse position on the desktop, in logical pixels. */
    virtual juce::Point<float> getMousePosition() const;

    /** Shows a menu asynchronously; the chosen item id (0 when dismissed) goes to the callback. */
    virtual void showPopupMenu (const juce::PopupMenu& menu,
                                const juce::PopupMenu::Options& options,
                                std::function<void (int)> callback);

    /** What a file chooser asks for. The chooser runs asynchronously; the callback gets the
        chosen file, or a default juce::File when the user cancelled. */
    struct FileRequest
    {
        enum class Mode
        {
            openFile,
            saveFile
        };

        Mode mode = Mode::openFile;
        juce::String title;
        juce::File start;            // a folder, or a file to propose
        juce::String patterns;       // e.g. "*.wav"; empty: every file
        bool warnAboutOverwriting = false;
    };

    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> callback);

    /** An asynchronous message box with one OK button: how failures reach the user. */
    virtual void showAlert (const juce::String& title, const juce::String& message);

    /** The environment in use: the desktop's, unless a test installed one. */
    static UiEnvironment& get();
    /** Installs an environment (null restores the desktop's). The caller keeps ownership. */
    static void install (UiEnvironment* environment) noexcept;

private:
    // The desktop chooser must outlive its asynchronous run; one runs at a time.
    std::unique_ptr<juce::FileChooser> activeChooser;
};

/** The time from one counter reading to a later one, correct across the counter's wrap. */
constexpr uint32_t millisecondsBetween (uint32_t earlier, uint32_t later) noexcept
{
    return later - earlier;
}

/** Shows a menu asynchronously with a 1 x 1 target area at the current mouse position; the
    chosen item id (0 when dismissed) goes to the callback. Callers guard their callback
    against their own deletion (juce::Component::SafePointer). */
void showPopupMenuAtMouse (const juce::PopupMenu& menu, std::function<void (int)> callback);

} // namespace zarvo
