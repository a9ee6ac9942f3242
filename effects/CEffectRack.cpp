#include "effects/CEffectRack.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/ExactSilence.h"
#include "effects/CChorus.h"
#include "effects/CCompressor.h"
#include "effects/CDelay.h"
#include "effects/CDistortion.h"
#include "effects/CEqualizer.h"
#include "effects/CFlanger.h"
#include "effects/CLoFi.h"
#include "effects/CPhaser.h"
#include "effects/ReverbSelector.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zarvo
{

namespace
{
    // Each effect's Power parameter, in kind order.
    constexpr int firstPowerParameter = Param::distortionPower;
    static_assert (Param::compressorPower - Param::distortionPower == kNumEffectKinds - 1,
                   "one Power parameter per effect kind, in kind order");
}

CEffectRack::CEffectRack (BaseProcessor& o, ParameterReadCache* sharedReads) : owner (o), params (o, sharedReads)
{
    // The audio thread reads the stored order only through the block's shared copy.
    owner.getDataBlock (Block::effectOrder)->keepSharedCopy (&owner);

    // Distortion, LoFi, Chorus, Phaser, Flanger, Delay, Reverb, Equalizer, Compressor, each
    // off with order 0.
    slots[(size_t) EffectKind::distortion] = std::make_unique<CDistortion>();
    slots[(size_t) EffectKind::loFi] = std::make_unique<CLoFi>();
    slots[(size_t) EffectKind::chorus] = std::make_unique<CChorus>();
    slots[(size_t) EffectKind::phaser] = std::make_unique<CPhaser>();
    slots[(size_t) EffectKind::flanger] = std::make_unique<CFlanger>();
    slots[(size_t) EffectKind::delay] = std::make_unique<CDelay>();
    slots[(size_t) EffectKind::reverb] = std::make_unique<ReverbSelector>();
    slots[(size_t) EffectKind::equalizer] = std::make_unique<CEqualizer>();
    slots[(size_t) EffectKind::compressor] = std::make_unique<CCompressor>();
    rebuildChain();
}

void CEffectRack::replaceEffect (EffectKind kind, std::unique_ptr<IEffect> effect)
{
    slots[(size_t) kind] = std::move (effect);
    rebuildChain();
    settingsWritten.forget();
    chainPlanned.forget();
    // The new effect has heard no tempo or position yet.
    forwardedTempo = forwardedPosition = std::numeric_limits<float>::quiet_NaN();
}

void CEffectRack::rebuildChain() noexcept
{
    forgetQuietEffects();
    chain.fill (nullptr);
    chainLength = 0;
    for (auto& effect : slots)
        if (effect != nullptr)
            chain[(size_t) chainLength++] = effect.get();

    distortion = dynamic_cast<CDistortion*> (getEffect (EffectKind::distortion));
    loFi = dynamic_cast<CLoFi*> (getEffect (EffectKind::loFi));
    chorus = dynamic_cast<CChorus*> (getEffect (EffectKind::chorus));
    phaser = dynamic_cast<CPhaser*> (getEffect (EffectKind::phaser));
    flanger = dynamic_cast<CFlanger*> (getEffect (EffectKind::flanger));
    delay = dynamic_cast<CDelay*> (getEffect (EffectKind::delay));
    reverb = dynamic_cast<ReverbSelector*> (getEffect (EffectKind::reverb));
    equalizer = dynamic_cast<CEqualizer*> (getEffect (EffectKind::equalizer));
    compressor = dynamic_cast<CCompressor*> (getEffect (EffectKind::compressor));
}

CEffectRack::~CEffectRack()
{
    for (auto k = slots.size(); k-- > 0;)
        slots[k].reset();
}

//==============================================================================
bool CEffectRack::writtenSettingsHold() const noexcept
{
    // The effects have what an update would write: the parameter reads and the stored order
    // (whose writes move the change count) stand and no fade is planned or owed.
    return settingsWritten.holds (params) && ! fading && resetsAfterFade == 0 && soundingPathKnown
           && powerSwitchesKnown;
}

void CEffectRack::updateFromParameters (int numSamples) noexcept
{
    if (writtenSettingsHold())
        return;
    const auto reads = ReadStamp::start (params);

    // Settings are written, the chain may move: every effect is asked again.
    forgetQuietEffects();
    // A fade whose sub-block was never processed still owes its clears.
    resetEffects (resetsAfterFade);
    resetsAfterFade = 0;
    fading = false;

    // A chain that moved (or was planned for a fade) takes every effect's settings again: what
    // runs has changed. Otherwise only the effects whose own settings moved.
    const bool chainMoved = ! chainPlanned.holds (params) || ! soundingPathKnown || ! powerSwitchesKnown;
    if (chainMoved)
        planChain();
    writeEffectSettings (chainMoved);

    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->parametersUpdated (numSamples);

    // Settings written for a fade (an effect fading out still runs) give way to the steady
    // ones at the next update, and a moved effect fades in then.
    settingsWritten.finish (params, reads, fadeIsOver());
}

bool CEffectRack::fadeIsOver() const noexcept
{
    return ! fading && soundingPath == soundingPathFor (lastPowerSwitches);
}

void CEffectRack::planChain() noexcept
{
    const auto reads = ReadStamp::start (params);
    readStoredOrder();
    sortChain();

    const uint32_t switched = switchedPowerResets();
    planFade (soundingPathFor (lastPowerSwitches));

    // An effect switched off keeps its state while it fades out.
    resetsAfterFade = switched & fadeOut.mask();
    resetEffects (switched & ~resetsAfterFade);
    chainPlanned.finish (params, reads, fadeIsOver());
}

void CEffectRack::readPowerSwitchesApart (ParameterManager& parameters)
{
    // The chain is planned from the switches and the order alone: a moving setting of one
    // effect leaves it standing, and has that effect's settings written again, not all nine.
    for (int32_t i = 0; i < parameters.getNumParameters(); ++i)
    {
        auto& parameter = *parameters.getParameter (i);
        if (parameter.getIndex() >= firstPowerParameter && parameter.getIndex() < firstPowerParameter + kNumEffectKinds)
            parameter.setReadGroup ("Effects/Power");
    }
}

bool CEffectRack::runs (EffectKind kind) const noexcept
{
    const uint32_t bit = 1u << (int) kind;
    return ((lastPowerSwitches | (fading ? fadeOut.mask() : 0u)) & bit) != 0;
}

uint32_t CEffectRack::Path::mask() const noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < length; ++i)
        bits |= 1u << kinds[(size_t) i];
    return bits;
}

