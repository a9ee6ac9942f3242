/*
 * Supplies the desktop behaviour behind UiEnvironment and small file-name helpers for choosers.
 * get returns the environment given to install, or a static desktop instance when none was. File
 * choosers and text dialogs remember the component that asked and whether one was given;
 * dismissDialogsOf later closes those whose owner lies in a closing window, dropping the chooser
 * and muting dialog callbacks through a shared flag.
 */
#include "controls/UiEnvironment.h"

#include "controls/DesktopLauncher.h"

#include <algorithm>

namespace zarvo
{

namespace
{
UiEnvironment desktopEnvironment;
// Not owned: install only stores the pointer.
UiEnvironment* installedEnvironment = nullptr;
} // namespace

UiEnvironment::UiEnvironment() = default;
UiEnvironment::~UiEnvironment() = default;

uint32_t UiEnvironment::getMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

juce::Point<float> UiEnvironment::getMousePosition() const
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

std::vector<juce::Component*> UiEnvironment::getComponentsUnderPressedButtons() const
{
    std::vector<juce::Component*> components;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            components.push_back (source.getComponentUnderMouse());
    return components;
}

void UiEnvironment::showPopupMenu (const juce::PopupMenu& menu,
                                   const juce::PopupMenu::Options& options,
                                   std::function<void (int)> callback)
{
    juce::PopupMenu shown (menu);
    shown.showMenuAsync (options, std::move (callback));
}

void UiEnvironment::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> callback)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    int flags = Flags::canSelectFiles;
    // Files are always selectable; a save chooser adds the overwrite warning only when requested,
    // and every other mode opens.
    if (request.mode == FileRequest::Mode::saveFile)
    {
        flags |= Flags::saveMode;
        if (request.warnAboutOverwriting)
            flags |= Flags::warnAboutOverwriting;
    }
    else
    {
        flags |= Flags::openMode;
    }

    // A chooser still open is replaced: its callback is dropped with it.
    activeChooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    chooserOwner = request.owner;
    // Kept apart from the SafePointer, which turns null once the owner is deleted: hadOwner tells
    // a request without owner from one whose owner is gone.
    chooserHadOwner = request.owner != nullptr;
    activeChooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& chooser)
                                {
                                    // An empty callback is allowed and skipped.
                                    if (callback)
                                        callback (chooser.getResult());
                                });
}

void UiEnvironment::showAlert (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void UiEnvironment::askForText (const TextRequest& request, std::function<void (int, const juce::String&)> callback)
{
    // Created with new: enterModalState below is passed true for deletion on dismissal, so the
    // modal manager owns the window.
    auto* window = new juce::AlertWindow (request.title, request.message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor (request.fieldName, request.text, {});
    // A maximum length of 0 leaves the length unlimited; only the characters are restricted.
    if (auto* field = window->getTextEditor (request.fieldName); field != nullptr && request.allowedCharacters.isNotEmpty())
        field->setInputRestrictions (0, request.allowedCharacters);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Shared between the modal callback and the dialog's entry, so dismissDialogsOf can silence
    // the callback after it was registered.
    auto dismissed = std::make_shared<bool> (false);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // Entries whose window is already deleted are pruned before each new one is added, so the list
    // does not grow with closed dialogs.
    dialogs.erase (std::remove_if (dialogs.begin(), dialogs.end(), [] (const OpenDialog& d) { return d.window == nullptr; }),
                   dialogs.end());
    dialogs.push_back ({ window, request.owner, request.owner != nullptr, dismissed });

    // The field is read before the modal manager deletes the dialog, which it does after
    // the callbacks.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeWindow, dismissed, name = request.fieldName,
                                                                   callback = std::move (callback)] (int result)
                                                                  {
                                                                      // Set by dismissDialogsOf, this flag turns the modal
                                                                      // manager's call into nothing.
                                                                      if (*dismissed || ! callback)
                                                                          return;
                                                                      juce::String text;
                                                                      // If the window is already gone the text stays
                                                                      // empty.
                                                                      if (safeWindow != nullptr)
                                                                          if (auto* field = safeWindow->getTextEditor (name))
                                                                              text = field->getText();
                                                                      callback (result, text);
                                                                  }),
                             true);
}

bool UiEnvironment::belongsTo (const juce::Component::SafePointer<juce::Component>& owner, bool hadOwner, juce::Component& window)
{
    // A request without an owner never belongs to a window. A deleted owner belongs to every
    // window, so the next closing window dismisses it; otherwise the owner belongs when it is the
    // window or lies inside it.
    if (! hadOwner)
        return false;
    return owner == nullptr || owner.getComponent() == &window || window.isParentOf (owner.getComponent());
}

void UiEnvironment::dismissDialogsOf (juce::Component& window)
{
    if (activeChooser != nullptr && belongsTo (chooserOwner, chooserHadOwner, window))
    {
        activeChooser.reset(); // closes its dialog and drops its callback
        chooserHadOwner = false;
    }

    for (auto& dialog : dialogs)
    {
        if (dialog.window == nullptr || ! belongsTo (dialog.owner, dialog.hadOwner, window))
            continue;
        *dialog.dismissed = true;
        // dismissed is already true, so when exitModalState runs the modal callback it returns
        // without calling the requester.
        dialog.window->setVisible (false);
        dialog.window->exitModalState (0); // the modal manager deletes it
    }
    // Dismissed entries are dropped even before their window is deleted.
    dialogs.erase (std::remove_if (dialogs.begin(), dialogs.end(), [] (const OpenDialog& d) { return d.window == nullptr || *d.dismissed; }),
                   dialogs.end());
}

void UiEnvironment::openExternally (const juce::String& target)
{
    openWithDesktop (target);
}

UiEnvironment& UiEnvironment::get()
{
    // The pointer is read on every call, so an install takes effect at each widget's next call.
    return installedEnvironment != nullptr ? *installedEnvironment : desktopEnvironment;
}

void UiEnvironment::install (UiEnvironment* environment) noexcept
{
    installedEnvironment = environment;
}

juce::String makeChooserPatterns (const juce::String& extension)
{
    const auto lower = "*" + extension.toLowerCase();
    const auto upper = "*" + extension.toUpperCase();
    // ".wav" gives "*.wav;*.WAV"; an extension with no letters, such as ".123", gives the single
    // pattern "*.123".
    return lower == upper ? lower : lower + ";" + upper;
}

juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    // The default File passes through, as does a name already ending in the extension: "Loop.WAV"
    // stays, "Loop" becomes the sibling "Loop.wav".
    if (file == juce::File() || file.getFileName().endsWithIgnoreCase (extension))
        return file;
    return file.getSiblingFile (file.getFileName() + extension);
}

juce::File saveTargetWithExtension (const juce::File& chosen, const juce::String& extension, const juce::String& title)
{
    const auto target = withExtension (chosen, extension);
    // When the user typed the extension, target equals chosen and the file comes back even if it
    // exists.
    if (target != chosen && target.exists())
    {
        UiEnvironment::get().showAlert (title, "\"" + target.getFileName() + "\" already exists. Choose another name, or type "
                                                   "the name with its extension to replace the file.");
        return {};
    }
    return target;
}

void showPopupMenuAtMouse (const juce::PopupMenu& menu, std::function<void (int)> callback)
{
    auto& environment = UiEnvironment::get();
    // Rounded to whole pixels for the 1 x 1 target area.
    const auto mouse = environment.getMousePosition().roundToInt();
    environment.showPopupMenu (menu,
                               juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }),
                               std::move (callback));
}

} // namespace zarvo
