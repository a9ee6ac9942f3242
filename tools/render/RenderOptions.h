#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvo
{

/** The render program's command line. */
struct RenderOptions
{
    static constexpr double maxSeconds = 3600.0;

    juce::File plugin;
    juce::File midiFile;
    juce::String notes;
    juce::File stateFile;
    juce::File presetFile;
    juce::File saveStateFile;
    juce::File outFile;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = -1.0;       // total length; below 0: the input's length plus the tail
    double tailSeconds = 1.0;
    bool showHelp = false;

    /** A parameter set by its host name to a normalised value before the render. */
    struct ParameterSetting
    {
        juce::String name;
        float value = 0.0f;
    };
    std::vector<ParameterSetting> parameters;

    /** Reads the arguments (without the program name). Returns an error text, empty on
        success. Relative paths are taken from the working directory. */
    juce::String parse (const juce::StringArray& arguments);

    static juce::String getUsage();

    /** The bundle this build produced when it is there, else the user's installed one. */
    static juce::File getDefaultPlugin();
};

} // namespace zarvo