bool CEffectRack::Path::operator== (const Path& other) const noexcept
{
    if (length != other.length)
        return false;
    for (int i = 0; i < length; ++i)
        if (kinds[(size_t) i] != other.kinds[(size_t) i])
            return false;
    return true;
}

CEffectRack::Path CEffectRack::soundingPathFor (uint32_t switches) const noexcept
{
    Path path;
    if ((switches & fxPowerBit) == 0)
        return path;
    for (int i = 0; i < chainLength; ++i)
        for (size_t k = 0; k < slots.size(); ++k)
            if (slots[k].get() == chain[(size_t) i] && (switches & (1u << k)) != 0)
                path.add ((int) k);
    return path;
}

void CEffectRack::planFade (const Path& wanted) noexcept
{
    if (! soundingPathKnown)
    {
        soundingPath = wanted;
        soundingPathKnown = true;
        return;
    }
    if (wanted == soundingPath)
        return;

    // The longest start and end both paths share; what lies between them changes.
    const Path& old = soundingPath;
    int start = 0;
    while (start < old.length && start < wanted.length && old.kinds[(size_t) start] == wanted.kinds[(size_t) start])
        ++start;
    int end = 0;
    while (end < old.length - start && end < wanted.length - start
           && old.kinds[(size_t) (old.length - 1 - end)] == wanted.kinds[(size_t) (wanted.length - 1 - end)])
        ++end;

    fadeStart = fadeOut = fadeIn = fadeEnd = Path {};
    for (int i = 0; i < start; ++i)
        fadeStart.add (old.kinds[(size_t) i]);
    for (int i = start; i < old.length - end; ++i)
        fadeOut.add (old.kinds[(size_t) i]);
    for (int i = start; i < wanted.length - end; ++i)
        fadeIn.add (wanted.kinds[(size_t) i]);
    for (int i = old.length - end; i < old.length; ++i)
        fadeEnd.add (old.kinds[(size_t) i]);
    fading = true;

    if ((fadeOut.mask() & fadeIn.mask()) != 0)
    {
        // A moved effect: the old stretch fades out to its input now, the new one fades in
        // from there at the next sub-block.
        fadeIn = Path {};
        soundingPath = fadeStart;
        for (int i = 0; i < fadeEnd.length; ++i)
            soundingPath.add (fadeEnd.kinds[(size_t) i]);
        return;
    }
    soundingPath = wanted;
}

