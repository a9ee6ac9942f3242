// The built VST3 bundle, loaded through JUCE's VST3 hosting as a DAW loads it.

#include "HostedVst3Fixture.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zarvo
{
namespace
{
using vst3test::builtBundle;
using vst3test::stateXmlOf;

struct SelfReport
{
    int numParameters = -1;
    juce::StringArray parameterNames;
};

// What the plug-in's own processor reports, from a helper built on the shared code.
SelfReport runSelfReport()
{
    SelfReport report;
    juce::ChildProcess process;
    // Runs the helper at ZARVO_TEST_SELF_REPORT_PATH and reads its standard output. Any failure
    // leaves the report at its defaults, with numParameters at -1. A failure here is a start
    // error, a non-zero exit code, or a second line that does not begin with "parameters ".
    if (! process.start (juce::StringArray { ZARVO_TEST_SELF_REPORT_PATH }, juce::ChildProcess::wantStdOut))
        return report;
    const auto output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        return report;

    auto lines = juce::StringArray::fromLines (output);
    if (lines.size() < 2 || ! lines[1].startsWith ("parameters "))
        return report;
    report.numParameters = lines[1].fromFirstOccurrenceOf (" ", false, false).getIntValue();
    for (int i = 0; i < report.numParameters; ++i)
        report.parameterNames.add (lines[2 + i]);
    return report;
}

using HostedPluginTest = zarvo::vst3test::HostedVst3Fixture;

// Checks the description and bus layout a host sees after loading the bundle. producesMidi must be
// true because the render tests below read the plug-in's MIDI output.
TEST_F (HostedPluginTest, IdentityAsAHostSeesIt)
{
    const auto& description = host.getDescription();
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Zarvo");
    EXPECT_EQ (description.manufacturerName, "Kelvane");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_TRUE (description.category.contains ("Synth")) << description.category;
    EXPECT_TRUE (description.isInstrument);

    auto& plugin = host.getPlugin();
    EXPECT_EQ (plugin.getName(), "Zarvo");
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_TRUE (plugin.producesMidi());
    EXPECT_EQ (plugin.getLatencySamples(), 0);
}

TEST_F (HostedPluginTest, ParametersAreTheProcessorsOwnInOrderThenTheBypass)
{
    const auto self = runSelfReport();
    ASSERT_GE (self.numParameters, 0) << "the self-report helper did not run";

    const auto& hosted = host.getPlugin().getParameters();
    // The extra one is the wrapper's bypass parameter, which follows the processor's own
    // parameters.
    ASSERT_GE (hosted.size(), self.numParameters + 1);

    // The processor's parameters come first, addressed by their index as VST3 id.
    for (int i = 0; i < self.numParameters; ++i)
    {
        SCOPED_TRACE ("parameter " + std::to_string (i));
        const auto name = hosted[i]->getName (1024);
        EXPECT_FALSE (name.isEmpty());
        EXPECT_EQ (name, self.parameterNames[i]);
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted[i]))
        {
            // The VST3 id is the parameter's index as text, so parameter 5 must have the id "5".
            EXPECT_EQ (withId->getParameterID(), juce::String (i));
        }
    }

    // The framework's bypass follows them; anything after it is the framework's stand-ins
    // for MIDI controllers, not parameters of the plug-in.
    EXPECT_EQ (host.getPlugin().getBypassParameter(), hosted[self.numParameters]);
    for (int i = self.numParameters + 1; i < hosted.size(); ++i)
        ASSERT_TRUE (hosted[i]->getName (1024).startsWith ("MIDI CC")) << i << ": " << hosted[i]->getName (1024);
}

//==============================================================================
struct TimedMessage
{
    juce::int64 position;
    juce::MidiMessage message;
};

struct MidiOutCase
{
    const char* name;
    // Positions count across host blocks, so 150 lies in the second 100-sample block, at its
    // sample 50.
    std::vector<TimedMessage> input;      // positions from the start of the render
    std::vector<TimedMessage> expected;
};

