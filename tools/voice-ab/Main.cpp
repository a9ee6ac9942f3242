// zarvo-voice-ab: renders a matrix of sounds through the whole engine (every oscillator FX
// mode with unison 1 to 8, every filter type in both slots, modulated and automated
// parameters, stolen voices, mono and legato play) and either records the renders to a
// folder or compares a new build's renders against a recorded folder, printing the largest
// difference in dBFS. Used to check that a speed-up leaves the sound as it was.
//
//     zarvo-voice-ab record DIR
//     zarvo-voice-ab compare DIR

#include "core/JuceProcessorWrapper.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "plugin/Processor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace zarvo;

// Sample rate handed to prepareToPlay; together with the default Case length of 22050 samples,
// each render lasts half a second.
constexpr double rate = 44100.0;

// A MIDI event at an absolute sample offset from the start of the render; render converts it to an
// offset within the host block that contains it.
struct NoteEvent
{
    int sample;
    int key;        // negative: note-off of -key
    int velocity;
};

// One render: name is also the recording's file name (NAME.f32) and the text the name filter
// searches, so names must stay unique.
struct Case
{
    std::string name;
    std::function<void (Processor&)> setup;
    std::vector<NoteEvent> notes;
    // 22050 samples at 44100 Hz is half a second; every case keeps this default.
    int lengthSamples = 22050;
    // Parameter moves between host blocks: at sample, parameter, plain value.
    std::vector<std::tuple<int, int, float>> moves;
};

// Sets a parameter in its plain units (percent, mode index, voice count), as opposed to
// setNormalised below.
void setPlain (Processor& engine, int index, float value) { engine.getParameter (index)->setValue (value); }
// Takes a 0 to 1 position and maps it through the parameter's own denormalise, for parameters
// whose plain range is not written out here.
void setNormalised (Processor& engine, int index, float x)
{
    auto* p = engine.getParameter (index);
    p->setValue (p->denormalise (x));
}

// Adds a matrix route, then sets the depth of the last slot aimed at the target, relying on the
// new route being listed last; depth parameters sit at modMtx01Depth plus the slot index. If no
// slot is found, the depth is left as it was.
void addSlot (Processor& engine, int target, int source, float percent)
{
    engine.getModMatrix().addModulation (target, source);
    const auto slots = engine.getModMatrix().findSlotsAimedAt (target);
    if (slots.count > 0)
        engine.getParameter (Param::modMtx01Depth + slots.slots[(size_t) slots.count - 1])->setValue (percent);
}

// Staggered chord: for base 40, count 3 and offAt 15000, notes 40, 44 and 48 start at samples 0,
// 17 and 34 with velocities 70, 77 and 84, and end at 15000, 15013 and 15026.
std::vector<NoteEvent> chord (int base, int count, int offAt)
{
    std::vector<NoteEvent> notes;
    for (int k = 0; k < count; ++k)
        notes.push_back ({ 17 * k, base + 4 * k, 70 + 7 * k });
    for (int k = 0; k < count; ++k)
        notes.push_back ({ offAt + 13 * k, -(base + 4 * k), 0 });
    return notes;
}