void CEffectRack::writeEffectSettings (bool all) noexcept
{
    for (size_t kind = 0; kind < effectSettingsWritten.size(); ++kind)
    {
        auto& written = effectSettingsWritten[kind];
        if (! all && written.holds (params))
            continue;
        const auto reads = ReadStamp::start (params);
        writeSettingsOf ((EffectKind) kind);
        written.finish (params, reads);
    }
}

void CEffectRack::writeSettingsOf (EffectKind kind) noexcept
{
    switch (kind)
    {
        case EffectKind::distortion: writeDistortionSettings(); break;
        case EffectKind::loFi:       writeLoFiSettings(); break;
        case EffectKind::chorus:     writeChorusSettings(); break;
        case EffectKind::phaser:     writePhaserSettings(); break;
        case EffectKind::flanger:    writeFlangerSettings(); break;
        case EffectKind::delay:      writeDelaySettings(); break;
        case EffectKind::reverb:     writeReverbSettings(); break;
        case EffectKind::equalizer:  writeEqualizerSettings(); break;
        case EffectKind::compressor: writeCompressorSettings(); break;
    }
}

void CEffectRack::writeDistortionSettings() noexcept
{
    if (distortion == nullptr)
        return;
    distortion->on = runs (EffectKind::distortion);
    distortion->mix = params.smoothedNormalised (Param::distortionMix);
    distortion->mode = params.integer (Param::distortionMode);
    distortion->drive = params.smoothedNormalised (Param::distortionDrive);
    distortion->fuzz = params.smoothedNormalised (Param::distortionFuzz);
    distortion->tone = params.smoothedNormalised (Param::distortionTone);
    distortion->postHighPass = params.smoothed (Param::distortionPostHp);
    distortion->postLowPass = params.smoothed (Param::distortionPostLp);
}

void CEffectRack::writeLoFiSettings() noexcept
{
    if (loFi == nullptr)
        return;
    loFi->on = runs (EffectKind::loFi);
    loFi->mix = params.smoothedNormalised (Param::loFiMix);
    loFi->sampleRateAmount = params.smoothedNormalised (Param::loFiSampleRate);
    loFi->bitDepthAmount = params.smoothedNormalised (Param::loFiBitDepth);
    loFi->tone = params.smoothedNormalised (Param::loFiTone);
}

void CEffectRack::writeModulatedSettings (ModulatedEffectSettings& effect, EffectKind kind,
                                          const ModulatedEffectParameters& parameters) noexcept
{
    effect.on = runs (kind);
    effect.mix = params.smoothedNormalised (parameters.mix);
    effect.sync = params.isOn (parameters.sync);
    effect.speedIndex = params.integer (parameters.speed);
    effect.speedMs = params.smoothed (parameters.speedMs);
    effect.depth = params.smoothedNormalised (parameters.depth);
    effect.width = params.smoothedNormalised (parameters.width);
}

