/*
 * Runs a voice pool for a synth: note events go through an allocator that applies the poly mode,
 * voice limit, stealing switch and sustain pedal, and each call publishes the live voice count.
 * Once per sub-block, updateBlock drops finished voices, settles the sustain pedal, steps one
 * shared vibrato and updates each active voice. render then zeroes both buffers and has every
 * voice add into them, reading shared copies of the wavetables, sub shapes, filter table and noise
 * sample. Five data blocks and five parameters are hooked at construction and unhooked in the
 * destructor: handOver loads new block bytes into the shared tables, and blockChanged and
 * parameterChanged redraw the display renderings.
 */
#include "engine/CVoiceManager.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/DefaultSampleRate.h"
#include "engine/ModMatrix.h"
#include "engine/SubOscShapes.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
    // Each oscillator's wavetable and each built-in sub shape is wavetableValues by
    // wavetableFrames; the harmonic filter table is one frame of filterTableValues.
    constexpr int wavetableValues = 128, wavetableFrames = 16;
    constexpr int filterTableValues = 8192;

    // Entry k of each of these lists belongs to oscillator k, so indexOf on one list gives the
    // slot to use in the others.
    constexpr std::array<int, CVoice::numOscillators> wavetableBlocks { Block::osc1Wavetable, Block::osc2Wavetable, Block::osc3Wavetable };
    constexpr std::array<int, CVoice::numOscillators> positionParameters { Param::osc1Pos, Param::osc2Pos, Param::osc3Pos };
    constexpr std::array<int, CVoice::numOscillators> subShapeParameters { Param::osc1SubOscShape, Param::osc2SubOscShape, Param::osc3SubOscShape };
    // The constructor registers and the destructor unregisters exactly these blocks and
    // parameters, so the two lists must stay paired with both loops.
    constexpr std::array<int, 5> handedOverBlocks { Block::osc1Wavetable, Block::osc2Wavetable, Block::osc3Wavetable,
                                                    Block::harmonicFilterCurve, Block::noiseSample };
    constexpr std::array<int, 5> displayedParameters { Param::osc1Pos, Param::osc2Pos, Param::osc3Pos,
                                                       Param::harmFilterBalance, Param::harmFilterShape };

    // Allocates, so it is only called while constructing the manager.
    HarmonicTable makeSubShapeTable (int shape)
    {
        HarmonicTable table (wavetableValues, wavetableFrames);
        const std::vector<float> flat = makeSubOscShapeFlat (shape);
        table.loadFrom (flat.data());
        return table;
    }

    /** The built-in shape a stored "SubOsc Shape" names (values out of range are limited). */
    size_t subShapeOf (float stored) noexcept
    {
        // Truncates toward zero and caps at the last shape. For example, 1.7 gives 1 and 5 gives
        // 2; a negative or NaN value fails the test and gives 0.
        return stored > 0.0f ? (size_t) std::min ((int) std::min (stored, (float) (kNumSubOscShapes - 1)), kNumSubOscShapes - 1) : 0;
    }

    // Gives the position of value in list, or -1 when value is absent.
    template <size_t n>
    int indexOf (const std::array<int, n>& list, int value) noexcept
    {
        const auto found = std::find (list.begin(), list.end(), value);
        return found == list.end() ? -1 : (int) (found - list.begin());
    }
}

// Every voice the pool builds shares this manager's sharedReads and voiceShare, and params is
// given sharedReads' address.
CVoiceManager::CVoiceManager (BaseProcessor& p, ModMatrix& matrix, const std::atomic<bool>& stealingSwitch)
    : processor (p),
      modMatrix (matrix),
      stealing (stealingSwitch),
      sharedReads (p),
      params (p, &sharedReads),
      viewReads (p),
      pool ([this, &p, &matrix] { return std::make_unique<CVoice> (p, matrix, sharedReads, voiceShare); }),
      wavetables { SharedHarmonicTable (wavetableValues, wavetableFrames),
                   SharedHarmonicTable (wavetableValues, wavetableFrames),
                   SharedHarmonicTable (wavetableValues, wavetableFrames) },
      subShapes { makeSubShapeTable ((int) SubOscShape::square), makeSubShapeTable ((int) SubOscShape::sub2),
                  makeSubShapeTable ((int) SubOscShape::sub3) },
      filterTable (filterTableValues, 1)
{
    // subShapes has one initialiser per shape, so adding a shape requires adding a table as well.
    static_assert (kNumSubOscShapes == 3, "one table per built-in shape above");
    // Calling handOver and blockChanged once here fills the tables and displays with each block's
    // current contents instead of waiting for its first change.
    for (const int type : handedOverBlocks)
    {
        auto* block = processor.getDataBlock (type);
        block->setHandOver (&blockHandOver);
        block->addListener (this);
        handOver (block);
        blockChanged (block);
    }
    for (const int index : displayedParameters)
    {
        processor.getParameter (index)->addListener (this);
        parameterChanged (processor.getParameter (index));
    }
}

