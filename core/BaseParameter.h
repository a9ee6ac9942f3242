#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace zarvo
{

class ParameterManager;

/** How a parameter maps its own units to and from the normalised range 0..1. */
enum class ParameterCurve : int32_t
{
    Stepped = 0,
    Linear = 1,
    Geometric = 2,
    Exponential = 3,
    Power = 4
};

using ParameterUuid = std::array<uint8_t, 16>;

/** One setting of the synthesizer: a value in its own units with a curve to and from 0..1. */
class BaseParameter
{
public:
    BaseParameter (int32_t index, const ParameterUuid& uuid, const juce::String& name, ParameterCurve curve,
                   float minimum, float maximum, float defaultValue, const juce::String& group);
    virtual ~BaseParameter() = default;

    float normalise (float v) const noexcept;
    float denormalise (float x) const noexcept;

    void setValue (float v) noexcept;
    float getNormalisedValue (bool smoothed, bool modulated) const noexcept;
    float getValue (bool smoothed, bool modulated) const noexcept { return denormalise (getNormalisedValue (smoothed, modulated)); }

    juce::String getTextForValue (float v) const;
    juce::String getText() const { return getTextForValue (value); }

    int32_t getIndex() const noexcept { return index; }
    int32_t getHostIndex() const noexcept { return hostIndex; }
    const ParameterUuid& getUuid() const noexcept { return uuid; }
    /** The identity as 32 lower-case hexadecimal digits in byte order. */
    juce::String getUuidText() const;
    ParameterCurve getCurve() const noexcept { return curve; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getGroup() const noexcept { return group; }
    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    float getDefaultValue() const noexcept { return defaultValue; }
    float getCurrentValue() const noexcept { return value; }

private:
    friend class ParameterManager;

    ParameterManager* owner = nullptr;
    int32_t index;
    int32_t hostIndex = -1;
    ParameterUuid uuid;
    ParameterCurve curve;
    juce::String name, group;
    float minimum, maximum;
    float value, defaultValue;
    float range, invRange;
};

} // namespace zarvo