void CEffectRack::writeChorusSettings() noexcept
{
    if (chorus == nullptr)
        return;
    writeModulatedSettings (*chorus, EffectKind::chorus,
                            { Param::chorusMix, Param::chorusSync, Param::chorusSpeed, Param::chorusSpeedMs,
                              Param::chorusDepth, Param::chorusWidth });
}

void CEffectRack::writePhaserSettings() noexcept
{
    if (phaser == nullptr)
        return;
    writeModulatedSettings (*phaser, EffectKind::phaser,
                            { Param::phaserMix, Param::phaserSync, Param::phaserSpeed, Param::phaserSpeedMs,
                              Param::phaserDepth, Param::phaserWidth });
    phaser->mode = params.integer (Param::phaserMode);
    phaser->feedback = params.smoothedNormalised (Param::phaserFeedback);
    phaser->center = params.smoothedNormalised (Param::phaserCenter);
    phaser->lfoPhase = params.smoothedNormalised (Param::phaserLfoPhase);
}

void CEffectRack::writeFlangerSettings() noexcept
{
    if (flanger == nullptr)
        return;
    writeModulatedSettings (*flanger, EffectKind::flanger,
                            { Param::flangerMix, Param::flangerSync, Param::flangerSpeed, Param::flangerSpeedMs,
                              Param::flangerDepth, Param::flangerWidth });
    flanger->feedback = params.smoothedNormalised (Param::flangerFeedback);
    flanger->delay = params.smoothedNormalised (Param::flangerDelay);
    flanger->lfoPhase = params.smoothedNormalised (Param::flangerLfoPhase);
}

void CEffectRack::writeDelaySettings() noexcept
{
    if (delay == nullptr)
        return;
    delay->on = runs (EffectKind::delay);
    delay->mix = params.smoothedNormalised (Param::delayMix);
    delay->leftIndex = params.integer (Param::delayLeft);
    delay->rightIndex = params.integer (Param::delayRight);
    delay->feedback = params.smoothedNormalised (Param::delayFeedback);
    delay->width = params.smoothedNormalised (Param::delayWidth);
    delay->lowPass = params.smoothedNormalised (Param::delayLp);
    delay->highPass = params.smoothedNormalised (Param::delayHp);
}

void CEffectRack::writeReverbSettings() noexcept
{
    if (reverb == nullptr)
        return;
    reverb->mode = params.isOn (Param::reverbMode);
    reverb->on = runs (EffectKind::reverb);
    reverb->mix = params.smoothedNormalised (Param::reverbMix);
    reverb->size = params.smoothedNormalised (Param::reverbSize);
    reverb->preDelay = params.smoothed (Param::reverbPreDelay);
    reverb->damp = params.smoothedNormalised (Param::reverbDamp);
    reverb->bass = params.smoothedNormalised (Param::reverbBass);
    reverb->treble = params.smoothedNormalised (Param::reverbTreble);
}

void CEffectRack::writeEqualizerSettings() noexcept
{
    if (equalizer == nullptr)
        return;
    equalizer->on = runs (EffectKind::equalizer);
    equalizer->mix = params.smoothedNormalised (Param::eqMix);
    equalizer->bassFreq = params.smoothedNormalised (Param::eqBassFreq);
    equalizer->bassGain = params.smoothedNormalised (Param::eqBassGain);
    equalizer->midFreq = params.smoothedNormalised (Param::eqMidFreq);
    equalizer->midGain = params.smoothedNormalised (Param::eqMidGain);
    equalizer->highFreq = params.smoothedNormalised (Param::eqHighFreq);
    equalizer->highGain = params.smoothedNormalised (Param::eqHighGain);
}

void CEffectRack::writeCompressorSettings() noexcept
{
    if (compressor == nullptr)
        return;
    compressor->on = runs (EffectKind::compressor);
    compressor->mix = params.smoothedNormalised (Param::compMix);
    compressor->threshold = params.smoothedNormalised (Param::compThreshold);
    compressor->ratio = params.smoothedNormalised (Param::compRatio);
    compressor->attackMs = params.smoothed (Param::compAttack);
    compressor->releaseMs = params.smoothed (Param::compRelease);
    compressor->outputDb = params.smoothed (Param::compOutput);
}

