#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The tests act as a VST3 host, which needs JUCE's message manager on the main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A home folder of its own, so the plug-in never reads the user's settings or presets.
    char home[] = "/tmp/zarvo-integration-home-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return 2;
    setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
