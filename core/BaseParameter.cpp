#include "core/BaseParameter.h"

#include <cmath>

namespace zarvo
{

BaseParameter::BaseParameter (int32_t index_, const ParameterUuid& uuid_, const juce::String& name_,
                              ParameterCurve curve_, float minimum_, float maximum_, float defaultValue_,
                              const juce::String& group_)
    : index (index_), uuid (uuid_), curve (curve_), name (name_), group (group_),
      minimum (minimum_), maximum (maximum_), value (defaultValue_), defaultValue (defaultValue_),
      range (maximum_ - minimum_), invRange (1.0f / (maximum_ - minimum_))
{
}

float BaseParameter::normalise (float v) const noexcept
{
    return (v - minimum) * invRange;
}

float BaseParameter::denormalise (float x) const noexcept
{
    if (curve == ParameterCurve::Stepped)
        return (float) (int) ((float) (int) ((range + 0.99f) * x) + minimum);
    return range * x + minimum;
}

void BaseParameter::setValue (float v) noexcept
{
    value = v;
}

float BaseParameter::getNormalisedValue (bool, bool) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, normalise (value));
}

juce::String BaseParameter::getTextForValue (float v) const
{
    return juce::String (v);
}

juce::String BaseParameter::getUuidText() const
{
    return juce::String::toHexString (uuid.data(), (int) uuid.size(), 0);
}

} // namespace zarvo