void CEffectRack::readStoredOrder() noexcept
{
    // One whole copy through the block's race-free shared copy: the order control rewrites
    // the block on the message thread meanwhile. While a write is under way (the reader
    // never waits for it) the last order stays; the write's end moves the change count, so
    // the next update reads again.
    uint8_t bytes[EffectOrder::numBytes];
    size_t size = 0;
    if (owner.getDataBlock (Block::effectOrder)->tryReadSharedCopy (bytes, sizeof (bytes), size))
        storedOrder.read (bytes, size);

    for (size_t k = 0; k < slots.size(); ++k)
        if (slots[k] != nullptr)
            slots[k]->setOrder (storedOrder.positions[k]);
}

void CEffectRack::sortChain() noexcept
{
    // Insertion sort in place: stable, so equal positions keep the last sub-block's order,
    // and it never allocates (std::stable_sort may).
    for (int i = 1; i < chainLength; ++i)
    {
        auto* effect = chain[(size_t) i];
        const int position = effect->getOrder();
        int j = i;
        for (; j > 0 && position < chain[(size_t) j - 1]->getOrder(); --j)
            chain[(size_t) j] = chain[(size_t) j - 1];
        chain[(size_t) j] = effect;
    }
}

void CEffectRack::process (float* left, float* right, int numSamples) noexcept
{
    owner.setDisplayValue (DisplayState::compressorGainReduction, 0.0f);
    const bool fxPowerOn = params.isOn (Param::fxPower);
    if (fading)
    {
        processFade (left, right, numSamples);
        fading = false;
        resetEffects (resetsAfterFade);
        resetsAfterFade = 0;
    }
    else
    {
        if (! fxPowerOn)
            return;
        runChain (left, right, numSamples);
    }

    if (fxPowerOn)
        owner.setDisplayValue (DisplayState::compressorGainReduction, compressorGainReduction());
}

void CEffectRack::runChain (float* left, float* right, int numSamples) noexcept
{
    // A quiet effect would turn silence into the same silence and change nothing inside:
    // it is left out while its input is silent. The input is looked at only when a quiet
    // effect asks, and again after any effect that ran.
    enum class Input { unknown, silent, sounding };
    Input input = Input::unknown;
    // An effect left out of the last sub-block (of the same length) is quiet still: nothing
    // but its skipQuiet has reached it since.
    const uint32_t stillQuiet = numSamples == quietEffectsLength ? quietEffects : 0u;
    uint32_t leftOut = 0;
    for (int i = 0; i < chainLength; ++i)
    {
        auto* effect = chain[(size_t) i];
        const uint32_t position = 1u << i;
        if ((stillQuiet & position) != 0 || effect->isQuiet (numSamples))
        {
            if (input == Input::unknown)
                input = isExactSilence (left, right, numSamples) ? Input::silent : Input::sounding;
            if (input == Input::silent)
            {
                effect->skipQuiet (numSamples);
                leftOut |= position;
                continue;
            }
        }
        effect->process (left, right, numSamples);
        input = Input::unknown;
    }
    quietEffects = leftOut;
    quietEffectsLength = numSamples;
}

void CEffectRack::runPath (const Path& path, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < path.length; ++i)
        slots[(size_t) path.kinds[(size_t) i]]->process (left, right, numSamples);
}