// Builds 104 FX cases, 34 filter cases, 18 clean-ladder cases, 2 voice cases and 6 matrix cases,
// 164 in all, in a fixed order so record and compare walk the same list.
std::vector<Case> makeCases()
{
    std::vector<Case> cases;

    // Every FX mode with every unison count, two oscillators (the second modulates the
    // first), filter types and oversampling varied along.
    for (int fx = 0; fx <= 12; ++fx)
    {
        for (int unison = 1; unison <= 8; ++unison)
        {
            // run numbers the cases from 1 to 104 and varies secondary settings from one case to
            // the next; fx 2 with unison 3 gives run 19, so the sub oscillator and osc3 are off
            // and the filter modes are 19 % 17 = 2 and 24 % 17 = 7.
            const int run = fx * 8 + unison;
            Case c;
            c.name = "fx" + std::to_string (fx) + "-unison" + std::to_string (unison);
            c.setup = [fx, unison, run] (Processor& e) {
                setPlain (e, Param::osc1FxType, (float) fx);
                setPlain (e, Param::osc1Fx, 65.0f);
                setPlain (e, Param::osc1Unison, (float) unison);
                setPlain (e, Param::osc1Detune, 35.0f);
                setPlain (e, Param::osc1Spread, unison % 3 == 0 ? 0.0f : 80.0f);
                setPlain (e, Param::osc1SubOsc, run % 2 == 0 ? 40.0f : 0.0f);
                setPlain (e, Param::osc2Power, 1.0f);
                // 9 - unison keeps osc2 within 1 to 8 while running opposite to osc1.
                setPlain (e, Param::osc2Unison, (float) (9 - unison));
                // Modulo 13 keeps the shifted FX type within the 13 modes 0 to 12 that the outer
                // loop walks.
                setPlain (e, Param::osc2FxType, (float) ((fx + 5) % 13));
                setPlain (e, Param::osc2Fx, 30.0f);
                setPlain (e, Param::osc2Spread, 50.0f);
                setPlain (e, Param::osc3Power, run % 3 == 0 ? 1.0f : 0.0f);
                setPlain (e, Param::osc3FxType, (float) ((fx + 9) % 13));
                setPlain (e, Param::osc3Fx, 50.0f);
                // Oversampling is on for odd unison counts, so every FX mode is heard both with
                // and without it.
                setPlain (e, Param::oscOversampling, unison % 2 == 1 ? 1.0f : 0.0f);
                setPlain (e, Param::flt1Mode, (float) (run % 17));
                setPlain (e, Param::flt2Mode, (float) ((run + 5) % 17));
                setPlain (e, Param::flt1Cutoff, 90.0f);
                setPlain (e, Param::flt1Resonance, 40.0f);
                setPlain (e, Param::flt2Cutoff, 100.0f);
                setPlain (e, Param::flt2Resonance, 20.0f);
            };
            // Base 41 to 48 follows the unison count; notes end at 15000, leaving the release
            // inside the 22050-sample render.
            c.notes = chord (40 + unison, 3, 15000);
            c.moves = { { 4096, Param::osc1Fx, 10.0f }, { 8192, Param::osc1Pos, 60.0f } };
            cases.push_back (c);
        }
    }

    // Every filter type in both slots, driven, with the envelope on the cutoff.
    for (int type = 0; type < 17; ++type)
    {
        for (int drive = 0; drive < 2; ++drive)
        {
            Case c;
            // Drive cases get a "-drive" suffix; these also feed filter 2 from filter 1 and switch
            // on the noise oscillator.
            c.name = "filter" + std::to_string (type) + (drive ? "-drive" : "");
            c.setup = [type, drive] (Processor& e) {
                setPlain (e, Param::flt1Mode, (float) type);
                setPlain (e, Param::flt2Mode, (float) ((type + 3) % 17));
                setPlain (e, Param::flt1Cutoff, 70.0f);
                setPlain (e, Param::flt1Resonance, 75.0f);
                setPlain (e, Param::flt1Envelope, 60.0f);
                setPlain (e, Param::flt2Cutoff, 85.0f);
                setPlain (e, Param::flt2Envelope, -40.0f);
                setPlain (e, Param::flt2Resonance, 50.0f);
                setPlain (e, Param::fltInFromF1, drive ? 1.0f : 0.0f);
                setPlain (e, Param::fltKeyTrack, 50.0f);
                // Without drive, the drive keeps the value loadInitialState gave it.
                if (drive)
                    setNormalised (e, Param::fltDrive, 0.7f);
                setPlain (e, Param::osc1Unison, 3.0f);
                setPlain (e, Param::osc1Spread, 60.0f);
                setPlain (e, Param::noiseOscPower, drive ? 1.0f : 0.0f);
            };
            c.notes = chord (36, 4, 14000);
            c.moves = { { 6000, Param::flt1Cutoff, 110.0f }, { 9000, Param::flt1Output, 80.0f } };
            cases.push_back (c);
        }
    }

    // Both slots on the clean ladder: every pair of its outputs, in series and side by side.
    for (int first = 1; first <= 3; ++first)
    {
        for (int second = 1; second <= 3; ++second)
        {
            for (int series = 0; series < 2; ++series)
            {
                Case c;
                // Modes 1 to 3 on both slots give 9 pairs, each rendered side by side and in
                // series.
                c.name = "clean" + std::to_string (first) + "-clean" + std::to_string (second) + (series ? "-series" : "");
                c.setup = [first, second, series] (Processor& e) {
                    setPlain (e, Param::flt1Mode, (float) first);
                    setPlain (e, Param::flt2Mode, (float) second);
                    setPlain (e, Param::flt1Cutoff, 65.0f + 10.0f * (float) second);
                    setPlain (e, Param::flt1Resonance, 85.0f);
                    setPlain (e, Param::flt1Envelope, 70.0f);
                    setPlain (e, Param::flt2Cutoff, 80.0f + 5.0f * (float) first);
                    setPlain (e, Param::flt2Envelope, -50.0f);
                    setPlain (e, Param::flt2Resonance, 60.0f);
                    setPlain (e, Param::fltInFromF1, (float) series);
                    // Series cases are driven harder (0.8 against 0.3 of the range).
                    setNormalised (e, Param::fltDrive, series ? 0.8f : 0.3f);
                    setPlain (e, Param::osc1Unison, 4.0f);
                    setPlain (e, Param::osc1Spread, 60.0f);
                    setPlain (e, Param::osc2Power, 1.0f);
                };
                c.notes = chord (38 + first + second, 3, 14000);
                c.moves = { { 5000, Param::flt2Cutoff, 110.0f }, { 9000, Param::flt1Resonance, 20.0f } };
                cases.push_back (c);
            }
        }
    }

    // The default sound: a chord, then more notes than "Max Voices" (stolen voices fade).
    {
        Case c;
        c.name = "default-chord";
        c.setup = [] (Processor&) {};
        // Eight notes, 48 to 76, with velocities reaching 119.
        c.notes = chord (48, 8, 16000);
        cases.push_back (c);
    }
    {
        Case c;
        c.name = "stealing-burst";
        c.setup = [] (Processor& e) {
            // Six voices against the 24 notes below, so most notes take over a voice already
            // playing.
            setPlain (e, Param::maxVoices, 6.0f);
            setPlain (e, Param::osc1Unison, 4.0f);
            setPlain (e, Param::osc1Spread, 100.0f);
            setPlain (e, Param::oscOversampling, 1.0f);
        };
        // Notes 40 to 63 begin 3 samples apart and end 5 samples apart from sample 12000.
        for (int k = 0; k < 24; ++k)
            c.notes.push_back ({ 3 * k, 40 + k, 100 });
        for (int k = 0; k < 24; ++k)
            c.notes.push_back ({ 12000 + 5 * k, -(40 + k), 0 });
        cases.push_back (c);
    }

    // Modulation through the matrix: LFOs, envelopes, MSEGs, velocity, and host automation.
    for (int variant = 0; variant < 6; ++variant)
    {
        // Routes accumulate with the variant: 0 and 1 have four, 2 adds velocity, 3 adds env2, 4
        // and 5 add mseg2; polyMode is 1 for variant 4 and 2 with glide for variant 5.
        Case c;
        c.name = "matrix" + std::to_string (variant);
        c.setup = [variant] (Processor& e) {
            setPlain (e, Param::lfo1Sync, 0.0f);
            setPlain (e, Param::lfo1SpeedMs, 180.0f);
            setPlain (e, Param::lfo1Shape, (float) (variant % 9));
            setPlain (e, Param::lfo2Shape, (float) ((variant + 4) % 9));
            setPlain (e, Param::osc2Power, 1.0f);
            setPlain (e, Param::osc1Unison, (float) (1 + variant));
            setPlain (e, Param::osc1Spread, 70.0f);
            // variant * 3 % 17 picks filter modes 0, 3, 6, 9, 12 and 15.
            setPlain (e, Param::flt1Mode, (float) (variant * 3 % 17));
            setPlain (e, Param::flt1Cutoff, 95.0f);
            setPlain (e, Param::mseg1Mode, (float) (variant % 2));
            addSlot (e, Param::osc1Pitch, ModSource::lfo1, 5.0f);
            addSlot (e, Param::flt1Cutoff, ModSource::lfo2, -30.0f);
            addSlot (e, Param::osc2Volume, ModSource::env1, 50.0f);
            addSlot (e, Param::osc1Pan, ModSource::mseg1, 40.0f);
            if (variant >= 2)
                addSlot (e, Param::osc1Pos, ModSource::velocity, 60.0f);
            if (variant >= 3)
                addSlot (e, Param::osc1Fx, ModSource::env2, 70.0f);
            if (variant >= 4)
                addSlot (e, Param::allOscPitch, ModSource::mseg2, 3.0f);
            if (variant == 5)
            {
                setPlain (e, Param::polyMode, 2.0f);
                setPlain (e, Param::glide, 40.0f);
            }
            if (variant == 4)
                setPlain (e, Param::polyMode, 1.0f);
        };
        c.notes = chord (50, 3, 12000);
        // A lone note after the chord's release at 12000, so mono and legato variants also start a
        // note from silence.
        c.notes.push_back ({ 16000, 62, 90 });
        c.notes.push_back ({ 19000, -62, 0 });
        c.moves = { { 3000, Param::osc1Volume, 30.0f }, { 5000, Param::osc1Detune, -50.0f },
                    { 7000, Param::ampEnvSustain, 20.0f }, { 11000, Param::osc2Pan, 10.0f } };
        cases.push_back (c);
    }
    return cases;
}

