/*
 * Implements a parameter whose plain value lives in an atomic float and maps to 0..1 through one
 * of five curves. Every write goes through storeValueIf, which bumps a generation counter the
 * audio thread reads to start glides, and can jump the smoothed value packed with a jump count
 * into one 64-bit word. Message-thread writes notify listeners asynchronously; audio-thread writes
 * raise a flag and tell the owner instead. Gestures bracket host begin and end messages and record
 * one undo item for the change made between them. parseUuid and uuidToText convert ids to and from
 * hexadecimal text.
 */
#include "core/BaseParameter.h"
#include "dsp/DefaultSampleRate.h"

#include "core/NewestFirstNotifier.h"

#include "dsp/MathConstants.h"
#include "core/ParameterManager.h"
#include "core/ParameterUndoItem.h"
#include "core/UndoStack.h"
#include "core/ModulationTarget.h"
#include "core/IParameterHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    int hexDigit (char c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
}

// Hyphens are skipped wherever they stand, and digit n fills the high nibble of byte n/2 when n is
// even, the low nibble when odd: "ab..." gives byte 0 = 0xab. Anything but exactly 32 hex digits
// yields a default ParameterUuid.
ParameterUuid parseUuid (const char* text) noexcept
{
    ParameterUuid result {};
    if (text == nullptr)
        return result;
    int digits = 0;
    for (const char* p = text; *p != 0; ++p)
    {
        if (*p == '-')
            continue;
        const int d = hexDigit (*p);
        // A non-hex character or a 33rd digit fails at once.
        if (d < 0 || digits >= 32)
            return {};
        result[(size_t) (digits / 2)] = (uint8_t) (result[(size_t) (digits / 2)] | (digits % 2 == 0 ? d << 4 : d));
        ++digits;
    }
    return digits == 32 ? result : ParameterUuid {};
}

juce::String uuidToText (const ParameterUuid& uuid)
{
    static const char* hex = "0123456789abcdef";
    char text[33];
    // Writes the same 32 digits in lower case without hyphens, so parseUuid reads the text back to
    // the same id.
    for (size_t i = 0; i < 16; ++i)
    {
        text[2 * i] = hex[uuid[i] >> 4];
        text[2 * i + 1] = hex[uuid[i] & 15];
    }
    text[32] = 0;
    return juce::String (text);
}

//==============================================================================
BaseParameter::BaseParameter (int32_t index_, const ParameterUuid& uuid_, const juce::String& name_,
                              ParameterCurve curve_, float minimum_, float maximum_, float defaultValue_,
                              ValueTextConverter converter_, const juce::String& group_)
    : index (index_), uuid (uuid_), curve (curve_), name (name_), group (group_),
      minimum (minimum_), maximum (maximum_), value (defaultValue_), defaultValue (defaultValue_),
      smoothingMs (curve_ == ParameterCurve::Stepped ? -1.0f : 50.0f),
      converter (converter_)
{
    // Stepped, Linear and Power need only range and invRange.
    range = maximum - minimum;
    invRange = 1.0f / range;

    // The logarithmic terms are worked out only for these two curves.
    if (curve == ParameterCurve::Geometric || curve == ParameterCurve::Exponential)
    {
        lnRangePlusOne = std::log (range + 1.0f);
        log2Ratio = std::log (maximum / minimum) / kLn2;
        invLnRangePlusOne = 1.0f / lnRangePlusOne;
        invLog2Ratio = 1.0f / log2Ratio;
        // Near a zero minimum the reciprocal falls back to 1 instead of dividing by it.
        invMinimum = std::abs (minimum) <= 1e-6f ? 1.0f : 1.0f / minimum;
    }

    // Until the audio thread's first step the smoothed value is the default itself.
    smoothedAndJumps.store (withSmoothed (0, normaliseUnchecked (defaultValue)), relaxed);

    // Registered as its own first listener, so with newest-first notification it is told last.
    listeners.add (this);
    parameterChanged (this);
}

BaseParameter::~BaseParameter()
{
    // Cancelled before the parameter leaves its own list, so no queued notification runs on a
    // parameter being destroyed.
    cancelPendingUpdate();
    listeners.removeFirstMatchingValue (this);
}

