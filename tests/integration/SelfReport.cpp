// Prints what the plug-in's processor says about itself: its name, its parameter count and
// one parameter name per line. The integration tests compare this with what a host sees.

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <memory>

// createPluginFilter, the plug-in's factory, is declared by the module header above.

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const int count = processor->getNumParameters();
    std::cout << "name " << processor->getName() << "\n";
    std::cout << "parameters " << count << "\n";
    for (int i = 0; i < count; ++i)
        std::cout << processor->getParameterName (i).replaceCharacters ("\r\n", "  ") << "\n";
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    return 0;
}
