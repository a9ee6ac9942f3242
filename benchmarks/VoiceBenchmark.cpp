#include "core/BlockIds.h"
#include "core/ModSourceNames.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "dsp/SubBlockSize.h"
#include "engine/CVoice.h"
#include "engine/ModMatrix.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <memory>
#include <vector>

// One voice as the engine runs it: the matrix and the voice's control update once per
// 32-sample sub-block, then its samples; the parameters' tick advances once per 512-sample
// host block. Per voice-sample, at 44.1 kHz, for the default sound and for the heaviest one
// (three oscillators of eight unison voices, oversampled, both filters running).
namespace
{
using zarvo::kSubBlockSize;
constexpr float rate = 44100.0f;

struct VoiceRig
{
    VoiceRig()
        : plugin (createPluginFilter()),
          engine (*dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine())
    {
        engine.setSampleRate (rate);
        matrix = std::make_unique<zarvo::ModMatrix> (engine);
        voice = std::make_unique<zarvo::CVoice> (engine, *matrix);
        voice->setFilterSampleRate (rate);
        for (size_t k = 0; k < 3; ++k)
        {
            wavetables[k] = std::make_unique<zarvo::SharedHarmonicTable> (128, 16);
            const auto& block = engine.getDataBlock (zarvo::Block::osc1Wavetable + (int) k)->getData();
            wavetables[k]->loadFromBytes (block.getData(), block.getSize());
            subTables[k] = std::make_unique<zarvo::SharedHarmonicTable> (128, 16);
            subTables[k]->load (zarvo::makeSubOscShapeFlat ((int) zarvo::SubOscShape::square).data());
        }
    }

    void set (int index, float value) { engine.getParameter (index)->setValue (value); }

    void fullPatch()
    {
        for (int k = 0; k < 3; ++k)
        {
            set (zarvo::Param::osc1Power + k, 1.0f);
            set (zarvo::Param::osc1Unison + k, 8.0f);
            set (zarvo::Param::osc1SendF2 + k, 1.0f);
        }
        set (zarvo::Param::oscOversampling, 1.0f);
        set (zarvo::Param::flt1Mode, 4.0f);     // dirty low pass
        set (zarvo::Param::flt2Mode, 10.0f);    // fat low pass, two passes
        set (zarvo::Param::fltInFromF1, 1.0f);
        set (zarvo::Param::fltDrive, 6.0f);
    }

    /** Matrix slot aimed at a parameter, as a state holds it. */
    void aim (int slot, int parameter, int source, int control)
    {
        set (zarvo::Param::modMtx01Source + slot, (float) source);
        set (zarvo::Param::modMtx01Control + slot, (float) control);
        set (zarvo::Param::modMtx01Depth + slot, 5.0f);
        set (zarvo::Param::modMtx01Power + slot, 1.0f);
        const auto& uuid = engine.getParameter (parameter)->getUuid();
        engine.getDataBlock (zarvo::Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size());
    }

    /** The default sound with both LFOs and both MSEG slots running (slot 1 a curve, slot 2
        a step row), aimed at the first oscillator's pitch and position. */
    void modulatorPatch()
    {
        aim (0, zarvo::Param::osc1Pitch, zarvo::ModSource::lfo1, zarvo::ModSource::lfo2);
        aim (1, zarvo::Param::osc1Pos, zarvo::ModSource::mseg1, zarvo::ModSource::mseg2);
        set (zarvo::Param::mseg1Mode, 1.0f);
    }

    /** The modulator patch with the noise oscillator on: the noise and the running LFOs draw
        from one random sequence. */
    void noisePatch()
    {
        modulatorPatch();
        set (zarvo::Param::noiseOscPower, 1.0f);
    }

    /** Every slot powered and aimed at a parameter of its own. */
    void allSlots()
    {
        for (int slot = 0; slot < zarvo::ModMatrix::numSlots; ++slot)
            aim (slot, zarvo::Param::flt1Cutoff + slot, 1 + slot % 21, (slot * 5) % 22);
    }

    /** numSamples of one note, from its start; returns a sum so nothing is optimised away. */
    float play (int numSamples)
    {
        voice->start (60, 0.8f, false, 0.5f);
        float sum = 0.0f;
        std::array<float, kSubBlockSize> left {}, right {};
        for (int i = 0; i < numSamples; i += kSubBlockSize)
        {
            engine.advanceTick(); // each sub-block is a tick
            matrix->update();
            voice->updateBlock (kSubBlockSize);
            voice->setTables ({ &wavetables[0]->getActive(), &wavetables[1]->getActive(), &wavetables[2]->getActive() },
                              { &subTables[0]->getActive(), &subTables[1]->getActive(), &subTables[2]->getActive() },
                              nullptr, {});
            left.fill (0.0f);
            right.fill (0.0f);
            voice->renderAdding (left.data(), right.data(), kSubBlockSize);
            sum += left[0] + right[kSubBlockSize - 1];
        }
        return sum;
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    zarvo::BaseProcessor& engine;
    std::unique_ptr<zarvo::ModMatrix> matrix;
    std::unique_ptr<zarvo::CVoice> voice;
    std::array<std::unique_ptr<zarvo::SharedHarmonicTable>, 3> wavetables, subTables;
};
} // namespace

// Argument: patch (0 default, 1 full, 2 default with both LFOs and both MSEG slots running,
// 3 that with the noise oscillator on). Each iteration is one second of a note.
static void voicePerSample (benchmark::State& state)
{
    VoiceRig rig;
    if (state.range (0) == 1)
        rig.fullPatch();
    if (state.range (0) == 2)
        rig.modulatorPatch();
    if (state.range (0) == 3)
        rig.noisePatch();
    const int samples = (int) rate;

    for (auto _ : state)
        benchmark::DoNotOptimize (rig.play (samples));

    // Seconds per voice-sample (printed with an SI prefix: "22n" is 22 ns).
    state.counters["time_per_voice_sample"] = benchmark::Counter ((double) state.iterations() * samples,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (voicePerSample)->ArgName ("patch")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

// Making one voice (its six oscillators with their FFT plans, the filters' comb lines):
// the time, and the heap it takes.
static void voiceConstruction (benchmark::State& state)
{
    VoiceRig rig;
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = mallinfo2().uordblks;
        auto voice = std::make_unique<zarvo::CVoice> (rig.engine, *rig.matrix);
        bytes = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize (voice.get());
    }
    state.counters["bytes_per_voice"] = (double) bytes;
}
BENCHMARK (voiceConstruction)->Unit (benchmark::kMicrosecond);

// The matrix's rebuild of every sub-block, with no slot powered and with all 27 aimed at
// parameters of their own.
static void modMatrixUpdate (benchmark::State& state)
{
    VoiceRig rig;
    if (state.range (0) == 27)
        rig.allSlots();
    else
        for (int slot = 0; slot < zarvo::ModMatrix::numSlots; ++slot)
            rig.set (zarvo::Param::modMtx01Power + slot, 0.0f);
    rig.engine.advanceTick();
    for (auto _ : state)
    {
        rig.matrix->update();
        benchmark::DoNotOptimize (rig.matrix->isSourceInUse (1));
    }
}
BENCHMARK (modMatrixUpdate)->ArgName ("poweredSlots")->Arg (0)->Arg (27)->Unit (benchmark::kNanosecond);