void CEffectRack::processFade (float* left, float* right, int numSamples) noexcept
{
    forgetQuietEffects();
    // The effects in neither path are off: they leave the signal as it is, but still hear
    // of every sub-block (the compressor's meter falls).
    const uint32_t fadingKinds = fadeStart.mask() | fadeOut.mask() | fadeIn.mask() | fadeEnd.mask();
    Path idle;
    for (int i = 0; i < chainLength; ++i)
        for (size_t k = 0; k < slots.size(); ++k)
            if (slots[k].get() == chain[(size_t) i] && (fadingKinds & (1u << k)) == 0 && (lastPowerSwitches & (1u << k)) == 0)
                idle.add ((int) k);

    for (int begin = 0; begin < numSamples; begin += fadeChunk)
    {
        const int n = std::min (fadeChunk, numSamples - begin);
        float* const l = left + begin;
        float* const r = right + begin;

        runPath (fadeStart, l, r, n);
        float oldLeft[fadeChunk], oldRight[fadeChunk];
        std::copy_n (l, n, oldLeft);
        std::copy_n (r, n, oldRight);
        runPath (fadeOut, oldLeft, oldRight, n);
        runPath (fadeIn, l, r, n);

        // Linear over the whole call: the last sample is the new chain's alone.
        for (int i = 0; i < n; ++i)
        {
            const float w = (float) (begin + i + 1) / (float) numSamples;
            l[i] = oldLeft[i] + w * (l[i] - oldLeft[i]);
            r[i] = oldRight[i] + w * (r[i] - oldRight[i]);
        }

        runPath (fadeEnd, l, r, n);
        runPath (idle, l, r, n);
    }
}

float CEffectRack::compressorGainReduction() const noexcept
{
    return compressor != nullptr ? compressor->getMeter() : 0.0f;
}

//==============================================================================
uint32_t CEffectRack::switchedPowerResets() noexcept
{
    uint32_t switches = params.isOn (Param::fxPower) ? fxPowerBit : 0u;
    for (int kind = 0; kind < kNumEffectKinds; ++kind)
        if (params.isOn (firstPowerParameter + kind))
            switches |= 1u << kind;

    const uint32_t changed = powerSwitchesKnown ? switches ^ lastPowerSwitches : 0u;
    lastPowerSwitches = switches;
    powerSwitchesKnown = true;
    return (changed & fxPowerBit) != 0 ? allEffects : (changed & allEffects);
}

uint32_t CEffectRack::resetMaskFor (int parameterIndex) noexcept
{
    if (parameterIndex == Param::fxPower)
        return allEffects;
    const int kind = parameterIndex - firstPowerParameter;
    return kind >= 0 && kind < kNumEffectKinds ? 1u << kind : 0u;
}

void CEffectRack::resetForParameter (int parameterIndex) noexcept
{
    const uint32_t kinds = resetMaskFor (parameterIndex);
    if (kinds == allEffects)
    {
        // Everything is cleared: nothing is left to fade from.
        soundingPathKnown = false;
        fading = false;
        resetsAfterFade = 0;
    }
    resetEffects (kinds);
}

void CEffectRack::resetEffects (uint32_t kindMask) noexcept
{
    if (kindMask == 0)
        return;
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
    {
        auto* effect = chain[(size_t) i];
        for (size_t k = 0; k < slots.size(); ++k)
            if (slots[k].get() == effect && (kindMask & (1u << k)) != 0)
                effect->reset();
    }
}

//==============================================================================
void CEffectRack::setSampleRate (float rate)
{
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->setSampleRate (rate);
}

void CEffectRack::setBlockSize (int maxSamples)
{
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->setBlockSize (maxSamples);
}

void CEffectRack::setTempo (float bpm) noexcept
{
    // The same tempo arrives before every sub-block; the effects keep the last one given.
    if (bpm == forwardedTempo)
        return;
    forwardedTempo = bpm;
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->setTempo (bpm);
}

void CEffectRack::setPosition (float samplePosition) noexcept
{
    // Given twice, a position does what it did once (a position that is not a number is
    // passed on every time).
    if (samplePosition == forwardedPosition)
        return;
    forwardedPosition = samplePosition;
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->setPosition (samplePosition);
}

void CEffectRack::transportStarted() noexcept
{
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->transportStarted();
}

void CEffectRack::transportStopped() noexcept
{
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->transportStopped();
}

void CEffectRack::retrigger() noexcept
{
    forgetQuietEffects();
    for (int i = 0; i < chainLength; ++i)
        chain[(size_t) i]->retrigger();
}

} // namespace zarvo
