#pragma once

#include "core/ParameterReader.h"
#include "dsp/SubBlockSize.h"
#include "effects/EffectOrder.h"
#include "effects/IEffect.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace zarvo
{

class BaseProcessor;
class CChorus;
class CCompressor;
class CDelay;
class CDistortion;
class CEqualizer;
class CFlanger;
class CLoFi;
class CPhaser;
struct ModulatedEffectSettings;
class ReverbSelector;

/** The chain of insert effects after the voices. It owns one effect per kind slot (a test
    or tool may empty a slot), writes their settings from the parameters once per
    sub-block, keeps the chain sorted by the stored order (the effect order block) and runs
    it while "FX Power" is on.

    Only the audio thread clears an effect: in the sub-block its Power switch (or "FX
    Power") changes, so no effect is ever cleared while it processes. */
class CEffectRack
{
public:
    using EffectSlots = std::array<std::unique_ptr<IEffect>, kNumEffectKinds>;

    /** One effect of every kind, in kind order, each off. */
    /** sharedReads, when given, keeps the rack's parameter reads (it must outlive the rack). */
    explicit CEffectRack (BaseProcessor& owner, ParameterReadCache* sharedReads = nullptr);
    /** Deletes the effects in reverse kind order. */
    ~CEffectRack();

    /** Puts another effect (or none) into a kind slot, while processing is suspended (tests
        and tools). The chain starts again in kind order until the next update sorts it.
        Settings are written only to the program's own effect classes. */
    void replaceEffect (EffectKind kind, std::unique_ptr<IEffect> effect);

    /** Gives the nine Power switches a read group of their own, apart from their effects'
        settings (before the parameters are sorted). */
    static void readPowerSwitchesApart (ParameterManager& parameters);

    /** Audio thread, once per sub-block before process: copies the stored order, re-sorts
        the chain (ties keep their order of the last sub-block), resets the effects whose
        switches changed, writes every effect's settings and tells each effect, in chain
        order, that its settings are written. Left out while what it wrote last still holds
        (no parameter read or stored order moved, no fade planned or owed); while the
        switches and the order stand, only the effects whose own settings moved are written
        again. Never allocates or waits.

        When the effects that sound change (a Power switch, "FX Power", or a new order of
        the switched-on effects), the next process cross-fades from the old chain to the new
        one over its sub-block. An effect switched on is cleared first; one switched off
        still sounds through the fade and is cleared after it. An effect that moves cannot
        run in two places at once: then the stretch of the chain that changed fades out to
        its input in this sub-block and the new stretch fades in from it in the next. */
    void updateFromParameters (int numSamples) noexcept;

    /** Audio thread: the chain in place, while "FX Power" is on (or fading out); writes
        the gain-reduction display value (0 while off). */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Audio thread (or processing suspended): "FX Power" resets every effect in chain
        order (and the chain then takes its next order at once, without a fade), a Power
        switch its own effect; any other parameter nothing. */
    void resetForParameter (int parameterIndex) noexcept;

    // Fan-outs to every effect in chain order.
    void setSampleRate (float rate);           // processing suspended
    void setBlockSize (int maxSamples);        // processing suspended
    void setTempo (float bpm) noexcept;
    void setPosition (float samplePosition) noexcept;
    void transportStarted() noexcept;
    void transportStopped() noexcept;
    /** The first voice after silence. */
    void retrigger() noexcept;

    /** The effect in a kind slot, or null when the slot was emptied. */
    IEffect* getEffect (EffectKind kind) const noexcept { return slots[(size_t) kind].get(); }
    /** The chain as last sorted: getChainLength effects, first to last. */
    int getChainLength() const noexcept { return chainLength; }
    IEffect* getChainEffect (int position) const noexcept { return chain[(size_t) position]; }

private:
    static constexpr uint32_t allEffects = (1u << kNumEffectKinds) - 1u;
    /** The kinds a parameter's change resets, as a mask of kind bits. */
    static uint32_t resetMaskFor (int parameterIndex) noexcept;
    /** Reads the nine Power switches (kind bits) and "FX Power" (fxPowerBit) and gives the
        effects whose switch (or "FX Power", then all) changed since the last sub-block:
        cleared in the very sub-block the switch takes effect, so a tail never starts
        before a late clear cuts it. */
    uint32_t switchedPowerResets() noexcept;
    static constexpr uint32_t fxPowerBit = 1u << kNumEffectKinds;
    void resetEffects (uint32_t kindMask) noexcept;

    /** A run of effects by kind, in the order they process. */
    struct Path
    {
        std::array<int8_t, kNumEffectKinds> kinds {};
        int length = 0;

        void add (int kind) noexcept { kinds[(size_t) length++] = (int8_t) kind; }
        uint32_t mask() const noexcept;
        bool operator== (const Path& other) const noexcept;
    };

    /** The switched-on effects in chain order; none while "FX Power" is off. */
    Path soundingPathFor (uint32_t switches) const noexcept;
    /** Plans this sub-block's fade from the path that sounded to the wanted one. */
    void planFade (const Path& wanted) noexcept;
    void runPath (const Path& path, float* left, float* right, int numSamples) noexcept;
    /** The chain outside a fade, leaving out quiet effects while their input is silent. */
    void runChain (float* left, float* right, int numSamples) noexcept;
    void processFade (float* left, float* right, int numSamples) noexcept;
    /** Anything that reaches the effects other than their skipQuiet: each must be asked
        whether it is quiet again. */
    void forgetQuietEffects() noexcept { quietEffects = 0; }
    /** Whether the effect of a kind processes this sub-block: switched on, or fading out. */
    bool runs (EffectKind kind) const noexcept;
    /** The chain in kind order, and the typed views through which settings are written. */
    void rebuildChain() noexcept;

    /** The stored order, the sorted chain, the switches' resets and the fade, with the reads
        they took stamped in chainPlanned. */
    void planChain() noexcept;
    /** Whether what sounds is what the switches and the order ask for, with no fade under way. */
    bool fadeIsOver() const noexcept;
    /** Every effect's settings, or (all false) those whose reads moved since they were written. */
    void writeEffectSettings (bool all) noexcept;
    void writeSettingsOf (EffectKind kind) noexcept;
    void writeDistortionSettings() noexcept;
    void writeLoFiSettings() noexcept;
    /** The parameters behind the settings the chorus, phaser and flanger share. */
    struct ModulatedEffectParameters
    {
        int mix, sync, speed, speedMs, depth, width;
    };
    void writeModulatedSettings (ModulatedEffectSettings& effect, EffectKind kind,
                                 const ModulatedEffectParameters& parameters) noexcept;
    void writeChorusSettings() noexcept;
    void writePhaserSettings() noexcept;
    void writeFlangerSettings() noexcept;
    void writeDelaySettings() noexcept;
    void writeReverbSettings() noexcept;
    void writeEqualizerSettings() noexcept;
    void writeCompressorSettings() noexcept;

    /** Whether the next update would write nothing new: then it is left out. */
    bool writtenSettingsHold() const noexcept;
    void readStoredOrder() noexcept;
    void sortChain() noexcept;
    /** The compressor's meter for the display; 0 while its slot holds no CCompressor. */
    float compressorGainReduction() const noexcept;

    BaseProcessor& owner;
    // Settings are read smoothed (switches and choices do not glide).
    ParameterReader params;
    EffectSlots slots;
    // Typed views of the slots through which the settings are written (null while a slot
    // holds no effect of that class).
    CDistortion* distortion = nullptr;
    CLoFi* loFi = nullptr;
    CChorus* chorus = nullptr;
    CPhaser* phaser = nullptr;
    CFlanger* flanger = nullptr;
    CDelay* delay = nullptr;
    ReverbSelector* reverb = nullptr;
    CEqualizer* equalizer = nullptr;
    CCompressor* compressor = nullptr;
    std::array<IEffect*, kNumEffectKinds> chain {};
    int chainLength = 0;
    EffectOrder storedOrder;
    // The parameter reads behind the settings last written; within them, those behind the
    // chain last planned and those behind each effect's settings.
    ReadStamp settingsWritten, chainPlanned;
    std::array<ReadStamp, kNumEffectKinds> effectSettingsWritten;
    uint32_t lastPowerSwitches = 0;
    bool powerSwitchesKnown = false;
    // The tempo and position last passed to the effects (not a number: none yet).
    float forwardedTempo = std::numeric_limits<float>::quiet_NaN();
    float forwardedPosition = std::numeric_limits<float>::quiet_NaN();

    // The effects the last sub-block's output came from, and this sub-block's fade: the
    // shared start and end of the chain run once, between them the old stretch fades out
    // while the new one fades in. Switched-off effects are cleared once their fade is done.
    static constexpr int fadeChunk = kSubBlockSize;
    Path soundingPath;
    bool soundingPathKnown = false;
    bool fading = false;
    Path fadeStart, fadeOut, fadeIn, fadeEnd;
    uint32_t resetsAfterFade = 0;

    // The chain positions left out of the last sub-block as quiet, and its length.
    uint32_t quietEffects = 0;
    int quietEffectsLength = 0;
};

} // namespace zarvo
