/*
 * Presents one parameter to the host through JUCE, converting between the host's 0..1 values and
 * the parameter's own range with its normalise and denormalise. Values handed to the host pass
 * through unitRange, and text from the host is read as its first number.
 */
#include "core/HostParameterAdapter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zarvo
{

namespace
{
    float unitRange (float x) noexcept
    {
        // NaN fails both comparisons and falls to 0; 1.3 gives 1, and -0.2 gives 0.
        return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f; // NaN gives 0
    }

    /** The first number in the text ("-12", "2.5kHz", "L40"), read without the locale. */
    bool findNumber (const std::string& text, float& result)
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            // A sign or point starts a number only before a digit or point, so the L of "L40" is
            // skipped; if from_chars fails, the scan moves on.
            const bool startsNumber = (c >= '0' && c <= '9')
                                      || ((c == '-' || c == '.') && i + 1 < text.size()
                                          && ((text[i + 1] >= '0' && text[i + 1] <= '9') || text[i + 1] == '.'));
            if (! startsNumber)
                continue;
            const auto parsed = std::from_chars (text.data() + i, text.data() + text.size(), result);
            if (parsed.ec == std::errc() && std::isfinite (result))
                return true;
        }
        return false;
    }
}

HostParameterAdapter::HostParameterAdapter (BaseParameter& p) : parameter (p)
{
}

float HostParameterAdapter::getValue() const
{
    return unitRange (parameter.normalise (parameter.getCurrentValue()));
}

void HostParameterAdapter::setValue (float newValue)
{
    // denormalise turns a value that is not a number into the default.
    const float x = std::isfinite (newValue) ? unitRange (newValue) : newValue;
    parameter.setValueFromAudioThread (parameter.clampToRange (parameter.denormalise (x)));
}

float HostParameterAdapter::getDefaultValue() const
{
    return parameter.normalise (parameter.getDefaultValue());
}

juce::String HostParameterAdapter::getName (int maximumStringLength) const
{
    return parameter.getName().substring (0, maximumStringLength);
}

bool HostParameterAdapter::isDiscrete() const
{
    return parameter.getCurve() == ParameterCurve::Stepped;
}

int HostParameterAdapter::getNumSteps() const
{
    if (! isDiscrete())
        return juce::AudioProcessor::getDefaultNumParameterSteps();
    // Every whole number from the minimum to the maximum.
    return (int) (parameter.getMaximum() - parameter.getMinimum()) + 1;
}

juce::String HostParameterAdapter::getText (float normalisedValue, int maximumStringLength) const
{
    return parameter.getTextForValue (parameter.denormalise (unitRange (normalisedValue)))
        .substring (0, maximumStringLength);
}

float HostParameterAdapter::getValueForText (const juce::String& text) const
{
    float value = 0.0f;
    // Numbers are in the parameter's own units, so "2.5kHz" reads as 2.5 and is clamped before
    // normalising.
    if (! findNumber (text.toStdString(), value))
        value = parameter.getDefaultValue();
    return unitRange (parameter.normalise (parameter.clampToRange (value)));
}

} // namespace zarvo
