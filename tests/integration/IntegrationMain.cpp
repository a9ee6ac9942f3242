#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The tests act as a VST3 host, which needs JUCE's message manager on the main thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