// Makes gtest print only the case's name instead of dumping the struct.
void PrintTo (const MidiOutCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// Raw bytes as padded hex with a space after each byte, so a mismatch shows up readably in the
// failure message.
std::string bytesOf (const juce::MidiMessage& m)
{
    std::string s;
    for (int i = 0; i < m.getRawDataSize(); ++i)
        s += juce::String::toHexString (m.getRawData()[i]).paddedLeft ('0', 2).toStdString() + " ";
    return s;
}

class HostedRenderTest : public HostedPluginTest, public ::testing::WithParamInterface<MidiOutCase> {};

// Three host blocks of 100 samples: each runs three 32-sample sub-blocks and a rest of four
// samples, with the queued events that fall in each dispatched before it. A dispatched note
// goes out at the end of its sub-block, one in the rest at the block's last sample.
TEST_P (HostedRenderTest, DispatchedNotesComeBackAtTheirSubBlockEnd)
{
    const auto& testCase = GetParam();
    juce::MidiBuffer input;
    for (const auto& event : testCase.input)
        input.addEvent (event.message, (int) event.position);

    bool allFinite = true;
    RenderReport report;
    // Renders three blocks and checks that every output sample of every channel is finite.
    ASSERT_TRUE (host.render (input, 3 * block,
                              [&] (const juce::AudioBuffer<float>& audio, int n)
                              {
                                  for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                                      for (int i = 0; i < n; ++i)
                                          allFinite = allFinite && std::isfinite (audio.getSample (ch, i));
                                  return true;
                              },
                              report));

    EXPECT_TRUE (allFinite);
    EXPECT_EQ (report.numSamples, 3 * block);

    // The sizes must match before indexing, because the loop below reads the expected and sent
    // lists in step.
    ASSERT_EQ (report.sentMidi.size(), testCase.expected.size());
    for (size_t i = 0; i < testCase.expected.size(); ++i)
    {
        SCOPED_TRACE ("message " + std::to_string (i));
        EXPECT_EQ (report.sentMidi[i].samplePosition, testCase.expected[i].position);
        EXPECT_EQ (bytesOf (report.sentMidi[i].message), bytesOf (testCase.expected[i].message));
    }
}

using M = juce::MidiMessage;

// Cases traced with 32-sample sub-blocks. An event at 10 lies in 0..31 and leaves at 32. Events at
// 40 and 63 both lie in 32..63, so both leave at 64. An event at 97 is in the rest 96..99 and
// leaves at 99. An event at 150 is at 50 in the block starting at 100, so it leaves at 100+64=164.
// Program change and controllers produce no output.
INSTANTIATE_TEST_SUITE_P (Blocks, HostedRenderTest, ::testing::Values (
    MidiOutCase { "NoteOnInFirstSubBlock",
                  { { 10, M::noteOn (1, 60, (juce::uint8) 100) } },
                  { { 32, M::noteOn (1, 60, (juce::uint8) 100) } } },
    MidiOutCase { "TwoEventsInOneSubBlockShareItsEnd",
                  { { 40, M::noteOn (1, 64, (juce::uint8) 90) }, { 63, M::noteOff (1, 64, (juce::uint8) 0) } },
                  { { 64, M::noteOn (1, 64, (juce::uint8) 90) }, { 64, M::noteOff (1, 64, (juce::uint8) 0) } } },
    MidiOutCase { "EventInTheRestAfterTheLastSubBlockLeavesAtTheBlocksLastSample",
                  { { 97, M::noteOn (1, 67, (juce::uint8) 80) } },
                  { { 99, M::noteOn (1, 67, (juce::uint8) 80) } } },
    MidiOutCase { "OutputFollowsTheIncomingNoteChannel",
                  { { 150, M::noteOn (5, 72, (juce::uint8) 127) } },
                  { { 164, M::noteOn (5, 72, (juce::uint8) 127) } } },
    MidiOutCase { "ProgramChangeAndControllersSendNothing",
                  { { 10, M::programChange (1, 3) }, { 20, M::controllerEvent (1, 1, 64) } },
                  {} }),
    [] (const ::testing::TestParamInfo<MidiOutCase>& param) { return std::string (param.param.name); });

//==============================================================================
TEST_F (HostedPluginTest, StateRoundTripsIntoASecondInstance)
{
    // Render a little first so the state is the one of a running instance.
    RenderReport report;
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // A block with a note-on gives the instance a running state before the state is captured.
    ASSERT_TRUE (host.render (input, block, nullptr, report));

    juce::MemoryBlock first;
    host.getPlugin().getStateInformation (first);
    ASSERT_FALSE (first.isEmpty());
    EXPECT_FALSE (host.getComponentState().isEmpty());

    PluginHost second;
    // load's result is an empty string when loading succeeds.
    ASSERT_TRUE (second.load (builtBundle(), rate, block).isEmpty());
    second.getPlugin().setStateInformation (first.getData(), (int) first.getSize());

    juce::MemoryBlock restored;
    second.getPlugin().getStateInformation (restored);
    // The byte-for-byte equality shows that setStateInformation followed by getStateInformation
    // changes nothing.
    EXPECT_EQ (restored, first);
    EXPECT_EQ (second.getComponentState(), host.getComponentState());
}

TEST_F (HostedPluginTest, ParameterValuesAndBlocksSurviveASaveAndRestoreIntoANewInstance)
{
    // Host parameters moved as automation would move them.
    auto& plugin = host.getPlugin();
    // A fixed seed makes the random parameter values the same on every run.
    juce::Random random (42);
    const auto& parameters = plugin.getParameters();
    constexpr int ownParameters = Param::hostCount; // the plug-in's host-visible ones come first
    ASSERT_GT (parameters.size(), ownParameters);
    for (int i = 0; i < ownParameters; ++i)
        parameters[i]->setValue (random.nextFloat());

    // Blocks changed through a state of our own: a new effect order and a noise sample.
    auto xml = stateXmlOf (host.getComponentState());
    ASSERT_NE (xml, nullptr);
    auto* blocks = xml->getChildByName ("blocks");
    ASSERT_NE (blocks, nullptr);
    // Block entries are written in descending type order, so type t sits at child index
    // Block::count-1-t.
    const auto entryOf = [] (int type) { return Block::count - 1 - type; }; // written last type first
    // Nine 4-byte entries; entry k gets 8-k in its first byte, so the order runs 8 down to 0.
    juce::MemoryBlock order (36, true);
    for (int k = 0; k < 9; ++k)
        order[(size_t) (4 * k)] = (char) (8 - k);
    blocks->getChildElement (entryOf (Block::effectOrder))->setAttribute ("data", order.toBase64Encoding());
    // 8 + 2*4*4 = 40 bytes, exactly the size of the ten floats copied in, so no byte is left
    // unset.
    juce::MemoryBlock sample (8 + 2 * 4 * 4, true);
    const float record[] = { 44100.0f, 4.0f, 0.1f, 0.2f, 0.3f, 0.4f, -0.1f, -0.2f, -0.3f, -0.4f };
    std::memcpy (sample.getData(), record, sizeof (record));
    blocks->getChildElement (entryOf (Block::noiseSample))->setAttribute ("data", sample.toBase64Encoding());
    juce::MemoryBlock edited;
    // Packs the edited XML into JUCE's binary state form before handing it to the plug-in as its
    // component state.
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    host.setComponentState (edited);

    // Reads the state back to prove the plug-in accepted the edits rather than discarding them.
    const auto saved = host.getComponentState();
    const auto savedXml = stateXmlOf (saved);
    ASSERT_NE (savedXml, nullptr);
    const auto* savedBlocks = savedXml->getChildByName ("blocks");
    EXPECT_EQ (savedBlocks->getChildElement (entryOf (Block::effectOrder))->getStringAttribute ("data"), order.toBase64Encoding());
    // The size attribute must equal the 40 bytes written above.
    EXPECT_EQ (savedBlocks->getChildElement (entryOf (Block::noiseSample))->getStringAttribute ("size"), "40");

    PluginHost second;
    ASSERT_TRUE (second.load (builtBundle(), rate, block).isEmpty());
    second.setComponentState (saved);

    const auto restoredXml = stateXmlOf (second.getComponentState());
    ASSERT_NE (restoredXml, nullptr);
    // With false, attribute order also counts in the comparison, so the second instance must
    // rewrite both sections exactly as saved.
    EXPECT_TRUE (restoredXml->getChildByName ("parameters")->isEquivalentTo (savedXml->getChildByName ("parameters"), false));
    EXPECT_TRUE (restoredXml->getChildByName ("blocks")->isEquivalentTo (savedXml->getChildByName ("blocks"), false));

    const auto& restoredParameters = second.getPlugin().getParameters();
    ASSERT_EQ (restoredParameters.size(), parameters.size());
    // Exact equality is expected: the restored normalised values must come back unchanged.
    for (int i = 0; i < ownParameters; ++i)
        EXPECT_EQ (restoredParameters[i]->getValue(), parameters[i]->getValue()) << i;
}

TEST_F (HostedPluginTest, HostileStateLeavesThePluginWorking)
{
    juce::Random random (1234);
    // Random junk of several lengths, from a single byte to 4 KB, goes through both the
    // component-state path and setStateInformation.
    for (int size : { 1, 7, 64, 4096 })
    {
        juce::MemoryBlock junk ((size_t) size);
        random.fillBitsRandomly (junk.getData(), junk.getSize());
        host.setComponentState (junk);
        host.getPlugin().setStateInformation (junk.getData(), (int) junk.getSize());
    }

    RenderReport report;
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // After all the junk, a note-on at sample 0 must still come back as exactly one note-on
    // message.
    ASSERT_TRUE (host.render (input, block, nullptr, report));
    ASSERT_EQ (report.sentMidi.size(), 1u);
    EXPECT_TRUE (report.sentMidi[0].message.isNoteOn());
}

TEST_F (HostedPluginTest, OpensItsWindowAtTheDefaultSizeAndClosesItCleanly)
{
    auto& plugin = host.getPlugin();
    ASSERT_TRUE (plugin.hasEditor());
    // Opens the window twice; each editor is destroyed when its unique_ptr leaves the loop body,
    // so the second opening follows a full close.
    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditor());
        ASSERT_NE (window, nullptr);
        // The window must open at the default size of 1000 by 700.
        EXPECT_EQ (window->getWidth(), 1000);
        EXPECT_EQ (window->getHeight(), 700);
    }

    // The plug-in goes on working after its window is gone.
    RenderReport report;
    juce::MidiBuffer notes;
    // A block with no MIDI must still render after the editors are gone.
    EXPECT_TRUE (host.render (notes, block, nullptr, report));
}

} // namespace
} // namespace zarvo
