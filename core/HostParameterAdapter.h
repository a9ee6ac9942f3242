#pragma once

#include "core/BaseParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

/** One of our parameters as the host sees it through JUCE: its identity text, name,
    normalised value, default and texts. A stepped parameter is discrete with one step per
    whole number of its range (a switch has two); the others are continuous.

    A host's set may come from the audio thread or the message thread: it takes the
    parameter's audio-thread path (no gesture, no undo step, nothing allocated or posted). */
class HostParameterAdapter : public juce::HostedAudioProcessorParameter
{
public:
    explicit HostParameterAdapter (BaseParameter& parameter);

    BaseParameter& getParameter() const noexcept { return parameter; }

    /** The parameter's identity as text (hosts that use legacy ids see the host index). Made
        when asked, so that creating an instance stays cheap. */
    juce::String getParameterID() const override { return parameter.getUuidText(); }

    float getValue() const override;
    /** Values outside 0..1 are held at its ends; one that is not a number sets the default. */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }

    bool isDiscrete() const override;
    int getNumSteps() const override;

    /** The text of the given normalised value (not of the current one). */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    /** Best effort: the first number in the text, in the parameter's own units; a text
        without a number gives the default. */
    float getValueForText (const juce::String& text) const override;

private:
    BaseParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE (HostParameterAdapter)
};

} // namespace zarvo
