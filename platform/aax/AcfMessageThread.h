#pragma once

#include <juce_events/juce_events.h>

namespace zarvo
{

/** JUCE's message thread inside a library whose host runs no JUCE event loop.

    Constructing it makes a new thread the message thread and runs the dispatch loop there, so
    asynchronous notifications, timers and message-manager locks work while the library is in
    use. Destroying it stops the loop, joins the thread and hands the message-thread role back
    to the destroying thread, which then shuts JUCE down. JUCE must be initialised first. */
class AcfMessageThread : private juce::Thread
{
public:
    AcfMessageThread();
    ~AcfMessageThread() override;

private:
    void run() override;

    juce::WaitableEvent running;

    JUCE_DECLARE_NON_COPYABLE (AcfMessageThread)
};

} // namespace zarvo
