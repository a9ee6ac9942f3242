#include "controls/UiEnvironment.h"

namespace zarvo
{

namespace
{
UiEnvironment desktopEnvironment;
UiEnvironment* installedEnvironment = nullptr;
} // namespace

uint32_t UiEnvironment::getMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

juce::Point<float> UiEnvironment::getMousePosition() const
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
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
    activeChooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& chooser)
                                {
                                    if (callback)
                                        callback (chooser.getResult());
                                });
}

void UiEnvironment::showAlert (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

UiEnvironment& UiEnvironment::get()
{
    return installedEnvironment != nullptr ? *installedEnvironment : desktopEnvironment;
}

void UiEnvironment::install (UiEnvironment* environment) noexcept
{
    installedEnvironment = environment;
}

void showPopupMenuAtMouse (const juce::PopupMenu& menu, std::function<void (int)> callback)
{
    auto& environment = UiEnvironment::get();
    const auto mouse = environment.getMousePosition().roundToInt();
    environment.showPopupMenu (menu,
                               juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }),
                               std::move (callback));
}

} // namespace zarvo
