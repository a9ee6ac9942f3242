// The zarvo-render program, run as a user runs it.

#include "StateFile.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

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
