// zarvo-render: plays notes or a MIDI file through the Zarvo VST3 plug-in, loaded the way a
// DAW loads it, and writes the result to a 24-bit stereo WAV file.

#include "MidiFileLoader.h"
#include "NoteList.h"
#include "PluginHost.h"
#include "RenderOptions.h"
#include "StateFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{

// Prints the message with the tool's name to standard error and returns 1. Parse errors instead
// return 2 from run.
int fail (const juce::String& message)
{
    std::cerr << "zarvo-render: " << message << std::endl;
    return 1;
}

// Shows the raw bytes as upper-case hex and then JUCE's description. A note-on reads "90 3C 64",
// which is padded to 10 characters so the descriptions line up.
juce::String describe (const juce::MidiMessage& message)
{
    juce::String bytes;
    for (int i = 0; i < message.getRawDataSize(); ++i)
        bytes << juce::String::toHexString (message.getRawData()[i]).paddedLeft ('0', 2).toUpperCase() << " ";
    return bytes.trimEnd().paddedRight (' ', 10) + "  " + message.getDescription();
}

/** Writes blocks to the WAV file, replacing samples that are not numbers by silence (the
    integer conversion has no meaning for them) and keeping the peak level. */
class WavSink
{
public:
    // Holds a reference to the writer, which must outlive the sink.
    explicit WavSink (juce::AudioFormatWriter& w) : writer (w) {}

    // Maps the plug-in's outputs onto two file channels. With one output (and with zero, clamped
    // to 1), both file channels read block channel 0. Each file channel counts its own non-finite
    // samples, so one bad mono sample counts twice. It returns the writer's result, which becomes
    // the render callback's result.
    bool write (const juce::AudioBuffer<float>& block, int numSamples, int numOutputs)
    {
        const int channels = std::min (2, std::max (1, numOutputs));
        // Passing true for avoidReallocating reuses the buffer's memory from block to block. Every
        // sample is then overwritten below, so keeping or clearing old content does not matter.
        scratch.setSize (2, numSamples, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* source = block.getReadPointer (std::min (ch, channels - 1));
            auto* destination = scratch.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
            {
                float sample = source[i];
                if (! std::isfinite (sample))
                {
                    sample = 0.0f;
                    ++nonFinite;
                }
                peak = std::max (peak, std::abs (sample));
                destination[i] = sample;
            }
        }
        return writer.writeFromAudioSampleBuffer (scratch, 0, numSamples);
    }

    float peak = 0.0f;
    juce::int64 nonFinite = 0;

private:
    juce::AudioFormatWriter& writer;
    juce::AudioBuffer<float> scratch;
};

