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

namespace
{
int fail (const std::string& message)
{
    std::cerr << "zarvo-matrix-preset: " << message << "\n"
              << "usage: zarvo-matrix-preset --out FILE.zarvo [--depth PERCENT (-100..100, default 3)]"
                 " [--period MS (25..10000, default 1000)]" << std::endl;
    return 1;
}

bool parseNumber (const char* text, float minimum, float maximum, float& result)
{
    const char* end = text + std::strlen (text);
    float value = 0.0f;
    const auto [ptr, error] = std::from_chars (text, end, value);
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
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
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
    engine->getParameter (Param::lfo1Sync)->setValue (0.0f);
    engine->getParameter (Param::lfo1SpeedMs)->setValue (period);
    engine->getModMatrix().addModulation (Param::osc1Pitch, ModSource::lfo1);
    engine->getParameter (Param::modMtx01Depth)->setValue (depth);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    if (! engine->savePresetFile (file))
        return fail ("could not write " + file.getFullPathName().toStdString());
    std::cout << "preset: " << file.getFullPathName() << " (LFO 1 -> OSC1 Pitch)" << std::endl;
    return 0;
}
