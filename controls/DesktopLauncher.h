#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** Opens a file, a folder or a web address with the desktop's opener program (xdg-open).

    The program is started directly with the target as its one argument, never through a
    shell command line, so no character of a path (quotes, "$(...)", spaces) is interpreted,
    and the opener decides how to show it (a manual marked executable is opened, not run).
    Started programs are waited for on a timer once they end, so none is left behind as a
    zombie. Message thread only. */
class DesktopLauncher : private juce::Timer
{
public:
    static constexpr int reapIntervalMs = 250;

    /** program: the opener, found on the PATH unless given with a path (tests give their own). */
    explicit DesktopLauncher (juce::String program = "xdg-open");
    ~DesktopLauncher() override;

    /** Starts the opener for the target; false when it could not be started. */
    bool open (const juce::String& target);

    /** Started programs not yet seen ending (and waited for). */
    int getNumRunning();

private:
    void timerCallback() override;
    /** Waits for every program that ended; stops the timer when none is left. */
    void reapFinished();

    juce::String program;
    std::vector<std::unique_ptr<juce::ChildProcess>> running;
};

} // namespace zarvo
