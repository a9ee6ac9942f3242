#include "plugin/Processor.h"

#include "core/BlockFileRef.h"
#include "core/DataBlockTable.h"
#include "core/DataFolder.h"
#include "core/DenormalGuard.h"
#include "core/JuceProcessorWrapper.h"
#include "core/NumberText.h"
#include "core/ParameterTable.h"
#include "editor/Editor.h"
#include "dsp/ExactSilence.h"
#include "dsp/PitchTable.h"
#include "dsp/SubBlockSize.h"
#include "dsp/SyncStepTable.h"
#include "effects/EffectsBlockDefaults.h"
#include "engine/EngineBlockDefaults.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zarvo
{

Processor::Processor (JuceProcessorWrapper& w)
    : BaseProcessor (w), masterTone (std::make_unique<CMasterTone>()), glitch (std::make_unique<CGlitch>())
{
    addParameterTable (*this);
    addDataBlockTable (*this);
    finishConstruction();
    filterLink = std::make_unique<FilterLink> (*this);
    settingsReads = std::make_unique<ParameterReadCache> (*this);
    params.shareReads (settingsReads.get());
    arpeggiator = std::make_unique<CArpEffect> (*this);
    getWrapper().getMidiQueue().setEffect (arpeggiator.get());
    getDataBlock (Block::mainPresetFile)->keepSharedCopy();

    modMatrix = std::make_unique<ModMatrix> (*this);
    voiceManager = std::make_unique<CVoiceManager> (*this, *modMatrix, polyphonyStealing);
    effectRack = std::make_unique<CEffectRack> (*this, settingsReads.get());

    defaultPresetPath = getDataFolder().getChildFile ("Plug-In Presets").getChildFile ("Default Preset");
    loadSettings();
    loadStartupState();
}

void Processor::loadSettings()
{
    settings->setFile (getDataFolder().getChildFile ("settings"));
    settings->addDefaultString ("defaultMidimap", "");
    settings->addDefaultInt ("guiSize", 1);
    settings->addDefaultInt ("guiScale", 100);
    settings->addDefaultFloat ("referenceTuningFreq", 440.0f);
    settings->addDefaultBool ("polyphonyStealing");
    settings->load();

    // A tuning outside 420..460 Hz is ignored: the tuning stays as it was.
    const auto tuning = settings->getFloat ("referenceTuningFreq");
    if (tuning >= 420.0f && tuning <= 460.0f)
        setReferenceTuning (tuning);
}

void Processor::loadStartupState()
{
    if (const auto mapPath = settings->getString ("defaultMidimap"); juce::File::isAbsolutePath (mapPath))
        midiMap->loadFromFile (juce::File (mapPath));

    setPolyphonyStealing (settings->getBool ("polyphonyStealing"));

    loadInitialState();
}

Processor::~Processor()
{
    // The voices leave the parameters and blocks they listen to while those still exist.
    voiceManager.reset();
    modMatrix.reset();
    glitch.reset();
    masterTone.reset();
    effectRack.reset();
}

//==============================================================================
class Processor::LoadScope
{
public:
    explicit LoadScope (Processor& p) : processor (p) { processor.filterLink->beginLoad(); }
    ~LoadScope() { processor.filterLink->endLoad (succeeded); }

    void markLoaded() noexcept { succeeded = true; }

private:
    Processor& processor;
    bool succeeded = false;

    JUCE_DECLARE_NON_COPYABLE (LoadScope)
};

void Processor::setState (const void* data, int size)
{
    // Even a chunk that is not ours leaves the link following the switch.
    LoadScope load (*this);
    BaseProcessor::setState (data, size);
    load.markLoaded();
}

bool Processor::loadPresetFile (const juce::File& file)
{
    LoadScope load (*this);
    if (! BaseProcessor::loadPresetFile (file))
        return false;
    load.markLoaded();
    return true;
}

void Processor::readExtraState (const juce::XmlElement& element)
{
    // A tuning outside the accepted range (or not a number) leaves the tuning as it is; the
    // settings file is not changed.
    const auto tuning = parseNumber (element.getStringAttribute ("referenceTuningFreq"));
    if (tuning >= kMinReferenceTuning && tuning <= kMaxReferenceTuning)
        setReferenceTuning ((float) tuning);

    if (element.hasAttribute ("polyphonyStealing"))
    {
        const auto text = element.getStringAttribute ("polyphonyStealing");
        const auto first = text.isEmpty() ? 0 : text[0];
        setPolyphonyStealing (first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y');
    }
    else
    {
        setPolyphonyStealing (settings->getBool ("polyphonyStealing"));
    }
}

void Processor::writeExtraState (juce::XmlElement& element)
{
    element.setAttribute ("referenceTuningFreq", formatStateNumber (getReferenceTuning()));
    element.setAttribute ("polyphonyStealing", getPolyphonyStealing() ? "1" : "0");
}

bool Processor::loadInitialState()
{
    LoadScope load (*this);
    BaseProcessor::loadInitialState();
    if (! loadPresetFile (defaultPresetPath))
        BaseProcessor::loadInitialState();
    load.markLoaded();
    return true;
}

void Processor::resetDefaultPreset()
{
    defaultPresetPath.deleteFile();
    loadInitialState();
}

bool Processor::saveDefaultPreset()
{
    defaultPresetPath.getParentDirectory().createDirectory();
    return savePresetFile (defaultPresetPath);
}

void Processor::fillDefaultBlock (DataBlock* block)
{
    if (block == nullptr || fillEngineBlockDefault (*block) || fillEffectsBlockDefault (*block))
        return;

    // File references, the noise sample and the matrix targets: all zero (no file, no
    // sample, no target).
    block->getData().fillWith (0);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

BaseProcessor::DisplayBuffer Processor::getWaveformDisplay (int oscillator) const noexcept
{
    if (voiceManager == nullptr || oscillator < 0 || oscillator > 2)
        return {};
    const auto& samples = voiceManager->getWaveformBuffer (oscillator);
    return { samples.data(), (int) samples.size() };
}

BaseProcessor::DisplayBuffer Processor::getFilterResponseDisplay() const noexcept
{
    if (voiceManager == nullptr)
        return {};
    const auto& response = voiceManager->getFilterResponse();
    return { response.data(), (int) response.size() };
}

juce::String Processor::getProgramName() const
{
    // Hosts ask from threads of their own while a load or the browser rewrites the block:
    // its shared copy gives one whole version of it without a lock.
    juce::String name;
    if (getNumDataBlocks() > Block::mainPresetFile)
    {
        BlockFileRef reference (getDataFolder());
        reference.readFromSharedCopy (*getDataBlock (Block::mainPresetFile));
        if (reference.getRelativePath().isNotEmpty())
            name = reference.getFile().getFileNameWithoutExtension();
    }
    return name.isEmpty() ? juce::String ("Default Preset") : name;
}

//==============================================================================
void Processor::setSampleRate (float rate)
{
    BaseProcessor::setSampleRate (rate);
    buildBandLimitedStep (rate);
    voiceManager->setSampleRate (rate);
    glitch->setSampleRate (rate);
    effectRack->setSampleRate (rate);
    masterTone->setSampleRate (rate);
}

void Processor::setBlockSize (int size)
{
    BaseProcessor::setBlockSize (size);
    effectRack->setBlockSize (size);
}

void Processor::setTempo (float bpm)
{
    BaseProcessor::setTempo (bpm);
    voiceManager->setTempo (bpm);
    glitch->setTempo (bpm);
    effectRack->setTempo (bpm);
}

void Processor::setPositions (float song, float key)
{
    BaseProcessor::setPositions (song, key);
    voiceManager->setSongPosition (key);
    effectRack->setPosition (song);
}

void Processor::transportStarted()
{
    BaseProcessor::transportStarted();
    effectRack->transportStarted();
}

void Processor::transportStopped()
{
    BaseProcessor::transportStopped();
    glitch->reset();
    effectRack->transportStopped();
}

void Processor::reset()
{
    BaseProcessor::reset();
    voiceManager->allNotesOff();
    glitch->reset();
    effectRack->resetForParameter (Param::fxPower);
    masterTone->reset();
}

void Processor::noteOn (int key, float velocity)
{
    const int before = voiceManager->getActiveVoiceCount();
    voiceManager->noteOn (key, velocity);
    if (before == 0 && voiceManager->getActiveVoiceCount() > 0)
        firstVoiceAfterSilence();
}

void Processor::noteOff (int key, float velocity)
{
    juce::ignoreUnused (velocity);
    voiceManager->noteOff (key);
}

void Processor::aftertouch (int key, float value)
{
    voiceManager->setPressure (key, value);
}

void Processor::allNotesOff()
{
    voiceManager->allNotesOff();
}

void Processor::firstNoteOn()
{
    if (! params.isOn (Param::glitchSync)) // "Key"
        glitch->reset();
}

void Processor::firstVoiceAfterSilence() noexcept
{
    effectRack->retrigger();
    if (params.isOn (Param::glitchSync)) // "Env"
        glitch->reset();
}

//==============================================================================
void Processor::updateBlock (int numSamples)
{
    BaseProcessor::updateBlock (numSamples);

    const DenormalGuard guard;
    voiceManager->updateBlock (numSamples);
    effectRack->updateFromParameters (numSamples);
    if (glitchReads.refresh (params, &readGlitchSettings))
        applyGlitchSettings (glitchReads.getKept());
}

Processor::GlitchSettings Processor::readGlitchSettings (const ParameterReader& params) noexcept
{
    // Switches and counts unsmoothed; the step rows smoothed, the repeat and filter rows in
    // their own units, the others normalised.
    GlitchSettings read;
    read.on = params.isOn (Param::glitchPower);
    read.numSteps = params.integer (Param::glitchNumSteps);
    read.mix = params.smoothedNormalised (Param::glitchMix);
    read.requestedSpeed = params.integer (Param::glitchSpeed);
    for (int row = 0; row < kNumGlitchRows; ++row)
        read.rowOn[(size_t) row] = params.isOn (Param::glitchRpOn + row);
    for (int s = 0; s < kNumGlitchSteps; ++s)
    {
        read.repeats[(size_t) s] = params.smoothed (Param::glitchRpt01 + s);
        read.lowPass[(size_t) s] = params.smoothed (Param::glitchLp01 + s);
        read.highPass[(size_t) s] = params.smoothed (Param::glitchHp01 + s);
        read.hold[(size_t) s] = params.smoothedNormalised (Param::glitchSr01 + s);
        read.crush[(size_t) s] = params.smoothedNormalised (Param::glitchBt01 + s);
        read.gate[(size_t) s] = params.smoothedNormalised (Param::glitchGt01 + s);
    }
    return read;
}

void Processor::applyGlitchSettings (const GlitchSettings& read) noexcept
{
    glitch->on = read.on;
    glitch->numSteps = read.numSteps;
    glitch->mix = read.mix;
    glitch->requestedSpeed = read.requestedSpeed;
    std::copy (read.rowOn.begin(), read.rowOn.end(), glitch->rowOn);
    std::copy (read.repeats.begin(), read.repeats.end(), glitch->repeats);
    std::copy (read.lowPass.begin(), read.lowPass.end(), glitch->lowPass);
    std::copy (read.highPass.begin(), read.highPass.end(), glitch->highPass);
    std::copy (read.hold.begin(), read.hold.end(), glitch->hold);
    std::copy (read.crush.begin(), read.crush.end(), glitch->crush);
    std::copy (read.gate.begin(), read.gate.end(), glitch->gate);
}

void Processor::render (float* left, float* right, int numSamples)
{
    // The routing is rebuilt (only when what it is built from moved) after the voices, the
    // rack and the glitch read this sub-block's settings, so a change of routing reaches them
    // one sub-block later; the master stage reads it at once.
    modMatrix->update();

    const DenormalGuard guard;

    // The voices' sum replaces the buffer content: the host's input is discarded.
    voiceManager->render (left, right, numSamples);

    renderAfterVoices (left, right, numSamples);
}

void Processor::renderAfterVoices (float* left, float* right, int numSamples) noexcept
{
    // "Pre FX" runs the glitch on the dry voices, "Post FX" on the rack's output. It runs in
    // every sub-block, on or off, so its step clock keeps time.
    const bool glitchFirst = masterReads.get (params, &readMasterSettings).glitchFirst;
    if (glitchFirst)
        glitch->process (left, right, numSamples);
    effectRack->process (left, right, numSamples);
    if (! glitchFirst)
        glitch->process (left, right, numSamples);

    renderMasterStage (left, right, numSamples);
}

Processor::MasterSettings Processor::readMasterSettings (const ParameterReader& params) noexcept
{
    MasterSettings read;
    read.glitchFirst = params.isOn (Param::glitchPrePostFx);
    read.limiterOn = params.isOn (Param::limiter);
    read.volume = params.smoothedNormalised (Param::masterVolume);
    read.pan = params.smoothedNormalised (Param::masterPan);
    read.toneBoost = params.smoothedNormalised (Param::masterToneBoost);
    read.lowCut = params.smoothedNormalised (Param::masterLowCut);
    return read;
}

namespace
{
    // A ramp whose step no longer changes its value stands still.
    bool standsStill (const LinearRamp& ramp) noexcept { return ramp.value + ramp.step == ramp.value; }

    /** Silence through settled filters stays silence at any gain: only the ramps move. */
    void moveRampsOverSilence (LinearRamp& volumeRamp, LinearRamp& panRamp, int numSamples) noexcept
    {
        if (standsStill (volumeRamp) && standsStill (panRamp))
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            volumeRamp.next();
            panRamp.next();
        }
    }

    // +12 dB at full volume, centre.
    float gainLeft (float volume, float pan) noexcept { return 8.0f * volume * volume * (1.0f - pan); }
    float gainRight (float volume, float pan) noexcept { return 8.0f * volume * volume * pan; }

    /** Master volume and pan, in place, while a ramp moves. Out of line: the usual sub-block
        has both standing still. */
    [[gnu::noinline]] void applyMovingVolumeAndPan (LinearRamp& volumeRamp, LinearRamp& panRamp, float* left, float* right,
                                                   int numSamples) noexcept
    {
        // The ramps' steps first, one after another; the gains then take no recurrence, and
        // the compiler works them out several samples at a time.
        for (int start = 0; start < numSamples; start += kSubBlockSize)
        {
            const int count = std::min (kSubBlockSize, numSamples - start);
            float volumes[kSubBlockSize], pans[kSubBlockSize];
            volumeRamp.fill (volumes, count);
            panRamp.fill (pans, count);
            float* l = left + start;
            float* r = right + start;
            for (int i = 0; i < count; ++i)
            {
                l[i] *= gainLeft (volumes[i], pans[i]);
                r[i] *= gainRight (volumes[i], pans[i]);
            }
        }
    }

    /** Master volume and pan, in place, as the ramps move over the sub-block. */
    void applyVolumeAndPan (LinearRamp& volumeRamp, LinearRamp& panRamp, float* left, float* right, int numSamples) noexcept
    {
        if (! (standsStill (volumeRamp) && standsStill (panRamp)))
        {
            applyMovingVolumeAndPan (volumeRamp, panRamp, left, right, numSamples);
            return;
        }
        // The same gains for the whole sub-block.
        const float volume = volumeRamp.value, pan = panRamp.value;
        const float l = gainLeft (volume, pan), r = gainRight (volume, pan);
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= l;
            right[i] *= r;
        }
    }

    /** The limiter: a clip to +-0.999. */
    void clipToLimit (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = juce::jlimit (-0.999f, 0.999f, left[i]);
            right[i] = juce::jlimit (-0.999f, 0.999f, right[i]);
        }
    }
} // namespace

void Processor::renderMasterStage (float* left, float* right, int numSamples) noexcept
{
    const auto& masterSettings = masterReads.get (params, &readMasterSettings);

    // Over twice the sub-block: each sub-block covers half the remaining distance.
    volumeRamp.setTarget (masterSettings.volume, 2 * numSamples);
    panRamp.setTarget (masterSettings.pan, 2 * numSamples);

    masterTone->setTargets (masterSettings.toneBoost, masterSettings.lowCut);
    masterTone->prepareBlock (numSamples);

    if (masterTone->isSettled() && isExactSilence (left, right, numSamples))
    {
        moveRampsOverSilence (volumeRamp, panRamp, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= preGain;
        right[i] *= preGain;
    }
    masterTone->process (left, right, numSamples);
    applyVolumeAndPan (volumeRamp, panRamp, left, right, numSamples);
    if (masterSettings.limiterOn)
        clipToLimit (left, right, numSamples);
}

//==============================================================================
void Processor::parameterChanged (BaseParameter*)
{
}

void Processor::advanceTick()
{
    filterLink->follow();
    BaseProcessor::advanceTick();
}

} // namespace zarvo