CVoiceManager::~CVoiceManager()
{
    // Clearing the hand-over pointer and the listener means no block can call into this manager
    // after it is destroyed.
    for (const int type : handedOverBlocks)
    {
        processor.getDataBlock (type)->setHandOver (nullptr);
        processor.getDataBlock (type)->removeListener (this);
    }
    for (const int index : displayedParameters)
        processor.getParameter (index)->removeListener (this);
}

//==============================================================================
NoteOnSettings CVoiceManager::readNoteOnSettings() const noexcept
{
    NoteOnSettings settings;
    settings.maxVoices = params.integer (Param::maxVoices);
    settings.smoothAttack = params.isOn (Param::smoothAttack);
    settings.stealing = stealing.load (std::memory_order_relaxed);
    return settings;
}

void CVoiceManager::publishLiveCount() noexcept
{
    // A relaxed store publishes only the count and orders nothing else for readers on other
    // threads.
    liveVoices.store (allocator.countLive(), std::memory_order_relaxed);
}

void CVoiceManager::applyPolyMode() noexcept
{
    // Read before every note too, so a mode set by a state or the host since the last
    // sub-block is in force before the note starts (a change kills the voices and the stack).
    const int mode = params.integer (Param::polyMode);
    // Any stored value other than mono or legato falls back to poly, so a value out of range still
    // yields a valid mode.
    const bool known = mode == (int) PolyMode::mono || mode == (int) PolyMode::legato;
    allocator.setPolyMode (known ? (PolyMode) mode : PolyMode::poly);
}

void CVoiceManager::noteOn (int key, float velocity) noexcept
{
    applyPolyMode();
    allocator.noteOn (key, velocity, readNoteOnSettings());
    publishLiveCount();
}

void CVoiceManager::noteOff (int key) noexcept
{
    applyPolyMode();
    allocator.noteOff (key, readNoteOnSettings());
    publishLiveCount();
}

// Unlike noteOff, this leaves the poly mode as it stands.
void CVoiceManager::noteOffMono (int key) noexcept
{
    allocator.noteOffMono (key, readNoteOnSettings());
    publishLiveCount();
}

void CVoiceManager::allNotesOff() noexcept
{
    // Also restarts the shared vibrato at phase 0, which killAllVoices alone does not do.
    killAllVoices();
    vibrato.setPhase (0.0f);
}

void CVoiceManager::killAllVoices() noexcept
{
    allocator.killAllVoices();
    publishLiveCount();
}

void CVoiceManager::setPressure (int key, float value) noexcept
{
    // A negative key applies the pressure to every active voice.
    for (auto* voice : pool.getActive())
        if (key < 0 || voice->key == key)
            voice->pressure = value;
}

void CVoiceManager::setTempo (float bpm) noexcept
{
    for (auto* voice : pool.getActive())
        voice->setTempo (bpm);
}

void CVoiceManager::setSongPosition (float samples) noexcept
{
    for (auto* voice : pool.getActive())
        voice->setSongPosition (samples);
}

void CVoiceManager::setSampleRate (float rate)
{
    pool.setSampleRate (rate);
    pool.buildAll();
}

//==============================================================================
void CVoiceManager::updateBlock (int numSamples) noexcept
{
    // With no voice and no held key a new play mode has nothing to kill: the next note
    // applies it before it starts.
    const bool idle = pool.getActive().empty() && allocator.getHeldNotes().isEmpty();
    if (! idle)
        applyPolyMode();
    // Finished voices are dropped first, so the loop below neither updates them nor counts them.
    pool.removeFinished();

    // The note settings are only used when the lifted pedal lets a held key sound.
    const bool pedalDown = processor.getSustainPedal() > 0.5f;
    // Real settings are read only when the pedal is released while sustain is down; otherwise a
    // default NoteOnSettings is passed and the parameter reads are skipped.
    allocator.setSustainPedal (pedalDown, allocator.isSustainDown() && ! pedalDown ? readNoteOnSettings() : NoteOnSettings {});

    updateVibrato (numSamples);

    for (auto* voice : pool.getActive())
    {
        // Sustain and the vibrato value are applied before each voice updates its block, so they
        // take effect in the same sub-block.
        allocator.applySustain (*voice);
        voice->vibrato = vibratoValue;
        voice->updateBlock (numSamples);
    }
    publishLiveCount();
}