/** Every host block this long, when above 0; otherwise the uneven lengths below. */
int fixedBlockLength = 0;

// Each case gets a new plugin instance, so nothing carries over between cases; state is reset,
// then the case's setup runs, both before prepareToPlay. Returns stereo samples interleaved left,
// right.
std::vector<float> render (const Case& c)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine());
    engine->loadInitialState();
    c.setup (*engine);
    plugin->prepareToPlay (rate, 512);

    // Host blocks of uneven sizes, so sub-blocks fall across them.
    static constexpr int blockSizes[] = { 512, 100, 37, 256, 64, 480 };
    std::vector<float> out;
    out.reserve ((size_t) c.lengthSamples * 2);
    int position = 0, blockIndex = 0;
    while (position < c.lengthSamples)
    {
        // A fixed length from the command line replaces the cycle; recording and comparison must
        // use the same one, since it changes where blocks begin.
        const int length = fixedBlockLength > 0 ? fixedBlockLength : blockSizes[blockIndex++ % 6];
        // The last block is cut short: at position 22000 with a 512-sample block, n is 50.
        const int n = std::min (length, c.lengthSamples - position);
        // Moves are applied before the block that contains their sample, so they take effect at
        // that block's start, not at the exact sample.
        for (const auto& [at, index, value] : c.moves)
            if (at >= position && at < position + n)
                setPlain (*engine, index, value);

        juce::MidiBuffer midi;
        for (const auto& note : c.notes)
            if (note.sample >= position && note.sample < position + n)
                midi.addEvent (note.key >= 0 ? juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity)
                                             : juce::MidiMessage::noteOff (1, -note.key),
                               note.sample - position);

        // Cleared before processing so the output holds only what the engine renders.
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
        position += n;
    }
    return out;
}

