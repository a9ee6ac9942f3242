/*
 * Checks the parameters as the host sees them through the wrapper. Each host index gets an adapter
 * carrying its engine parameter's index, id and name. Stepped parameters report one step per whole
 * number. Text is made from the asked value. Values set by the host, or loaded from a state chunk
 * or a preset file, stay inside the parameter's range. stateWithValue rewrites one stored value in
 * the wrapper's own chunk, so a test can load values the plug-in would never save.
 */
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "core/XmlChunk.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

using namespace zarvo;

/*  The parameters as the host sees them: one adapter per host-visible parameter. */

namespace
{
using HostedParameters = zarvo::test::PluginFixture;

// Copies the float's bytes so that 0 and -0, which compare equal as floats, can be told apart.
uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** The plug-in's state chunk with one parameter's stored value text replaced. */
juce::MemoryBlock stateWithValue (JuceProcessorWrapper& wrapper, const BaseParameter& parameter, const juce::String& value)
{
    juce::MemoryBlock chunk;
    wrapper.getStateInformation (chunk);
    auto xml = XmlChunk::read (chunk.getData(), chunk.getSize());
    // EXPECT_NE only records the failure, so the null check below is still needed to return an
    // empty block instead of dereferencing a null chunk.
    EXPECT_NE (xml, nullptr);
    if (xml == nullptr)
        return {};
    // Every entry whose id equals the parameter's UUID text gets the new value text; if none
    // matches, the chunk is written back with no change.
    for (auto* entry : xml->getChildByName ("parameters")->getChildIterator())
        if (entry->getStringAttribute ("id") == parameter.getUuidText())
            entry->setAttribute ("value", value);
    juce::MemoryBlock edited;
    XmlChunk::write (*xml, edited);
    return edited;
}
} // namespace

TEST_F (HostedParameters, OneAdapterPerHostIndexWithTheParametersIdentity)
{
    const auto& parameters = wrapper->getParameters();
    // Adapter h is then checked against engine host parameter h, so the two lists must be the same
    // length and in the same order.
    ASSERT_EQ (parameters.size(), Param::hostCount);
    for (int h = 0; h < parameters.size(); ++h)
    {
        const auto* p = engine->getHostParameter (h);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[h]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterIndex(), h);
        EXPECT_EQ (hosted->getParameterID(), p->getUuidText());
        EXPECT_EQ (hosted->getName (1024), p->getName());
        // A length limit of 4 cuts the name to its first four characters.
        EXPECT_EQ (hosted->getName (4), p->getName().substring (0, 4));
        EXPECT_EQ (hosted->getLabel(), "");
        EXPECT_TRUE (hosted->isAutomatable());
        EXPECT_FALSE (hosted->isOrientationInverted());
        EXPECT_FALSE (hosted->isMetaParameter());
    }
    // Indices just outside either end give null rather than wrapping or clamping.
    EXPECT_EQ (engine->getHostParameter (-1), nullptr);
    EXPECT_EQ (engine->getHostParameter (Param::hostCount), nullptr);
    EXPECT_EQ (engine->getParameter (Param::count), nullptr);
}

TEST_F (HostedParameters, SteppedParametersAreDiscreteWithOneStepPerWholeNumber)
{
    struct Case { const char* name; bool discrete; int steps; };
    // A discrete parameter has one step per whole number in its range, for example Master Tune's
    // -24..24 gives 49. Continuous ones report JUCE's default step count.
    const Case cases[] = { { "Limiter", true, 2 },      { "Poly Mode", true, 3 },   { "Max Voices", true, 15 },
                           { "Master Tune", true, 49 }, { "OSC1 Octave", true, 7 }, { "Master Volume", false, 0 },
                           { "Master Pan", false, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::AudioProcessorParameter* found = nullptr;
        // Looks each case up by its full name; if two names matched, the last one would win.
        for (auto* parameter : wrapper->getParameters())
            if (parameter->getName (1024) == c.name)
                found = parameter;
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->isDiscrete(), c.discrete);
        EXPECT_EQ (found->getNumSteps(), c.discrete ? c.steps : juce::AudioProcessor::getDefaultNumParameterSteps());
    }
}

