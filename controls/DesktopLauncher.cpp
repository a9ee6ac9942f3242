#include "controls/DesktopLauncher.h"

namespace zarvo
{

DesktopLauncher::DesktopLauncher (juce::String programToRun) : program (std::move (programToRun))
{
}

DesktopLauncher::~DesktopLauncher()
{
    stopTimer();
    reapFinished();
}

bool DesktopLauncher::open (const juce::String& target)
{
    reapFinished();
    if (target.isEmpty())
        return false;

    auto process = std::make_unique<juce::ChildProcess>();
    // Neither output is read: both go to /dev/null in the child.
    if (! process->start (juce::StringArray { program, target }, 0))
        return false;

    running.push_back (std::move (process));
    if (! isTimerRunning())
        startTimer (reapIntervalMs);
    return true;
}

int DesktopLauncher::getNumRunning()
{
    reapFinished();
    return (int) running.size();
}

void DesktopLauncher::timerCallback()
{
    reapFinished();
}

void DesktopLauncher::reapFinished()
{
    // isRunning waits for a child that has ended (without blocking), which releases it.
    running.erase (std::remove_if (running.begin(), running.end(), [] (const auto& process) { return ! process->isRunning(); }),
                   running.end());
    if (running.empty())
        stopTimer();
}

} // namespace zarvo
