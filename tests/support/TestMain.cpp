#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "WindowManagerAtoms.h"

#include <cstdlib>

// Every test runs with JUCE's message manager available, as inside a host, and with a
// home folder of its own, so no test reads or writes the user's real data folder.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char home[] = "/tmp/zarvo-test-home-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    // Before JUCE opens its display connection, which reads the atoms once; kept open all along.
    zarvo::test::WindowManagerAtoms windowManagerAtoms;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
