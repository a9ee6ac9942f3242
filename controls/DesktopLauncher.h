#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** Starts a program with an argument list, without a shell, and leaves no child behind: an
    intermediate child starts it and exits at once, so the program belongs to the system, not
    to the host. The program is looked up on PATH unless its name holds a "/". The program
    inherits no descriptor beyond standard input, output and error.

    Returns false when the program was not found or could not be started. Message thread. */
bool launchDetached (const juce::String& program, const juce::StringArray& arguments);

/** Opens a file, a folder or a web address with the desktop's opener (xdg-open), the
    target handed over as one argument. */
bool openWithDesktop (const juce::String& target);

} // namespace zarvo
