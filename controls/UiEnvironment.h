#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

/** What the window's widgets take from the desktop: the millisecond clock, the mouse position
    and the showing of popup menus. Every widget goes through the one installed environment,
    so tests replace it (a clock they advance, a mouse they place, menus they answer).

    Message thread only. */
class UiEnvironment
{
public:
    UiEnvironment();
    UiEnvironment (const UiEnvironment&) = delete;
    UiEnvironment& operator= (const UiEnvironment&) = delete;
    virtual ~UiEnvironment();

    /** Milliseconds of a counter that wraps at 2^32: compare two readings only through
        millisecondsBetween, never by subtracting them as numbers of another type. */
    virtual uint32_t getMillisecondCounter() const;

    /** The mouse position on the desktop, in logical pixels. */
    virtual juce::Point<float> getMousePosition() const;

    /** For every mouse source with a button held, the component under it (null over none). */
    virtual std::vector<juce::Component*> getComponentsUnderPressedButtons() const;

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
        juce::Component* owner = nullptr; // the widget asking: its window's closing dismisses the chooser
    };

    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> callback);

    /** An asynchronous message box with one OK button: how failures reach the user. */
    virtual void showAlert (const juce::String& title, const juce::String& message);

    /** Opens a folder, a document or a web address in the desktop's program for it
        (openWithDesktop: no shell sees the target). */
    virtual void openExternally (const juce::String& target);

    /** What a dialog with one text field asks for: buttons "OK" (result 1, Return) and
        "Cancel" (result 0, Escape). */
    struct TextRequest
    {
        juce::String title;
        juce::String message;
        juce::String fieldName;         // the field's name; it shows no label
        juce::String text;              // the field's initial text
        juce::String allowedCharacters; // empty: any
        juce::Component* owner = nullptr;
    };

    /** Shows the dialog asynchronously; when it is closed by a button the callback gets the
        result and the field's text. A dialog dismissed with its window calls nothing. */
    virtual void askForText (const TextRequest& request, std::function<void (int result, const juce::String& text)> callback);

    /** Closes, without calling back, the choosers and dialogs whose owner lies inside the
        window (or is already gone). The window calls it as it closes. */
    virtual void dismissDialogsOf (juce::Component& window);

    /** The environment in use: the desktop's, unless a test installed one. */
    static UiEnvironment& get();
    /** Installs an environment (null restores the desktop's). The caller keeps ownership. */
    static void install (UiEnvironment* environment) noexcept;

private:
    static bool belongsTo (const juce::Component::SafePointer<juce::Component>& owner, bool hadOwner,
                           juce::Component& window);

    // The desktop chooser must outlive its asynchronous run; one runs at a time.
    std::unique_ptr<juce::FileChooser> activeChooser;
    juce::Component::SafePointer<juce::Component> chooserOwner;
    bool chooserHadOwner = false;

    struct OpenDialog
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Component::SafePointer<juce::Component> owner;
        bool hadOwner = false;
        std::shared_ptr<bool> dismissed;
    };
    std::vector<OpenDialog> dialogs;
};

/** A chooser filter for files of one extension (".zarvo"): it matches the extension in lower
    and in upper case ("Loop.wav" and "Loop.WAV"), as the desktop's choosers compare with case. */
juce::String makeChooserPatterns (const juce::String& extension);

/** The chosen file with the extension appended when its name lacks it (in any case): the
    desktop's save choosers return the name as typed. */
juce::File withExtension (const juce::File& file, const juce::String& extension);

/** Where a save chooser's answer may be written: the answer with its extension appended.
    When appending names a file that exists, the chooser's overwrite warning never saw it:
    the answer is refused with an alert (titled as the save) and a default juce::File comes
    back, so nothing is replaced unasked. */
juce::File saveTargetWithExtension (const juce::File& chosen, const juce::String& extension, const juce::String& title);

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