// Returns 1 so main can pass it on as the exit status.
int fail (const std::string& message)
{
    std::cerr << "zarvo-voice-ab: " << message << "\nusage: zarvo-voice-ab record|compare DIR [NAME-FILTER [BLOCK-LENGTH]]" << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return fail ("two arguments needed");
    const std::string mode = argv[1], dir = argv[2];
    const std::string filter = argc > 3 ? argv[3] : "";
    // Without a fourth argument the uneven cycle is used; atoi gives 0 for text that is not a
    // number, and the clamp turns that into 1.
    fixedBlockLength = argc > 4 ? std::clamp (std::atoi (argv[4]), 1, 512) : 0;
    if (mode != "record" && mode != "compare")
        return fail ("unknown mode " + mode);

    juce::ScopedJuceInitialiser_GUI juceRunning;
    // Made in compare mode too, where a missing folder then fails at the first read.
    juce::File (dir).createDirectory();

    double largest = 0.0;
    std::string largestCase;
    int runs = 0, identical = 0;
    for (const auto& c : makeCases())
    {
        // Substring match: "fx1" selects fx1 as well as fx10 to fx12.
        if (! filter.empty() && c.name.find (filter) == std::string::npos)
            continue;
        const auto samples = render (c);
        const std::string path = dir + "/" + c.name + ".f32";
        ++runs;
        if (mode == "record")
        {
            std::ofstream file (path, std::ios::binary);
            // Raw floats in the machine's byte order, with no header; the length is implied by the
            // file size.
            file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
            continue;
        }

        std::ifstream file (path, std::ios::binary);
        // Sized from the new render: a shorter recording fails the read and ends the whole run,
        // while extra recorded samples are ignored.
        std::vector<float> recorded (samples.size());
        if (! file.read (reinterpret_cast<char*> (recorded.data()), (std::streamsize) (recorded.size() * sizeof (float))))
            return fail ("no recording for " + c.name);

        double worst = 0.0, peak = 0.0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const double d = std::abs ((double) samples[i] - (double) recorded[i]);
            // A NaN or infinite difference sets worst to 1e9, which also outweighs any finite
            // difference after it.
            worst = std::isfinite (d) ? std::max (worst, d) : 1.0e9;
            peak = std::max (peak, std::abs ((double) recorded[i]));
        }
        if (worst == 0.0)
            ++identical;
        else
            std::printf ("%-28s differs: %.1f dBFS (peak %.1f dBFS)\n", c.name.c_str(), 20.0 * std::log10 (worst),
                         20.0 * std::log10 (std::max (peak, 1.0e-30)));
        // Kept only in compare mode; record mode continues before reaching it.
        if (worst > largest)
        {
            largest = worst;
            largestCase = c.name;
        }
    }

    if (mode == "record")
        std::printf ("recorded %d runs in %s\n", runs, dir.c_str());
    else
        std::printf ("%d runs, %d bit-identical; largest difference %s%s\n", runs, identical,
                     largest > 0.0 ? (std::to_string (20.0 * std::log10 (largest)) + " dBFS in ").c_str() : "none",
                     largestCase.c_str());
    return 0;
}