int run (const juce::StringArray& arguments)
{
    zarvo::RenderOptions options;
    if (const auto error = options.parse (arguments); error.isNotEmpty())
    {
        std::cerr << "zarvo-render: " << error << "\n\n" << zarvo::RenderOptions::getUsage();
        return 2;
    }
    if (options.showHelp)
    {
        std::cout << zarvo::RenderOptions::getUsage();
        return 0;
    }

    const double rate = options.sampleRate;
    // Notes or a MIDI file may run only until the tail still fits within maxSeconds.
    const double inputLimit = zarvo::RenderOptions::maxSeconds - options.tailSeconds;

    // Everything from outside is read and checked before the plug-in is touched.
    juce::MidiBuffer input;
    double inputSeconds = 0.0;
    // --notes wins when both notes and a MIDI file are given. With neither, input stays empty and
    // the length must come from --seconds or --tail.
    if (options.notes.isNotEmpty())
    {
        std::vector<zarvo::NoteList::Note> notes;
        if (const auto error = zarvo::NoteList::parse (options.notes, inputLimit, notes); error.isNotEmpty())
            return fail ("--notes: " + error);
        input = zarvo::NoteList::toMidi (notes, rate);
        inputSeconds = zarvo::NoteList::getEndSeconds (notes);
    }
    else if (options.midiFile != juce::File())
    {
        zarvo::MidiFileLoader::Result loaded;
        if (const auto error = zarvo::MidiFileLoader::load (options.midiFile, rate, inputLimit, loaded); error.isNotEmpty())
            return fail (error);
        input = std::move (loaded.events);
        inputSeconds = loaded.lengthSeconds;
    }

    juce::MemoryBlock state, preset;
    if (options.stateFile != juce::File())
        if (const auto error = zarvo::StateFile::readState (options.stateFile, state); error.isNotEmpty())
            return fail (error);
    if (options.presetFile != juce::File())
        if (const auto error = zarvo::StateFile::readPreset (options.presetFile, preset); error.isNotEmpty())
            return fail (error);

    // --seconds above 0 overrides the input length. Otherwise the length is the input's end plus
    // the tail: notes ending at 3.5 s with a 2 s tail give 5.5 s, which is 264000 samples at 48000
    // Hz.
    const double seconds = options.seconds > 0.0 ? options.seconds : inputSeconds + options.tailSeconds;
    const auto numSamples = (juce::int64) std::llround (seconds * rate);
    if (numSamples <= 0)
        return fail ("nothing to render: give notes, a MIDI file, --seconds or a --tail above 0");

    // The output path is checked before the plug-in loads, so a bad path fails fast.
    if (options.outFile.isDirectory())
        return fail ("--out names a folder: " + options.outFile.getFullPathName());
    if (! options.outFile.getParentDirectory().isDirectory())
        return fail ("no folder for the output file " + options.outFile.getFullPathName());

    zarvo::PluginHost host;
    if (const auto error = host.load (options.plugin, rate, options.blockSize); error.isNotEmpty())
        return fail (error);

    const auto& description = host.getDescription();
    std::cout << "plug-in:  " << description.name << " " << description.version << " by "
              << description.manufacturerName << " (" << options.plugin.getFullPathName() << ")\n";

    if (! state.isEmpty())
    {
        host.setComponentState (state);
        std::cout << "state:    " << options.stateFile.getFullPathName() << " (" << (int) state.getSize() << " bytes)\n";
    }
    // The preset is applied after the state, so where both are given the preset has the last word.
    if (! preset.isEmpty())
    {
        host.setComponentState (preset);
        std::cout << "preset:   " << options.presetFile.getFullPathName() << " (" << (int) preset.getSize() << " bytes)\n";
    }
    for (const auto& setting : options.parameters)
    {
        juce::AudioProcessorParameter* found = nullptr;
        // Names are compared at up to 256 characters. If several parameters match, the last one
        // found is the one set.
        for (auto* parameter : host.getPlugin().getParameters())
            if (parameter->getName (256) == setting.name)
                found = parameter;
        if (found == nullptr)
            return fail ("--param: the plug-in has no parameter named \"" + setting.name + "\"");
        // setValue takes the normalised 0..1 value. The report then shows the plug-in's own text
        // for it.
        found->setValue (setting.value);
        std::cout << "param:    " << setting.name << " = " << found->getCurrentValueAsText()
                  << " (normalised " << juce::String (found->getValue(), 4) << ")\n";
    }
    // The saved state includes the state, preset and --param settings applied above, and it is
    // taken before any audio is rendered.
    if (options.saveStateFile != juce::File())
    {
        const auto saved = host.getComponentState();
        if (saved.isEmpty())
            return fail ("the plug-in returned no state to save");
        if (const auto error = zarvo::StateFile::write (options.saveStateFile, saved); error.isNotEmpty())
            return fail (error);
        std::cout << "saved:    " << options.saveStateFile.getFullPathName() << " (" << (int) saved.getSize() << " bytes)\n";
    }

    if (! options.parameters.empty())
        host.settle();

    // The WAV file is written beside the target and only moved over it once complete.
    juce::TemporaryFile temporary (options.outFile);
    // report is filled by host.render and read after the file is in place.
    zarvo::RenderReport report;
    float peak = 0.0f;
    juce::int64 nonFinite = 0;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (stream->failedToOpen())
            return fail ("could not write " + options.outFile.getFullPathName());

        juce::WavAudioFormat wav;
        // 2 channels at 24 bits, with no metadata.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
            return fail ("could not start a WAV file at " + juce::String (rate) + " Hz");
        // The release comes only after the null check. On the early return above, the stream still
        // belongs to its unique_ptr and is freed there.
        stream.release();   // the writer owns it now

        WavSink sink (*writer);
        // The sink uses this output count to decide whether the plug-in is mono or stereo.
        const int outputs = host.getPlugin().getTotalNumOutputChannels();
        const bool complete = host.render (input, numSamples,
                                           [&] (const juce::AudioBuffer<float>& block, int n)
                                           { return sink.write (block, n, outputs); },
                                           report);
        if (! complete)
            return fail ("could not write " + options.outFile.getFullPathName());
        // Both the render callback's writes and the final flush must succeed. When this scope
        // closes, the writer and the stream it owns are destroyed, which closes the file before
        // the temporary replaces the target. On any earlier return, TemporaryFile removes the
        // partial file.
        if (! writer->flush())
            return fail ("could not write " + options.outFile.getFullPathName());
        peak = sink.peak;
        nonFinite = sink.nonFinite;
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("could not replace " + options.outFile.getFullPathName());

    // The length is taken from what the render reports, not from the numSamples that was
    // requested.
    const double renderedSeconds = (double) report.numSamples / rate;
    // A peak of 0.5 shows as "-6.0 dBFS". A peak of exactly 0 shows as "silent".
    const auto level = peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS"
                                   : juce::String ("silent");
    std::cout << "wrote:    " << options.outFile.getFullPathName() << " (" << juce::String (renderedSeconds, 3)
              << " s, " << juce::String (rate, 0) << " Hz, 24-bit stereo, peak " << level << ")\n";
    std::cout << "real-time factor: " << juce::String (report.getRealTimeFactor (rate), 4)
              << " (processing time / audio time; block " << options.blockSize << ")\n";
    if (nonFinite > 0)
        std::cout << "warning:  " << nonFinite << " samples were not numbers and were written as silence\n";

    // Lists each MIDI message the plug-in sent out, by sample position and by seconds at the
    // render rate.
    std::cout << "MIDI out: " << (int) report.sentMidi.size() << " message(s)\n";
    for (const auto& sent : report.sentMidi)
        std::cout << "  " << juce::String (sent.samplePosition).paddedLeft (' ', 9) << "  "
                  << juce::String ((double) sent.samplePosition / rate, 4).paddedLeft (' ', 9) << " s  "
                  << describe (sent.message) << "\n";
    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    // A VST3 host needs JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    // Skips the program name and decodes each argument as UTF-8.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return run (arguments);
}
