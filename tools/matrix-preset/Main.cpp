// zarvo-matrix-preset: the default sound with one matrix slot, LFO 1 on the first
// oscillator's pitch, saved as a preset file. The slot is added the way the matrix page adds
// it; the LFO runs free at the given period and the depth is set afterwards.

#include "core/JuceProcessorWrapper.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "plugin/Processor.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
int fail (const std::string& message)
{
    // Prints the message and the usage text to standard error and yields 1, so callers can return
    // fail(...) straight from main as the exit status.
    std::cerr << "zarvo-matrix-preset: " << message << "\n"
              << "usage: zarvo-matrix-preset --out FILE.zarvo [--depth PERCENT (-100..100, default 3)]"
                 " [--period MS (25..10000, default 1000)]\n"
                 "       [--add \"Parameter Name=PERCENT\"]...  (one more LFO 1 slot on that parameter)" << std::endl;
    return 1;
}

bool parseNumber (const char* text, float minimum, float maximum, float& result)
{
    const char* end = text + std::strlen (text);
    float value = 0.0f;
    // Accepts only when from_chars consumes the whole string, so trailing text such as "%" or a
    // leading "+" is rejected.
    const auto [ptr, error] = std::from_chars (text, end, value);
    // The range test is written negated so that NaN also fails; on failure result keeps its
    // previous value.
    if (error != std::errc() || ptr != end || ! (value >= minimum && value <= maximum))
        return false;
    result = value;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    std::string out;
    float depth = 3.0f, period = 1000.0f;
    std::vector<std::pair<std::string, float>> extraSlots;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Every option takes a value, so a final option with nothing after it fails before its
        // name is checked.
        if (i + 1 >= argc)
            return fail (option + " needs a value");
        const char* value = argv[++i];
        if (option == "--out")
            out = value;
        else if (option == "--depth")
        {
            if (! parseNumber (value, -100.0f, 100.0f, depth))
                return fail ("--depth must be a number from -100 to 100");
        }
        else if (option == "--period")
        {
            if (! parseNumber (value, 25.0f, 10000.0f, period))
                return fail ("--period must be a number of milliseconds from 25 to 10000");
        }
        else if (option == "--add")
        {
            const std::string text = value;
            // Splitting at the last "=" lets the parameter name itself contain "=".
            const auto equals = text.rfind ('=');
            float percent = 0.0f;
            if (equals == std::string::npos || ! parseNumber (text.c_str() + equals + 1, -100.0f, 100.0f, percent))
                return fail ("--add takes \"Parameter Name=PERCENT\" with a depth from -100 to 100");
            extraSlots.emplace_back (text.substr (0, equals), percent);
        }
        else
            return fail ("unknown option " + option);
    }
    if (out.empty())
        return fail ("--out is missing");

    juce::ScopedJuceInitialiser_GUI juceRunning;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<zarvo::Processor*> (dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine());
    if (engine == nullptr)
        return fail ("the plug-in has no engine");

    using namespace zarvo;
    engine->loadInitialState();   // the built-in defaults, whatever default preset is saved
    // LFO 1 is taken off sync so that it runs free at the period in milliseconds set next.
    engine->getParameter (Param::lfo1Sync)->setValue (0.0f);
    engine->getParameter (Param::lfo1SpeedMs)->setValue (period);
    engine->getModMatrix().addModulation (Param::osc1Pitch, ModSource::lfo1);
    // The depth is written to the first matrix slot's depth parameter after the slot has been
    // added.
    engine->getParameter (Param::modMtx01Depth)->setValue (depth);

    for (const auto& [name, percent] : extraSlots)
    {
        int target = -1;
        // Linear search by display name; the first parameter whose name matches exactly wins.
        for (int i = 0; i < engine->getNumParameters() && target < 0; ++i)
            if (engine->getParameter (i)->getName() == juce::String (name))
                target = i;
        if (target < 0)
            return fail ("no parameter is named " + name);
        engine->getModMatrix().addModulation (target, ModSource::lfo1);
        const auto slots = engine->getModMatrix().findSlotsAimedAt (target);
        // No slot aimed at the target is treated as a full matrix.
        if (slots.count == 0)
            return fail ("every matrix slot is taken");
        // The slot taken is the last one findSlotsAimedAt reports, and its depth parameter is
        // found by offsetting from the first slot's depth id.
        const int slot = slots.slots[(size_t) slots.count - 1];
        engine->getParameter (Param::modMtx01Depth + slot)->setValue (percent);
    }

    // A relative --out is resolved against the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    if (! engine->savePresetFile (file))
        return fail ("could not write " + file.getFullPathName().toStdString());
    std::cout << "preset: " << file.getFullPathName() << " (LFO 1 -> OSC1 Pitch)" << std::endl;
    return 0;
}