//==============================================================================
float BaseParameter::normaliseUnchecked (float v) const noexcept
{
    switch (curve)
    {
        case ParameterCurve::Stepped:
        case ParameterCurve::Linear:
            // Range 0..10 maps 2.5 to 0.25.
            return (v - minimum) * invRange;
        case ParameterCurve::Geometric:
            // log2(v / minimum) over log2(maximum / minimum): for 20..20000, 200 gives 1/3.
            return std::log (v * invMinimum) * kInvLn2 * invLog2Ratio;
        case ParameterCurve::Exponential:
            // ln(v - minimum + 1) over ln(range + 1): minimum maps to 0 and maximum to 1.
            return std::log (1.0f - minimum + v) * invLnRangePlusOne;
        case ParameterCurve::Power:
            // The linear position raised to 1 / exponent; denormaliseUnchecked raises by exponent
            // to invert it.
            return std::pow ((v - minimum) * invRange, invExponent);
    }
    // Reached only for a curve value outside the enumerators.
    return 0.0f;
}

float BaseParameter::denormaliseUnchecked (float x) const noexcept
{
    switch (curve)
    {
        case ParameterCurve::Stepped:
        {
            // Held well inside int so that a wild input cannot overflow the conversion.
            float steps = (range + 0.99f) * x;
            steps = steps > 1.0e9f ? 1.0e9f : (steps < -1.0e9f ? -1.0e9f : steps);
            // Casts truncate toward zero. Range 0..3: x 1 gives 3.99 and so 3, x 0.5 gives 1.995
            // and so 1; range -2..2 at x 0.5 gives 2.495, so 2, plus -2 gives 0.
            return (float) (int) ((float) (int) steps + minimum);
        }
        case ParameterCurve::Linear:
            return range * x + minimum;
        case ParameterCurve::Geometric:
            // Inverse of the Geometric normalisation: minimum at 0, maximum at 1.
            return minimum * std::exp2 (x * log2Ratio);
        case ParameterCurve::Exponential:
            return std::exp (x * lnRangePlusOne) + minimum - 1.0f;
        case ParameterCurve::Power:
            return std::pow (x, exponent) * range + minimum;
    }
    return 0.0f;
}

float BaseParameter::normalise (float v) const noexcept
{
    // A non-finite plain value is normalised as the default.
    return normaliseUnchecked (std::isfinite (v) ? v : defaultValue);
}

float BaseParameter::denormalise (float x) const noexcept
{
    // A non-finite position returns the default plain value.
    return std::isfinite (x) ? denormaliseUnchecked (x) : defaultValue;
}

void BaseParameter::setExponent (float e) noexcept
{
    // Zero and non-finite exponents are ignored.
    if (std::isfinite (e) && e != 0.0f)
    {
        exponent = e;
        invExponent = 1.0f / e;
        // Only the Power normalisation depends on the exponent; the smoothed part is reset to the
        // default's new position while the word's jump count is kept.
        smoothedAndJumps.store (withSmoothed (smoothedAndJumps.load (relaxed), normaliseUnchecked (defaultValue)), relaxed);
    }
}

//==============================================================================
float BaseParameter::clampToRange (float v) const noexcept
{
    // Non-finite values pass through; storeValueIf turns them into the default.
    if (! std::isfinite (v))
        return v;
    // Works whichever of minimum and maximum is larger.
    const float lowest = std::min (minimum, maximum), highest = std::max (minimum, maximum);
    return v < lowest ? lowest : (v > highest ? highest : v);
}

bool BaseParameter::storeValue (float v) noexcept
{
    return storeValueIf (nullptr, v);
}

