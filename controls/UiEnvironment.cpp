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