void CVoiceManager::updateVibrato (int numSamples) noexcept
{
    // 0.01 Hz to 50.01 Hz, stepped once per sub-block.
    const float t = std::clamp (params.smoothedNormalised (Param::vibratoRate), 0.0f, 1.0f);
    const float rate = isUsableSampleRate (processor.getSampleRate()) ? processor.getSampleRate() : kDefaultSampleRate;
    // The rate passed is sub-blocks per second. For example, 48000 / 32 is 1500 steps per second,
    // and t = 0.5 gives 50 * 0.25 + 0.01 = 12.51 Hz. The max with 1 guards against a zero block
    // length.
    vibrato.setRate (rate / (float) std::max (1, numSamples), 50.0f * t * t + 0.01f);

    // The shared vibrato runs on between notes; its amount only matters to voices.
    const float shape = vibrato.next();
    // With no voices the phase still advances, but vibratoValue keeps its last value.
    if (pool.getActive().empty())
        return;
    const int control = params.integer (Param::vibratoAmountCtrl);
    vibratoValue = shape * modMatrix.getControlValue (control);
}

void CVoiceManager::render (float* left, float* right, int numSamples) noexcept
{
    // Both buffers are cleared first because voices only add into them.
    std::fill (left, left + numSamples, 0.0f);
    std::fill (right, right + numSamples, 0.0f);

    const auto& active = pool.getActive();
    if (active.empty())
        return;

    // One reader takes up each table once per sub-block and hands the same copies to every
    // voice; the sub oscillators read the built-in shape their parameter names now.
    const std::array<const HarmonicTable*, CVoice::numOscillators> waves { &wavetables[0].getActive(), &wavetables[1].getActive(), &wavetables[2].getActive() };
    std::array<const HarmonicTable*, CVoice::numOscillators> subs {};
    for (size_t k = 0; k < subs.size(); ++k)
        subs[k] = &subShapes[subShapeOf (params.raw (subShapeParameters[k]))];
    const HarmonicTable* filter = &filterTable.getActive();
    const NoiseSampleRecord sample = readNoiseSampleRecord (&noiseSample.getActive());

    // Each voice adds its samples in list order: the same sums as adding voice by voice per
    // sample. The last voice's display values are the ones that stay.
    for (size_t v = 0; v < active.size(); ++v)
    {
        active[v]->setTables (waves, subs, filter, sample);
        // The flag is false only for the last voice in the list.
        active[v]->renderAdding (left, right, numSamples, v + 1 < active.size());
    }
}

//==============================================================================
void CVoiceManager::handOver (DataBlock* block)
{
    if (block == nullptr)
        return;

    // Published only: the display renderings follow on the message thread (blockChanged).
    const auto& data = block->getData();
    const int type = block->getType();
    // A wavetable block loads into the table of its own oscillator; any block type not listed here
    // is ignored.
    if (const int osc = indexOf (wavetableBlocks, type); osc >= 0)
    {
        wavetables[(size_t) osc].loadFromBytes (data.getData(), data.getSize());
    }
    else if (type == Block::harmonicFilterCurve)
    {
        filterTable.loadFromBytes (data.getData(), data.getSize());
    }
    else if (type == Block::noiseSample)
    {
        noiseSample.copyFrom (data.getData(), data.getSize());
    }
}

void CVoiceManager::blockChanged (DataBlock* block)
{
    if (block == nullptr)
        return;

    const int type = block->getType();
    // Redraws the oscillator's waveform at its current position parameter; a noise sample block
    // has no display rendering.
    if (const int osc = indexOf (wavetableBlocks, type); osc >= 0)
        wavetables[(size_t) osc].renderWaveform (viewReads.rawNormalised (positionParameters[(size_t) osc]));
    else if (type == Block::harmonicFilterCurve)
        renderFilterResponse();
}

void CVoiceManager::renderFilterResponse()
{
    // Both values are clamped to 0..1 before they reach the renderer.
    const float balance = std::clamp (viewReads.rawNormalised (Param::harmFilterBalance), 0.0f, 1.0f);
    const float shape = std::clamp (viewReads.rawNormalised (Param::harmFilterShape), 0.0f, 1.0f);
    filterTable.renderFilterResponse (balance, shape);
}

void CVoiceManager::parameterChanged (BaseParameter* parameter)
{
    if (parameter == nullptr)
        return;

    const int index = parameter->getIndex();
    // A position parameter redraws only its own oscillator's waveform, balance or shape redraws
    // the filter response, and any other parameter is ignored.
    if (const int osc = indexOf (positionParameters, index); osc >= 0)
        wavetables[(size_t) osc].renderWaveform (viewReads.rawNormalised (index));
    else if (index == Param::harmFilterBalance || index == Param::harmFilterShape)
        renderFilterResponse();
}

} // namespace zarvo