bool BaseParameter::storeValueIf (const float* expected, float v, bool jump) noexcept
{
    if (! std::isfinite (v))
        v = defaultValue;
    // A subnormal value would read as itself on one thread and as zero on another (or in
    // the audio thread's flush-to-zero mode): it is stored as the zero it stands for.
    if (std::fpclassify (v) == FP_SUBNORMAL)
        v = std::copysign (0.0f, v);

    if (curve == ParameterCurve::Stepped)
        v = std::nearbyint (v); // the default rounding mode: halves go to even

    // beginWrite and endWrite bracket the whole store, including the owner's change note.
    if (owner != nullptr)
        owner->beginWrite();

    // By bits: a stored -0 is replaced by a loaded 0 (and the other way round), so a state
    // comes back exactly as it was saved.
    float old = value.load (relaxed);
    bool stored = std::memcmp (&v, &old, sizeof (float)) != 0;
    if (stored)
    {
        // Without expected the value is replaced; with it, only when the stored bits equal
        // expected's, and the exchange fails if another thread wrote in between.
        if (expected == nullptr)
            value.store (v, relaxed);
        else
            stored = std::memcmp (expected, &old, sizeof (float)) == 0 && value.compare_exchange_strong (old, v, relaxed);
    }

    // The next tick's step sees the new generation and glides from where the smoother
    // stands: the glide starts on the audio thread, whenever the notification arrives.
    if (stored)
        valueGeneration.fetch_add (1, std::memory_order_release);
    // A jump moves the smoother to the current value even when the value did not change, and the
    // owner hears of it either way.
    if (jump)
        jumpSmoothedTo (unsmoothedNormalised());
    if (owner != nullptr)
    {
        if (stored || jump)
            owner->noteParameterChange (index);
        owner->endWrite();
    }
    // True only when the stored bits changed.
    return stored;
}

void BaseParameter::setValue (float v)
{
    // Listeners hear of it later on the message thread, and only for a real change.
    if (storeValue (v))
        triggerAsyncUpdate();
}

void BaseParameter::setValueFromAudioThread (float v) noexcept
{
    // No async update from the audio thread: a flag is set and the owner is told instead.
    if (storeValue (v))
        markAudioThreadChange();
}

bool BaseParameter::replaceValueFromAudioThread (float expected, float v) noexcept
{
    // False also when the new value equals the stored one, as nothing was stored.
    if (! storeValueIf (&expected, v))
        return false;
    markAudioThreadChange();
    return true;
}

void BaseParameter::markAudioThreadChange() noexcept
{
    audioThreadChange.store (true, relaxed);
    if (owner != nullptr)
        owner->noteAudioThreadChange();
}

void BaseParameter::takeGlideTarget (uint32_t generation) noexcept
{
    // Every stored value counts the generation up, so the target of one generation is worked
    // out once. The value is read after the generation: it is that generation's or a newer
    // one, whose own generation then comes with the next look.
    glideTarget = unsmoothedNormalised();
    targetGeneration = generation;
}

void BaseParameter::jumpSmoothedTo (float n) noexcept
{
    uint64_t word = smoothedAndJumps.load (relaxed);
    // Adding 1 << 32 counts the jump in the upper half of the word while withSmoothed sets the
    // smoothed value; a failed exchange reloads word and retries.
    while (! smoothedAndJumps.compare_exchange_weak (word, withSmoothed (word + (uint64_t { 1 } << 32), n),
                                                     std::memory_order_release, relaxed)) {}
}

float BaseParameter::unsmoothedNormalised() const noexcept
{
    const float n = normaliseUnchecked (value.load (relaxed));
    // A NaN normalisation, such as the log of a negative ratio on the Geometric curve, reads as 0.
    return n != n ? 0.0f : n;
}

float BaseParameter::getNormalisedValue (bool smoothed, bool modulated) const noexcept
{
    float r;
    // Stepped parameters have smoothingMs -1, so smoothed reads for them take the unsmoothed
    // value.
    if (! smoothed)
        r = normaliseUnchecked (value.load (relaxed));
    else if (smoothingMs > 0.0f)
        r = smoothedOf (smoothedAndJumps.load (relaxed));
    else
        r = unsmoothedNormalised();

    if (modulated)
        if (const auto* target = modulation.load (relaxed))
            r += target->sum();

    // Results are clamped to 0..1: 0.8 plus a modulation sum of 0.3 gives 1.
    if (! (r >= 0.0f)) // NaN too
        return 0.0f;
    return r > 1.0f ? 1.0f : r;
}

juce::String BaseParameter::getTextForValue (float v) const
{
    juce::String text;
    // Empty without a converter.
    if (converter != nullptr)
        converter (text, v);
    return text;
}

void BaseParameter::setModulation (ModulationTarget* target) noexcept
{
    // The owner is told only when the target actually changes.
    if (modulation.exchange (target, std::memory_order_relaxed) != target && owner != nullptr)
        owner->noteParameterChange (index);
}

void BaseParameter::resetToDefault()
{
    setValueWithoutGlide (defaultValue);
}

void BaseParameter::setValueWithoutGlide (float v)
{
    // The value and the smoothed value move together, before the stamps: whichever thread
    // loads, a step the audio thread has under way cannot store its older glide over it.
    if (storeValueIf (nullptr, clampToRange (v), true))
        triggerAsyncUpdate();
}