TEST_F (HostedParameters, TextIsThatOfTheAskedValueNotOfTheCurrentOne)
{
    auto* volume = wrapper->getParameters()[engine->getParameter (Param::masterVolume)->getHostIndex()]; // "Master Volume", 0..100 %
    ASSERT_EQ (volume->getName (100), "Master Volume");
    // The current value stays at its default of 25 %, so each text here can only come from the
    // asked value.
    EXPECT_EQ (volume->getText (0.0f, 100), "0%");
    EXPECT_EQ (volume->getText (0.5f, 100), "50%");
    EXPECT_EQ (volume->getText (1.0f, 100), "100%");
    // A length of 2 leaves no room for the unit.
    EXPECT_EQ (volume->getText (0.5f, 2), "50");
    EXPECT_EQ (volume->getCurrentValueAsText(), "25%");

    auto* polyMode = wrapper->getParameters()[6]; // "Poly Mode": Poly, Mono, Legato
    EXPECT_EQ (polyMode->getText (0.0f, 100), "Poly");
    EXPECT_EQ (polyMode->getText (0.5f, 100), "Mono");
    EXPECT_EQ (polyMode->getText (1.0f, 100), "Legato");

    // Best effort back from a text: the number in it, in the parameter's units.
    EXPECT_FLOAT_EQ (volume->getValueForText ("80%"), 0.8f);
    // A number past the range is clamped to 1. Text with no number gives the current value (0.25),
    // not 0.
    EXPECT_FLOAT_EQ (volume->getValueForText ("1e9"), 1.0f);
    EXPECT_FLOAT_EQ (volume->getValueForText ("loud"), 0.25f);
    EXPECT_FLOAT_EQ (wrapper->getParameters()[3]->getValueForText ("-24"), 0.0f); // "Master Tune" -24..24
}

TEST_F (HostedParameters, HostSetsAreHeldInsideTheRangeWithoutGestureOrUndoStep)
{
    auto* p = engine->getParameter (Param::masterVolume); // "Master Volume", 0..100
    auto* hosted = wrapper->getParameters()[p->getHostIndex()];

    hosted->setValue (1.5f);
    // A normalised 1.5 clamps to the top of the range, but infinity falls back to the default of
    // 25 instead of clamping.
    EXPECT_EQ (p->getCurrentValue(), 100.0f);
    EXPECT_EQ (hosted->getValue(), 1.0f);
    hosted->setValue (-3.0f);
    EXPECT_EQ (p->getCurrentValue(), 0.0f);
    hosted->setValue (std::numeric_limits<float>::infinity());
    EXPECT_EQ (p->getCurrentValue(), 25.0f); // not a usable number: the default
    hosted->setValue (0.5f);
    EXPECT_EQ (p->getCurrentValue(), 50.0f);
    // Host sets must neither open a gesture nor push an undo step.
    EXPECT_FALSE (p->isGestureOpen());
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), 0u);
}

TEST_F (HostedParameters, LoadedValuesAreHeldInsideTheRange)
{
    auto* volume = engine->getParameter (Param::masterVolume); // "Master Volume", 0..100
    const auto high = stateWithValue (*wrapper, *volume, "1e9");
    wrapper->setStateInformation (high.getData(), (int) high.getSize());
    EXPECT_EQ (volume->getCurrentValue(), 100.0f);

    const auto low = stateWithValue (*wrapper, *volume, "-5");
    wrapper->setStateInformation (low.getData(), (int) low.getSize());
    EXPECT_EQ (volume->getCurrentValue(), 0.0f);

    // The same through a preset file.
    const auto preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("loud", ".zarvo");
    // The preset is saved after an out-of-range set and reloaded after setting 10, so the 100 read
    // back must come from the file.
    volume->setValue (1.0e9f);
    ASSERT_TRUE (engine->savePresetFile (preset));
    volume->setValue (10.0f);
    ASSERT_TRUE (engine->loadPresetFile (preset));
    EXPECT_EQ (volume->getCurrentValue(), 100.0f);
    preset.deleteFile();
}

TEST_F (HostedParameters, ALoadedZeroReplacesAStoredNegativeZero)
{
    auto* pan = engine->getParameter (Param::masterPan); // "Master Pan", -1..1 around 0
    pan->setValue (-0.0f);
    // Confirms that setValue keeps -0's sign bit, so the load below must actually replace it. Only
    // a bit comparison shows this, because 0.0f == -0.0f.
    ASSERT_EQ (bitsOf (pan->getCurrentValue()), bitsOf (-0.0f));

    const auto chunk = stateWithValue (*wrapper, *pan, "0");
    wrapper->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (bitsOf (pan->getCurrentValue()), bitsOf (0.0f));

    const auto negative = stateWithValue (*wrapper, *pan, "-0");
    wrapper->setStateInformation (negative.getData(), (int) negative.getSize());
    EXPECT_EQ (bitsOf (pan->getCurrentValue()), bitsOf (-0.0f));
}
