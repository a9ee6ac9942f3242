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

    const auto& parameters = processor->getParameters();
    std::cout << "name " << processor->getName() << "\n";
    std::cout << "parameters " << parameters.size() << "\n";
    for (auto* parameter : parameters)
        std::cout << parameter->getName (1024).replaceCharacters ("\r\n", "  ") << "\n";
    return 0;
}