void BaseParameter::updateSmoothing (float sampleRate, int32_t stepLength) noexcept
{
    float c = 0.0f;
    // The coefficient stays 0 when smoothing is off (Stepped uses -1), the step length is not
    // positive or the sample rate is unusable.
    if (smoothingMs > 0.0f && stepLength > 0 && isUsableSampleRate (sampleRate))
        c = onePoleCoefficient (smoothingMs, stepLength, sampleRate);
    smootherCoefficient.store (c, relaxed);
}

bool BaseParameter::settleWithoutStep() noexcept
{
    const float smoothed = smoothedOf (smoothedAndJumps.load (relaxed));
    const float target = unsmoothedNormalised();
    // Compared bit for bit, so a smoother merely close to the target has not settled; a NaN target
    // never settles.
    if (std::isnan (target) || std::memcmp (&smoothed, &target, sizeof (float)) != 0)
        return false;
    // The value generation in place now is marked settled without a glide step.
    settledGeneration.store (valueGeneration.load (relaxed), relaxed);
    return true;
}

OnePoleSmoother BaseParameter::getSmoother() const noexcept
{
    // A snapshot copy: stepping it changes nothing stored in the parameter.
    OnePoleSmoother smoother;
    smoother.setCoefficient (smootherCoefficient.load (relaxed));
    smoother.state = smoothedOf (smoothedAndJumps.load (relaxed));
    smoother.active = isGliding();
    smoother.stopWhenSettled = true;
    return smoother;
}

//==============================================================================
void BaseParameter::beginGesture()
{
    // Without an owner there is no undo stack or host, so gestures do nothing.
    if (owner == nullptr)
        return;

    // A gesture still open is ended first, recording its undo item.
    if (gestureOpen.load (relaxed))
        endGesture (true);

    gestureOpen.store (true, relaxed);
    // The start is the plain value's position, unsmoothed and unmodulated, as endGesture compares
    // it.
    pendingUndoValue.store (getNormalisedValue (false, false), relaxed);
    pendingUndo.store (true, relaxed);

    // Host messages need a reachable host and a non-negative host index.
    if (auto* host = owner->getReachableHost(); host != nullptr && hostIndex >= 0)
        host->beginHostGesture (hostIndex);
}

void BaseParameter::notifyHost()
{
    // Sends only inside an open gesture.
    if (owner == nullptr || ! gestureOpen.load (relaxed))
        return;

    if (auto* host = owner->getReachableHost(); host != nullptr && hostIndex >= 0)
        host->sendHostParameterChange (hostIndex, normaliseUnchecked (getCurrentValue()));
}

void BaseParameter::endGesture (bool recordUndo)
{
    if (owner == nullptr)
        return;

    // The host end is sent only while a gesture is open, so a second endGesture sends nothing.
    if (gestureOpen.load (relaxed))
        if (auto* host = owner->getReachableHost(); host != nullptr && hostIndex >= 0)
            host->endHostGesture (hostIndex);

    gestureOpen.store (false, relaxed);

    // An item is added only when the value moved since beginGesture and the owner has an undo
    // stack; pendingUndo stays set otherwise.
    if (recordUndo && pendingUndo.load (relaxed))
    {
        const float start = pendingUndoValue.load (relaxed);
        if (start != getNormalisedValue (false, false))
        {
            if (auto* undo = owner->getUndoStack())
            {
                undo->add (std::make_unique<ParameterUndoItem> (*owner, index, start));
                pendingUndo.store (false, relaxed);
            }
        }
    }
}

//==============================================================================
void BaseParameter::addListener (ParameterListener* listener)
{
    // Null and duplicates are ignored.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void BaseParameter::removeListener (ParameterListener* listener)
{
    // Removes only the first match.
    listeners.removeFirstMatchingValue (listener);
}

void BaseParameter::parameterChanged (BaseParameter*)
{
    // Nothing to do for the sound: the audio thread started the glide when it first saw the
    // value. The notification is for the other listeners and the window.
}

void BaseParameter::handleAsyncUpdate()
{
    // Newest listener first, the parameter itself last.
    notifyNewestFirst (listeners, [this] (auto* listener) { listener->parameterChanged (this); });
}

} // namespace zarvo
