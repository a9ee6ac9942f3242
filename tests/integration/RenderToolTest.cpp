// The zarvo-render program, run as a user runs it.

#include "StateFile.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace zarvo
{
namespace
{

struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { ZARVO_TEST_RENDER_PATH };
    command.addArray (arguments);

    Run run;
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
        process.kill();
    run.exitCode = (int) process.getExitCode();
    return run;
}

TEST (RenderToolTest, RendersNotesToAStereo24BitWavAndListsTheMidiSentBack)
{
    test::TempFolder temp;
    const auto out = temp["chords.wav"];
    const auto run = runRender ({ "--notes", "60@0:0.5,67@0.25:0.5:90", "--rate", "44100", "--block", "256",
                                  "--tail", "0.25", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Without --plugin the program takes the bundle this build made.
    EXPECT_TRUE (run.output.contains (juce::File (ZARVO_TEST_VST3_PATH).getFullPathName())) << run.output;
    EXPECT_TRUE (run.output.contains ("real-time factor")) << run.output;

    // 67 starts at 11025 samples: 17 samples into the block at 11008, so it comes back at the
    // end of that block's first 32-sample sub-block.
    EXPECT_TRUE (run.output.contains ("MIDI out: 4 message(s)")) << run.output;
    EXPECT_TRUE (run.output.contains ("       32")) << run.output;
    EXPECT_TRUE (run.output.contains ("    11040")) << run.output;
    EXPECT_TRUE (run.output.contains ("90 43 5A")) << run.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 44100);   // last note off at 0.75 s, plus the 0.25 s tail
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (RenderToolTest, SavedStateAndPresetsLoadInALaterRun)
{
    test::TempFolder temp;
    const auto saved = temp["saved.state"];
    auto run = runRender ({ "--seconds", "0.05", "--save-state", saved.getFullPathName(),
                            "--out", temp["a.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_GT (saved.getSize(), 0);

    run = runRender ({ "--state", saved.getFullPathName(), "--seconds", "0.05", "--out", temp["b.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("state:")) << run.output;

    // A preset is a state chunk compressed as one zlib stream.
    juce::MemoryBlock chunk;
    ASSERT_TRUE (saved.loadFileAsData (chunk));
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (chunk.getData(), chunk.getSize());
    }
    const auto preset = temp["sound.zarvo"];
    ASSERT_TRUE (preset.replaceWithData (compressed.getData(), compressed.getDataSize()));
    run = runRender ({ "--preset", preset.getFullPathName(), "--seconds", "0.05", "--out", temp["c.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("preset:")) << run.output;
}

TEST (RenderToolTest, ParametersSetByNameReachThePlugin)
{
    // The saved state holds what --param set: "Poly Mode" 1.0 is Legato (2), "Glide" 0.25 is 25.
    test::TempFolder temp;
    const auto saved = temp["saved.state"];
    const auto run = runRender ({ "--param", "Poly Mode=1", "--param", "Glide=0.25", "--notes", "60@0:0.1",
                                  "--save-state", saved.getFullPathName(), "--out", temp["a.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("param:    Poly Mode = Legato")) << run.output;

    juce::MemoryBlock state;
    ASSERT_TRUE (saved.loadFileAsData (state));
    const std::string text (static_cast<const char*> (state.getData()), state.getSize());
    // Parameters are stored by identity; this one is "Poly Mode"'s.
    EXPECT_NE (text.find ("id=\"f823d68062f5469fbb83e5e9c6670a52\" value=\"2\""), std::string::npos);
}

TEST (RenderToolTest, SettingsHoldFromTheFirstNote)
{
    // A chord at time 0 with the arpeggiator switched on by --param: the switch has taken
    // effect before the chord, so its steps come back as MIDI out from the start.
    test::TempFolder temp;
    const auto run = runRender ({ "--param", "Arp Power=1", "--notes", "60@0:1,64@0:1,67@0:1",
                                  "--out", temp["arp.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Note on C3")) << run.output;
    EXPECT_TRUE (run.output.contains ("Note on E3")) << run.output;
    EXPECT_FALSE (run.output.contains ("silent")) << run.output;
}

TEST (RenderToolTest, TheSameRenderTwiceGivesTheSameFile)
{
    // The mono line with glide: parameters set by name glide in before the notes, and where a
    // glide starts must not depend on when the program's other threads run.
    test::TempFolder temp;
    juce::MemoryBlock files[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto out = temp["mono" + juce::String (i) + ".wav"];
        const auto run = runRender ({ "--notes", "57@0:2,64@0.5:0.5,60@1:0.5,67@1.5:0.5", "--param", "Poly Mode=0.5",
                                      "--param", "Glide=0.3", "--out", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        ASSERT_TRUE (out.loadFileAsData (files[i]));
    }
    EXPECT_GT (files[0].getSize(), 44u);
    EXPECT_TRUE (files[0] == files[1]);
}

TEST (RenderToolTest, ASavedStateRendersToOneFileRunAfterRun)
{
    // A state with wavetables, a harmonic-filter curve and a noise sample of its own, loaded
    // just before the notes: they sound from the first sample, however soon the plug-in's own
    // message thread gets to their notifications. The runs go four at a time, contending for
    // the processors as a busy machine would.
    test::TempFolder temp;
    const auto state = juce::File (ZARVO_TEST_FIXTURES).getChildFile ("state-1.0.1.chunk");
    constexpr int runs = 20, atOnce = 4;
    std::vector<juce::MemoryBlock> files;
    for (int first = 0; first < runs; first += atOnce)
    {
        juce::OwnedArray<juce::ChildProcess> processes;
        for (int i = first; i < first + atOnce; ++i)
        {
            juce::StringArray command { ZARVO_TEST_RENDER_PATH, "--notes", "60@0:1,64@0.2:1", "--tail", "1" };
            command.addArray ({ "--state", state.getFullPathName(), "--out", temp["run" + juce::String (i) + ".wav"].getFullPathName() });
            auto* process = processes.add (new juce::ChildProcess());
            ASSERT_TRUE (process->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        }
        for (auto* process : processes)
        {
            const auto output = process->readAllProcessOutput();
            ASSERT_TRUE (process->waitForProcessToFinish (60000)) << output;
            ASSERT_EQ (process->getExitCode(), 0u) << output;
        }
        for (int i = first; i < first + atOnce; ++i)
            ASSERT_TRUE (temp["run" + juce::String (i) + ".wav"].loadFileAsData (files.emplace_back()));
    }

    ASSERT_GT (files[0].getSize(), 44u + 3u * 2u * 48000u);
    for (int i = 1; i < runs; ++i)
        EXPECT_TRUE (files[(size_t) i] == files[0]) << "run " << i << " differs from run 0";
}

/** A MIDI file at 120 bpm and 960 ticks a quarter (a tick is 1/1920 s, about 23 samples at
    44.1 kHz): two chords, the sustain pedal held over the first one's release, a mod-wheel
    sweep over a second in steps of 20 ticks, and a pitch bend that sweeps up and back within
    400 ticks and then once within 16 ticks (some 370 samples, inside one block of 512). */
juce::MemoryBlock controllerSongFile (bool withModWheel)
{
    juce::MidiMessageSequence track;
    const auto at = [&track] (double tick, juce::MidiMessage message) {
        message.setTimeStamp (tick);
        track.addEvent (message);
    };
    for (const int key : { 48, 55, 64 })
    {
        at (0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100));
        at (1000, juce::MidiMessage::noteOff (1, key));
        at (2900, juce::MidiMessage::noteOn (1, key + 2, (juce::uint8) 90));
        at (4200, juce::MidiMessage::noteOff (1, key + 2));
    }
    at (700, juce::MidiMessage::controllerEvent (1, 64, 127));
    at (2555, juce::MidiMessage::controllerEvent (1, 64, 0));
    if (withModWheel)
        for (int step = 0; step <= 96; ++step)
            at (300 + 20 * step, juce::MidiMessage::controllerEvent (1, 1, (step * 127) / 96));
    for (int step = 0; step <= 40; ++step)
        at (1200 + 10 * step, juce::MidiMessage::pitchWheel (1, 8192 + (int) std::lround (6000.0 * std::sin (step * 0.157))));
    for (int step = 0; step <= 16; ++step)
        at (3303 + step, juce::MidiMessage::pitchWheel (1, 8192 - 512 * step));
    at (4600, juce::MidiMessage::pitchWheel (1, 8192));
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

/** The samples of a 24-bit WAV file, both channels after each other. */
std::vector<int> wavSamples (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    const auto length = (int) reader->lengthInSamples;
    std::vector<int> samples ((size_t) (2 * length));
    int* channels[] = { samples.data(), samples.data() + length };
    if (! reader->read (channels, 2, 0, length, false))
        return {};
    return samples;
}

TEST (RenderToolTest, AMidiFileWithControllersRendersAlikeAtEveryBlockLength)
{
    test::TempFolder temp;
    // A saved preset whose first matrix slot turns "OSC1 Volume" down with the mod wheel.
    const auto saved = temp["saved.state"];
    auto run = runRender ({ "--seconds", "0.05", "--save-state", saved.getFullPathName(), "--out", temp["a.wav"].getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock chunk;
    ASSERT_TRUE (saved.loadFileAsData (chunk));
    // The VST3 state wraps the plug-in's chunk ("VC2!", its length, the XML).
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* start = std::search (bytes, bytes + chunk.getSize(), "VC2!", "VC2!" + 4);
    auto xml = juce::AudioProcessor::getXmlFromBinary (start, (int) (bytes + chunk.getSize() - start));
    ASSERT_NE (xml, nullptr);
    const std::map<juce::String, juce::String> values {
        { "c577ab7056db4bb7aaf7b90618af4dcb", "12" },        // "ModMtx01 Source": ModWheel
        { "240d4758cb58417b811f03705b1a2c82", "-90" } };     // "ModMtx01 Depth"
    juce::MemoryBlock osc1Volume;
    osc1Volume.loadFromHexString ("3cbd87c686e14599beb0193110a1863e");
    int edited = 0;
    for (auto* element : xml->getChildWithTagNameIterator ("parameters"))
        for (auto* parameter : element->getChildIterator())
            if (const auto found = values.find (parameter->getStringAttribute ("id")); found != values.end())
            {
                parameter->setAttribute ("value", found->second);
                ++edited;
            }
    for (auto* element : xml->getChildWithTagNameIterator ("blocks"))
        for (auto* block : element->getChildIterator())
            if (block->getStringAttribute ("id") == "fb7741ca49164f31803af322f460074b")   // the slot's target
            {
                block->setAttribute ("data", osc1Volume.toBase64Encoding());
                ++edited;
            }
    ASSERT_EQ (edited, 3) << xml->toString();
    juce::MemoryBlock edit;
    juce::AudioProcessor::copyXmlToBinary (*xml, edit);
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (edit.getData(), edit.getSize());
    }
    const auto preset = temp["wheel.zarvo"];
    ASSERT_TRUE (preset.replaceWithData (compressed.getData(), compressed.getDataSize()));

    std::vector<std::vector<int>> renders;
    for (const bool withModWheel : { true, false })
    {
        const auto song = temp[withModWheel ? "song.mid" : "nowheel.mid"];
        const auto file = controllerSongFile (withModWheel);
        ASSERT_TRUE (song.replaceWithData (file.getData(), file.getSize()));
        for (const char* block : { "32", "512", "8192" })
        {
            if (! withModWheel && juce::String (block) != "512")
                continue;
            const auto out = temp[juce::String (block) + (withModWheel ? ".wav" : "-nowheel.wav")];
            run = runRender ({ "--midi", song.getFullPathName(), "--preset", preset.getFullPathName(), "--rate", "44100",
                               "--block", block, "--tail", "0.5", "--out", out.getFullPathName() });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            renders.push_back (wavSamples (out));
            ASSERT_GT (renders.back().size(), 44100u) << block;
        }
    }

    // The preset hears the wheel: without it the same song sounds otherwise.
    ASSERT_EQ (renders[3].size(), renders[1].size());
    EXPECT_NE (renders[3], renders[1]);
    const char* names[] = { "32", "512", "8192" };
    for (size_t r = 1; r < 3; ++r)
    {
        ASSERT_EQ (renders[r].size(), renders[0].size()) << names[r];
        const auto differs = std::mismatch (renders[r].begin(), renders[r].end(), renders[0].begin());
        EXPECT_TRUE (differs.first == renders[r].end())
            << "blocks of " << names[r] << " differ from blocks of 32 from sample "
            << (size_t) (differs.first - renders[r].begin()) % (renders[r].size() / 2);
    }
}

TEST (RenderToolTest, BadArgumentsAndFilesFailCleanlyAndLeaveTheOutputAlone)
{
    test::TempFolder temp;
    const auto garbage = temp["garbage.bin"];
    ASSERT_TRUE (garbage.replaceWithText ("this is neither MIDI nor zlib"));
    const auto fakeBundle = temp["fake.vst3"];
    ASSERT_TRUE (fakeBundle.createDirectory());
    const auto out = temp["out.wav"];
    const auto outPath = out.getFullPathName();

    struct Case { juce::StringArray arguments; const char* mentions; };
    const Case cases[] = {
        { {}, "--out" },
        { { "--out", outPath, "--bogus", "1" }, "unknown option" },
        { { "--out", outPath, "--notes" }, "needs a value" },
        { { "--out", outPath, "--notes", "60@x:1" }, "--notes" },
        { { "--out", outPath, "--notes", "60@0:1", "--midi", garbage.getFullPathName() }, "either" },
        { { "--out", outPath, "--midi", temp["absent.mid"].getFullPathName() }, "no MIDI file" },
        { { "--out", outPath, "--midi", garbage.getFullPathName() }, "not a readable" },
        { { "--out", outPath, "--state", temp["absent.state"].getFullPathName() }, "no state file" },
        { { "--out", outPath, "--preset", garbage.getFullPathName() }, "not a preset file" },
        { { "--out", outPath, "--rate", "0" }, "--rate" },
        { { "--out", outPath, "--rate", "48k" }, "--rate" },
        { { "--out", outPath, "--rate", "44100.5" }, "--rate" },
        { { "--out", outPath, "--block", "abc" }, "--block" },
        { { "--out", outPath, "--seconds", "99999" }, "--seconds" },
        { { "--out", outPath, "--seconds", "-1" }, "--seconds" },
        { { "--out", outPath, "--tail", "0" }, "nothing to render" },
        { { "--out", outPath, "--param", "Poly Mode" }, "NAME=VALUE" },
        { { "--out", outPath, "--param", "Poly Mode=1.5" }, "NAME=VALUE" },
        { { "--out", outPath, "--param", "=0.5" }, "NAME=VALUE" },
        { { "--out", outPath, "--notes", "60@0:0.1", "--param", "No Such Knob=0.5" }, "no parameter named" },
        { { "--out", outPath, "--plugin", temp["absent.vst3"].getFullPathName() }, "no plug-in at" },
        { { "--out", outPath, "--plugin", fakeBundle.getFullPathName() }, "no VST3 plug-in" },
        { { "--out", outPath, "--plugin", garbage.getFullPathName() }, "not a VST3 bundle" },
        { { "--out", temp.get().getFullPathName() }, "folder" },
        { { "--out", temp["no/such/folder/out.wav"].getFullPathName() }, "no folder" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        ASSERT_TRUE (out.replaceWithText ("keep"));
        const auto run = runRender (c.arguments);
        EXPECT_TRUE (run.exitCode == 1 || run.exitCode == 2) << run.exitCode << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << run.output;
        EXPECT_EQ (out.loadFileAsString(), "keep");
    }
}

} // namespace
} // namespace zarvo
