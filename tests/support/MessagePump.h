#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The message loop's single step, as JUCE's own dispatch loop uses it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zarvo::test
{

/** Delivers every message already posted to the message thread (the test runs on it). */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

} // namespace zarvo::test
