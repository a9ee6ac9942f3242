/*
 * Reads the render program's arguments into the option fields and checks them. parse walks the
 * list two at a time, an option and then its value, with --help the only one that takes no value.
 * It checks the rules between options once all are read. The number readers and toFile are shared
 * by the options that take numbers and paths.
 */
#include "RenderOptions.h"

#include <charconv>
#include <cmath>

#ifndef ZARVO_BUILT_VST3_PATH
 // Without a build path the default plug-in falls back to the one in the user's home folder.
 #define ZARVO_BUILT_VST3_PATH ""
#endif

namespace zarvo
{

namespace
{
    // The text is trimmed first. The fixed format reads no exponent, and a value is accepted only
    // if the whole text is the number and it lies within low..high.
    bool parseNumber (const juce::String& text, double low, double high, double& result)
    {
        const auto s = text.trim().toStdString();
        const auto* end = s.data() + s.size();
        const auto [ptr, ec] = std::from_chars (s.data(), end, result, std::chars_format::fixed);
        return ! s.empty() && ec == std::errc() && ptr == end && std::isfinite (result) && result >= low && result <= high;
    }

    bool parseInteger (const juce::String& text, int low, int high, int& result)
    {
        const auto s = text.trim().toStdString();
        const auto* end = s.data() + s.size();
        const auto [ptr, ec] = std::from_chars (s.data(), end, result);
        return ! s.empty() && ec == std::errc() && ptr == end && result >= low && result <= high;
    }

    // "~/" is taken from the home folder. Any other relative path is taken from the working
    // directory.
    juce::File toFile (const juce::String& path)
    {
        if (path.startsWith ("~/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (2));
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

juce::String RenderOptions::getUsage()
{
    return "usage: zarvo-render --out FILE.wav [options]\n"
           "  --plugin PATH      the Zarvo.vst3 bundle (default: this build's, else ~/.vst3/Zarvo.vst3)\n"
           "  --notes LIST       notes to play: key@start:length[:velocity],... (seconds; e.g. 60@0:1,64@0.5:1:90)\n"
           "  --midi FILE        a standard MIDI file to play instead\n"
           "  --state FILE       a saved plug-in state to load first\n"
           "  --preset FILE      a .zarvo preset to load first (after --state)\n"
           "  --save-state FILE  save the plug-in's state after loading\n"
           "  --param NAME=V     set a parameter by its name to a normalised value 0..1 before\n"
           "                     the notes (repeatable; e.g. --param \"Poly Mode=0.5\"); the plug-in\n"
           "                     then runs 0.15 s of silence, unrecorded, so that every glide\n"
           "                     has arrived and the settings hold from the first note on\n"
           "  --rate HZ          sample rate in whole hertz (default 48000)\n"
           "  --block N          host block size in samples (default 512)\n"
           "  --seconds S        total length (default: the notes' length plus the tail)\n"
           "  --tail S           time rendered after the last note (default 1)\n"
           "  --help             this text\n";
}

juce::File RenderOptions::getDefaultPlugin()
{
    const juce::String built (ZARVO_BUILT_VST3_PATH);
    if (built.isNotEmpty() && juce::File (built).isDirectory())
        return juce::File (built);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Zarvo.vst3");
}

juce::String RenderOptions::parse (const juce::StringArray& arguments)
{
    bool pluginGiven = false;

    // A later option replaces an earlier one of the same name, except --param, which adds a
    // setting each time.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        if (option == "--help" || option == "-h")
        {
            showHelp = true;
            continue;
        }

        // Any word that is not an option, a stray value for instance, stops the parse here.
        if (! option.startsWith ("--"))
            return "unexpected argument \"" + option + "\"";
        if (i + 1 >= arguments.size())
            return option + " needs a value";
        // The value is taken by stepping i past it, so the loop resumes at the next option.
        const auto value = arguments[++i];
        if (value.isEmpty())
            return option + " needs a value";

        // For --plugin the flag records that a path was given, so the default is not put in its
        // place after the loop.
        if (option == "--plugin")              { plugin = toFile (value); pluginGiven = true; }
        else if (option == "--midi")           midiFile = toFile (value);
        else if (option == "--notes")          notes = value;
        else if (option == "--state")          stateFile = toFile (value);
        else if (option == "--preset")         presetFile = toFile (value);
        else if (option == "--save-state")     saveStateFile = toFile (value);
        else if (option == "--out")            outFile = toFile (value);
        else if (option == "--param")
        {
            // The name may hold spaces and '=' never appears in one: split at the last '='.
            const int split = value.lastIndexOfChar ('=');
            double normalised = 0.0;
            // Split at the last '=': "Poly Mode=0.5" gives the name "Poly Mode" and 0.5. A split
            // of -1 (no '=') or 0 (an empty name) fails.
            if (split <= 0 || ! parseNumber (value.substring (split + 1), 0.0, 1.0, normalised))
                return "--param must be NAME=VALUE with a value from 0 to 1, not \"" + value + "\"";
            parameters.push_back ({ value.substring (0, split).trim(), (float) normalised });
        }
        else if (option == "--rate")
        {
            // Whole hertz: that is all a WAV header can hold.
            int hertz = 0;
            if (! parseInteger (value, 8000, 384000, hertz))
                return "--rate must be a whole number of hertz from 8000 to 384000, not \"" + value + "\"";
            // The whole number is stored in the double field.
            sampleRate = hertz;
        }
        else if (option == "--block")
        {
            if (! parseInteger (value, 1, 65536, blockSize))
                return "--block must be a whole number from 1 to 65536, not \"" + value + "\"";
        }
        else if (option == "--seconds")
        {
            // The range lets 0 through, so the extra test makes the length strictly positive.
            if (! parseNumber (value, 0.0, maxSeconds, seconds) || seconds <= 0.0)
                return "--seconds must be a number above 0 and at most " + juce::String (maxSeconds) + ", not \"" + value + "\"";
        }
        else if (option == "--tail")
        {
            if (! parseNumber (value, 0.0, 60.0, tailSeconds))
                return "--tail must be a number from 0 to 60, not \"" + value + "\"";
        }
        else
        {
            return "unknown option " + option;
        }
    }

    // With --help the other rules are not checked. An error in the arguments before or after
    // --help still returns from the loop.
    if (showHelp)
        return {};
    if (outFile == juce::File())
        return "--out FILE.wav is required";
    if (midiFile != juce::File() && notes.isNotEmpty())
        return "give either --midi or --notes, not both";
    // The default is looked up only now, so an explicit --plugin anywhere in the list wins.
    if (! pluginGiven)
        plugin = getDefaultPlugin();
    return {};
}

} // namespace zarvo
