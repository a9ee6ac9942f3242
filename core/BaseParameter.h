#pragma once

#include "dsp/OnePoleSmoother.h"
#include "core/ParameterCurve.h"
#include "core/ParameterListener.h"
#include "core/ValueTextConverters.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace zarvo
{

class ParameterManager;
struct ModulationTarget;

using ParameterUuid = std::array<uint8_t, 16>;

/** Parses a dashed or plain 32-digit hexadecimal identity; anything else gives all zeros. */
ParameterUuid parseUuid (const char* text) noexcept;
/** The identity as 32 lower-case hexadecimal digits in byte order. */
juce::String uuidToText (const ParameterUuid& uuid);

/** One setting of the synthesizer.

    It holds a value in its own units and a curve to and from the normalised range 0..1 that
    hosts and widgets use. The audio thread reads it once per sub-block in one of four modes
    (smoothed or raw, own units or normalised, always with its modulation sum); the smoothed
    value takes one glide step per engine tick, which the audio thread takes. Listeners are told asynchronously on the message
    thread, several changes giving one call. A gesture brackets a user's edit for the host
    and leaves one undo step when the value changed.

    The value, the smoothing state and the flags are shared between the audio thread, the
    message thread and the host's state thread; they are relaxed atomics. */
class BaseParameter : public juce::AsyncUpdater,
                      public ParameterListener
{
public:
    BaseParameter (int32_t index, const ParameterUuid& uuid, const juce::String& name, ParameterCurve curve,
                   float minimum, float maximum, float defaultValue, ValueTextConverter converter,
                   const juce::String& group);
    ~BaseParameter() override;

    //==============================================================================
    /** Own units to 0..1 along the curve (not clamped). */
    float normalise (float value) const noexcept;
    /** 0..1 to own units along the curve (not clamped). */
    float denormalise (float x) const noexcept;

    /** Stores a value in own units and posts the change notification. Stepped values are
        rounded to the nearest integer, halves to even. A value that is not a finite number
        is treated as missing: the default takes its place. Values are compared by their
        bits, so -0 and 0 are different values. Never allocates. */
    void setValue (float value);

    /** The same as setValue, but the notification is handed to the message thread by the
        owner's poller instead of being posted from here: safe on the audio thread (no lock,
        no allocation, no undo step). */
    void setValueFromAudioThread (float value) noexcept;

    /** The same as setValueFromAudioThread, but only while the value is still expected (by
        its bits): a value another thread stored meanwhile wins. False when nothing was stored. */
    bool replaceValueFromAudioThread (float expected, float value) noexcept;

    /** 0..1: smoothed or raw, with or without the modulation sum. A read never moves the
        glide, so any thread may read. */
    float getNormalisedValue (bool smoothed, bool modulated) const noexcept;
    /** Audio thread only, once per tick (one per 32 samples): the glide's one step,
        whether or not anything reads the value. True when the step moved the smoothed value
        (false when the glide had settled, or its last step lands where it stood). */
    bool advanceSmoothing() noexcept
    {
        // A settled smoother gives the same value whether its step is taken or not. The
        // generation is read before the value: a value stored after it keeps the glide going
        // into the next tick even if this step settles on the older one.
        const uint32_t generation = valueGeneration.load (std::memory_order_acquire);
        if (! (smoothingMs > 0.0f) || generation == settledGeneration.load (std::memory_order_relaxed))
            return false;
        const float target = glideTargetOf (generation);

        uint64_t word = smoothedAndJumps.load (std::memory_order_acquire);
        OnePoleSmoother smoother;
        smoother.setCoefficient (smootherCoefficient.load (std::memory_order_relaxed));
        smoother.state = smoothedOf (word);
        smoother.stopWhenSettled = true;
        const float n = smoother.process (target);
        // A load that jumped meanwhile wins: its value stands, and the next tick settles there.
        if (! smoothedAndJumps.compare_exchange_strong (word, withSmoothed (word, n), std::memory_order_release,
                                                        std::memory_order_relaxed))
            return false;
        if (! smoother.active)
            settledGeneration.store (generation, std::memory_order_relaxed);
        // A step that ends where the value stood (a glide that starts settled) changes no read.
        return smoothedBits (word) != bitsOf (n);
    }
    /** The same in own units. */
    float getValue (bool smoothed, bool modulated) const noexcept { return denormalise (getNormalisedValue (smoothed, modulated)); }

    juce::String getTextForValue (float value) const;
    juce::String getText() const { return getTextForValue (getCurrentValue()); }

    /** Back to the default without a glide on the audio thread. */
    void resetToDefault();
    /** A loaded value: held inside the range, then set, and the smoothed value jumps there
        too (a loaded state, not a glide). */
    void setValueWithoutGlide (float value);
    /** A finite value held inside minimum .. maximum; anything else unchanged. */
    float clampToRange (float value) const noexcept;
    /** Recomputes the smoothing coefficient for steps of stepLength samples. */
    void updateSmoothing (float sampleRate, int32_t stepLength) noexcept;

    //==============================================================================
    /** A user's edit, on the message thread: the host hears begin, the value (notifyHost,
        while the gesture is open) and end by host index, and the end records one undo step
        when the value changed. */
    void beginGesture();
    void notifyHost();
    void endGesture (bool recordUndo);
    bool isGestureOpen() const noexcept { return gestureOpen.load (std::memory_order_relaxed); }
    /** True while a gesture's start value waits to become an undo step. */
    bool hasPendingUndo() const noexcept { return pendingUndo.load (std::memory_order_relaxed); }

    //==============================================================================
    void addListener (ParameterListener* listener);
    void removeListener (ParameterListener* listener);
    const juce::Array<ParameterListener*>& getListeners() const noexcept { return listeners; }

    /** The parameter's own listener call; the glide does not wait for it. */
    void parameterChanged (BaseParameter* parameter) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    ParameterManager* getOwner() const noexcept { return owner; }
    int32_t getIndex() const noexcept { return index; }
    int32_t getHostIndex() const noexcept { return hostIndex; }
    const ParameterUuid& getUuid() const noexcept { return uuid; }
    juce::String getUuidText() const { return uuidToText (uuid); }
    ParameterCurve getCurve() const noexcept { return curve; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getGroup() const noexcept { return group; }
    /** The name of the parameters read together with this one (see ParameterManager): its
        group's, unless the engine reads it apart from the rest of its group. Before the list is
        sorted. */
    const juce::String& getReadGroup() const noexcept { return readGroup.isEmpty() ? group : readGroup; }
    void setReadGroup (const juce::String& groupName) { readGroup = groupName; }
    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    float getDefaultValue() const noexcept { return defaultValue; }
    float getCurrentValue() const noexcept { return value.load (std::memory_order_relaxed); }
    ValueTextConverter getConverter() const noexcept { return converter; }

    float getSmoothingMs() const noexcept { return smoothingMs; }
    void setSmoothingMs (float ms) noexcept { smoothingMs = ms; }
    float getExponent() const noexcept { return exponent; }
    void setExponent (float e) noexcept;

    bool isLocked() const noexcept { return locked.load (std::memory_order_relaxed); }
    void setLocked (bool shouldBeLocked) noexcept { locked.store (shouldBeLocked, std::memory_order_relaxed); }

    ModulationTarget* getModulation() const noexcept { return modulation.load (std::memory_order_relaxed); }
    /** Aims (or, with null, stops aiming) a modulation at the parameter; a new target moves
        the owner's change count, as it changes what the modulated reads give. */
    void setModulation (ModulationTarget* target) noexcept;

    /** A copy of the smoother as it stands (for display and tests). */
    OnePoleSmoother getSmoother() const noexcept;

    /** Takes the mark left by setValueFromAudioThread; the owner's poller calls it. */
    bool takeAudioThreadChange() noexcept { return audioThreadChange.exchange (false, std::memory_order_relaxed); }

private:
    friend class ParameterManager;

    float normaliseUnchecked (float value) const noexcept;
    float denormaliseUnchecked (float x) const noexcept;
    /** Stores the value; false when nothing changed (no notification due). */
    bool storeValue (float value) noexcept;
    /** Stores the value only while the old one is still expected, when one is given; then the
        smoothed value jumps there too when asked. */
    bool storeValueIf (const float* expected, float value, bool jump = false) noexcept;
    void markAudioThreadChange() noexcept;
    /** The stored value normalised, a NaN read as 0: what the glide moves towards. */
    float unsmoothedNormalised() const noexcept;

    ParameterManager* owner = nullptr;
    int32_t index;
    int32_t hostIndex = -1;
    ParameterUuid uuid;
    ParameterCurve curve;
    juce::String name, group, readGroup;
    float minimum, maximum;
    std::atomic<float> value;
    float defaultValue;
    float exponent = 1.0f, invExponent = 1.0f;
    float smoothingMs;
    std::atomic<bool> locked { false };
    std::atomic<bool> gestureOpen { false };
    ValueTextConverter converter;
    std::atomic<ModulationTarget*> modulation { nullptr };

    // The smoother's fields: the audio thread steps them, other threads read them and a load
    // sets them. It glides while the value's generation (counted up by every stored value)
    // differs from the one it last settled on; it starts out gliding. The smoothed value (the
    // smoother's state) shares one word with the count of jumps: a step stores its result
    // only while no jump came since it read the state, so a load's jump is never overwritten.
    std::atomic<float> smootherCoefficient { 0.0f };
    std::atomic<uint64_t> smoothedAndJumps { 0 };
    std::atomic<uint32_t> valueGeneration { 1 };
    std::atomic<uint32_t> settledGeneration { 0 };
    bool isGliding() const noexcept
    {
        return settledGeneration.load (std::memory_order_relaxed) != valueGeneration.load (std::memory_order_relaxed);
    }
    static uint32_t smoothedBits (uint64_t word) noexcept { return (uint32_t) word; }
    static uint32_t bitsOf (float n) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &n, sizeof (float));
        return bits;
    }
    static float smoothedOf (uint64_t word) noexcept
    {
        const uint32_t bits = smoothedBits (word);
        float n;
        std::memcpy (&n, &bits, sizeof (float));
        return n;
    }
    static uint64_t withSmoothed (uint64_t word, float n) noexcept
    {
        return (word & ~uint64_t { 0xffffffffu }) | bitsOf (n);
    }
    // The audio thread's glide target, normalised, and the value generation it was worked
    // out for. The curve is fixed before any glide, so the generation alone says when it is
    // due again.
    float glideTarget = 0.0f;
    uint32_t targetGeneration = 0;
    float glideTargetOf (uint32_t generation) noexcept
    {
        if (generation != targetGeneration)
            takeGlideTarget (generation);
        return glideTarget;
    }
    [[gnu::noinline]] void takeGlideTarget (uint32_t generation) noexcept;
    /** Sets the smoothed value to n and counts a jump. */
    void jumpSmoothedTo (float n) noexcept;
    /** Before the audio thread runs: a glide whose smoothed value stands on its target
        already settles without its step, which would change nothing. True when it did. */
    bool settleWithoutStep() noexcept;

    juce::Array<ParameterListener*> listeners;

    // The undo step of the open (or last unrecorded) gesture: the normalised value at its start.
    // Kept as a plain value rather than an allocated step: the step is made only when it is
    // recorded, so an edit that ends where it began costs nothing.
    std::atomic<bool> pendingUndo { false };
    std::atomic<float> pendingUndoValue { 0.0f };

    std::atomic<bool> audioThreadChange { false };

    float range, invRange;
    float lnRangePlusOne = 0.0f, log2Ratio = 0.0f;
    float invLnRangePlusOne = 0.0f, invLog2Ratio = 0.0f, invMinimum = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (BaseParameter)
};

} // namespace zarvo
