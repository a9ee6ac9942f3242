/*
 * Tests BaseParameter and the ParameterManager that owns it: the curve mappings between a value
 * and its 0-to-1 form, and how stored values are rounded, clamped or replaced by the default. It
 * also covers per-tick smoothing, reads from several threads, change notification, gestures with
 * their undo steps and host calls, lookup and identity text. A TestManager supplies the undo stack
 * and an optional recording host, and its advance stands in for one engine tick, so the sequence
 * set value, advance, read recurs throughout. Listeners run only when a test pumps messages, and
 * audio-thread changes only after deliverAudioThreadChanges, which lets each test choose exactly
 * when notifications arrive.
 */
#include "core/BaseParameter.h"
#include "core/ParameterManager.h"
#include "core/UndoStack.h"
#include "core/ModulationTarget.h"
#include "core/DenormalGuard.h"
#include "core/ParameterReadCache.h"
#include "dsp/MathConstants.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/RecordingParameterHost.h"

#include <map>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{

/** A parameter owner with a tick the test advances and an undo history. */
class TestManager : public ParameterManager
{
public:
    // Each parameter's index and byte 0 of its id come from the current count, so ids differ per
    // parameter. sortParameters runs after every addition, so a test can query the manager
    // straight after add.
    BaseParameter* add (ParameterCurve curve, float minimum, float maximum, float defaultValue, bool hostVisible = true)
    {
        ParameterUuid id {};
        id[0] = (uint8_t) getNumParameters();
        id[15] = 0x5a;
        auto p = std::make_unique<BaseParameter> (getNumParameters(), id, "P" + juce::String (getNumParameters()),
                                                  curve, minimum, maximum, defaultValue, percentText, "Group");
        auto* raw = p.get();
        addParameter (std::move (p), hostVisible);
        sortParameters();
        return raw;
    }

    /** One engine tick: every gliding parameter takes its step. */
    void advance()
    {
        advanceSmoothers();
    }
    // The stack is mutable so this const override can hand out a writable pointer.
    UndoStack* getUndoStack() const override { return &undo; }
    IParameterHost* getReachableHost() const override { return host; }

    mutable UndoStack undo;
    // While null, host traffic is dropped, as the hand-over test shows; gestures still record undo
    // steps.
    zarvo::test::RecordingParameterHost* host = nullptr;
};

struct RecordingListener : ParameterListener
{
    RecordingListener (std::vector<std::string>& log_, std::string name_) : log (log_), name (std::move (name_)) {}
    void parameterChanged (BaseParameter* p) override
    {
        // The name is logged before onCall runs, so a listener that removes listeners during the
        // round still appears in the log.
        log.push_back (name);
        if (onCall)
            onCall (p);
    }

    std::vector<std::string>& log;
    std::string name;
    std::function<void (BaseParameter*)> onCall;
};

} // namespace

//==============================================================================
struct CurveCase
{
    const char* what;
    ParameterCurve curve;
    float minimum, maximum;
    float x;             // normalised
    float expectedValue; // denormalise (x)
    float tolerance;
};

class ParameterCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P (ParameterCurves, DenormaliseAndBack)
{
    const auto& c = GetParam();
    // The default equals the minimum, and no text function is given since only the mapping is
    // tested.
    BaseParameter p (0, {}, c.what, c.curve, c.minimum, c.maximum, c.minimum, nullptr, "G");
    // Power needs an exponent; with 2, PowerHalf gives 1000 × 0.5² = 250.
    if (c.curve == ParameterCurve::Power)
        p.setExponent (2.0f);

    const float v = p.denormalise (c.x);
    EXPECT_NEAR (v, c.expectedValue, c.tolerance) << c.what;
    // Stepped curves lose the fraction: SwitchHalf maps 0.5 to 0, and normalising 0 gives 0, not
    // 0.5, so no round trip is checked for them.
    if (c.curve != ParameterCurve::Stepped)
    {
        EXPECT_NEAR (p.normalise (v), c.x, 1e-5f) << c.what;
    }
}

// Worked values: 2 + 0.5 × 14 = 9; -24 + 0.25 × 48 = -12; the switch's 0.5 rounds half to even, to
// 0; -100 + 0.75 × 200 = 50; the reversed range 0 to -30 still maps halfway to -15;
// GeometricMiddle is 1 × (100 / 1)^0.5 = 10. The last argument names each instance after its what
// field.
INSTANTIATE_TEST_SUITE_P (
    Table, ParameterCurves,
    ::testing::Values (
        CurveCase { "MaxVoicesBottom", ParameterCurve::Stepped, 2, 16, 0.0f, 2, 0 },
        CurveCase { "MaxVoicesTop", ParameterCurve::Stepped, 2, 16, 1.0f, 16, 0 },
        CurveCase { "MaxVoicesMiddle", ParameterCurve::Stepped, 2, 16, 0.5f, 9, 0 },
        CurveCase { "MasterTuneQuarter", ParameterCurve::Stepped, -24, 24, 0.25f, -12, 0 },
        CurveCase { "SwitchHalf", ParameterCurve::Stepped, 0, 1, 0.5f, 0, 0 },
        CurveCase { "LinearPan", ParameterCurve::Linear, -100, 100, 0.75f, 50, 1e-4f },
        CurveCase { "ReversedRange", ParameterCurve::Linear, 0, -30, 0.5f, -15, 1e-4f },
        CurveCase { "GeometricBottom", ParameterCurve::Geometric, 0.5f, 250, 0.0f, 0.5f, 1e-6f },
        CurveCase { "GeometricTop", ParameterCurve::Geometric, 0.5f, 250, 1.0f, 250, 1e-3f },
        CurveCase { "GeometricMiddle", ParameterCurve::Geometric, 1, 100, 0.5f, 10, 1e-4f },
        CurveCase { "ExponentialMiddle", ParameterCurve::Exponential, 0, 99, 0.5f, 9, 1e-4f },
        CurveCase { "PowerHalf", ParameterCurve::Power, 0, 1000, 0.5f, 250, 1e-3f }),
    [] (const auto& testCase) { return std::string (testCase.param.what); });

TEST (ParameterCurves, KnownNormalisedValues)
{
    BaseParameter maxVoices (0, {}, "Max Voices", ParameterCurve::Stepped, 2, 16, 4, integerText, "Master");
    // 9 is halfway through 2 to 16.
    EXPECT_FLOAT_EQ (maxVoices.normalise (9), 0.5f);

    BaseParameter attack (0, {}, "Comp Attack", ParameterCurve::Geometric, 0.5f, 250, 12, timeText, "C");
    // On a geometric curve, ln(12 / 0.5) / ln(250 / 0.5) = ln 24 / ln 500 ≈ 0.5114.
    EXPECT_NEAR (attack.normalise (12), 0.5114f, 1e-4f);

    BaseParameter preDelay (0, {}, "Reverb PreDelay", ParameterCurve::Power, 0, 1000, 0, timeText, "R");
    preDelay.setExponent (2.0f);
    // With exponent 2, sqrt(250 / 1000) = 0.5.
    EXPECT_NEAR (preDelay.normalise (250), 0.5f, 1e-6f);

    // A curve value outside the enumeration yields 0 from both mappings.
    BaseParameter unknown (0, {}, "Odd", (ParameterCurve) 9, 0, 10, 5, nullptr, "G");
    EXPECT_EQ (unknown.normalise (7), 0.0f);
    EXPECT_EQ (unknown.denormalise (0.7f), 0.0f);
}

TEST (ParameterCurves, NonFiniteInputsNeverReachACurve)
{
    BaseParameter stepped (0, {}, "S", ParameterCurve::Stepped, -24, 24, -12, integerText, "G");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // -12 is the default; NaN and infinity both denormalise to it, and normalising NaN gives the
    // default's position, (-12 + 24) / 48 = 0.25.
    EXPECT_EQ (stepped.denormalise (nan), -12.0f);
    EXPECT_EQ (stepped.denormalise (inf), -12.0f);
    EXPECT_FLOAT_EQ (stepped.normalise (nan), 0.25f);
    // A wild but finite input stays a finite whole number.
    EXPECT_TRUE (std::isfinite (stepped.denormalise (1.0e30f)));
}

//==============================================================================
TEST (ParameterValue, SteppedValuesRoundHalvesToEven)
{
    BaseParameter p (0, {}, "S", ParameterCurve::Stepped, -10, 10, 0, integerText, "G");
    // Halves go to the even neighbour for both signs; other fractions round to the nearest whole
    // number.
    const std::pair<float, float> cases[] = { { 2.5f, 2 }, { 3.5f, 4 }, { -2.5f, -2 }, { 0.49f, 0 }, { 7.51f, 8 }, { 2.4f, 2 } };
    for (auto [in, out] : cases)
    {
        p.setValue (in);
        EXPECT_EQ (p.getCurrentValue(), out) << in;
    }
    p.setValue (25.0f); // not clamped when set
    EXPECT_EQ (p.getCurrentValue(), 25.0f);
    EXPECT_EQ (p.getValue (false, false), 10.0f); // only when read
}

TEST (ParameterValue, LoadedValuesAreHeldInsideTheRange)
{
    BaseParameter p (0, {}, "P", ParameterCurve::Linear, -50, 100, 25, percentText, "G");
    // setValueWithoutGlide clamps on store, unlike setValue: a billion and 3e38 become 100, minus
    // a billion becomes -50, and in-range values stay as given.
    const std::pair<float, float> cases[] = { { 1.0e9f, 100 }, { -1.0e9f, -50 }, { 100.0f, 100 }, { -50.0f, -50 },
                                              { 3.0e38f, 100 }, { 12.5f, 12.5f } };
    for (auto [in, out] : cases)
    {
        p.setValueWithoutGlide (in);
        EXPECT_EQ (p.getCurrentValue(), out) << in;
    }
    p.setValueWithoutGlide (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getCurrentValue(), 25.0f); // missing: the default

    BaseParameter stepped (0, {}, "S", ParameterCurve::Stepped, 2, 16, 4, integerText, "G");
    // Stepped parameters clamp on load too: 40 becomes 16.
    stepped.setValueWithoutGlide (40.0f);
    EXPECT_EQ (stepped.getCurrentValue(), 16.0f);
}

TEST (ParameterValue, ZeroAndNegativeZeroAreDifferentValues)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, -1, 1, 0);
    // Bits are compared because -0.0f == 0.0f is true, so only the bit pattern shows which zero
    // was stored.
    const auto bits = [] (float v) { uint32_t b; std::memcpy (&b, &v, 4); return b; };

    p->setValueWithoutGlide (-0.0f);
    EXPECT_EQ (bits (p->getCurrentValue()), bits (-0.0f));
    p->setValueWithoutGlide (0.0f);
    EXPECT_EQ (bits (p->getCurrentValue()), bits (0.0f));

    // Stepped values round first, then compare: -0.3 rounds to -0.
    auto* stepped = m.add (ParameterCurve::Stepped, -2, 2, 0);
    stepped->setValue (-0.3f);
    EXPECT_EQ (bits (stepped->getCurrentValue()), bits (-0.0f));
}

TEST (ParameterValue, NonFiniteValueIsTreatedAsMissing)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 25);
    // NaN through setValue and minus infinity through setValueFromAudioThread both replace 60 with
    // the default 25; after a tick the smoothed read is 25 / 100 = 0.25.
    p->setValue (60);
    p->setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p->getCurrentValue(), 25.0f);
    p->setValue (60);
    p->setValueFromAudioThread (-std::numeric_limits<float>::infinity());
    EXPECT_EQ (p->getCurrentValue(), 25.0f);
    m.advance();
    EXPECT_FLOAT_EQ (p->getNormalisedValue (true, true), 0.25f);
}

TEST (ParameterValue, ReadsNeverLeaveTheUnitRange)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 50);
    // Both modulation entries read these atomics, so changing them moves every entry's input at
    // once.
    std::atomic<float> source { 1.0f }, control { 1.0f };
    ModulationTarget target;
    target.count = 2;
    // The third field is each entry's amount; with source and control at 1, the sum over the count
    // entries is 0.9 + 0.3 = 1.2.
    target.entries[0] = { &source, &control, 0.9f, 1, 0, 0 };
    target.entries[1] = { &source, &control, 0.3f, 1, 0, 1 };
    target.entries[2] = { &source, &control, -5.0f, 1, 0, 2 }; // beyond count: not summed
    p->setModulation (&target);

    // 0.5 + 1.2 = 1.7 is clamped to 1, while the unmodulated read stays the plain 0.5.
    EXPECT_EQ (p->getNormalisedValue (false, true), 1.0f);
    EXPECT_FLOAT_EQ (p->getNormalisedValue (false, false), 0.5f);
    // A control of -1 gives 0.5 - 1.2 = -0.7, clamped to 0; a NaN source afterwards also reads 0.
    control = -1.0f;
    EXPECT_EQ (p->getNormalisedValue (true, true), 0.0f);
    source = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (p->getNormalisedValue (false, true), 0.0f);
    control = 0.5f;
    source = 0.2f;
    // 0.5 + 0.2 × 0.5 × 1.2 = 0.62, which on the 0 to 100 range denormalises to 62.
    EXPECT_FLOAT_EQ (p->getNormalisedValue (false, true), 0.5f + 0.2f * 0.5f * 1.2f);
    EXPECT_FLOAT_EQ (p->getValue (false, true), 62.0f);
}

//==============================================================================
TEST (ParameterSmoothing, CoefficientFromTimeRateAndStep)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    p->updateSmoothing (48000.0f, 32);
    // 50 ms of 32-sample steps at 48 kHz: 75 steps.
    const float expected = std::exp (-2.0f * kPiF / 75.0f);
    EXPECT_NEAR (p->getSmoother().coefficient, expected, 1e-6f);
    EXPECT_NEAR (p->getSmoother().oneMinusCoefficient, 1.0f - expected, 1e-6f);

    // 7 ms at 44.1 kHz in 32-sample steps is 7 / 32 × 0.001 × 44100 ≈ 9.65 steps, which sets the
    // new coefficient.
    p->setSmoothingMs (7.0f);
    p->updateSmoothing (44100.0f, 32);
    EXPECT_NEAR (p->getSmoother().coefficient, std::exp (-2.0f * kPiF / (7.0f / 32.0f * 0.001f * 44100.0f)), 1e-6f);
}

TEST (ParameterSmoothing, OneStepPerTickWhateverTheReads)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    p->updateSmoothing (48000.0f, 32);
    const float c = p->getSmoother().coefficient;

    // Before any change the smoother holds 0, and a tick leaves it there.
    m.advance();
    EXPECT_EQ (p->getNormalisedValue (true, false), 0.0f);

    p->setValue (100);
    m.advance();
    const float first = p->getNormalisedValue (true, false);
    // One step from 0 toward 1 is 0 × c + 1 × (1 − c).
    EXPECT_NEAR (first, 1.0f - c, 1e-6f);
    // More reads in the same tick, in any mode, take no further step.
    EXPECT_EQ (p->getNormalisedValue (false, false), 1.0f);
    EXPECT_EQ (p->getNormalisedValue (true, true), first);

    m.advance();
    // The next tick continues the same recurrence: first × c + 1 × (1 − c).
    EXPECT_NEAR (p->getNormalisedValue (true, false), first * c + (1.0f - c), 1e-6f);
}

TEST (ParameterSmoothing, EveryTickStepsGlidingParametersThatNothingReads)
{
    // A value read only at a note's start (a key scaling) must have arrived by the next note,
    // not moved one step per note.
    TestManager m;
    auto* read = m.add (ParameterCurve::Linear, 0, 100, 0);
    auto* unread = m.add (ParameterCurve::Linear, 0, 100, 0);
    m.sortParameters();
    m.updateSmoothing (48000.0f, 32);
    const float c = unread->getSmoother().coefficient;

    read->setValue (100);
    unread->setValue (100);
    for (int t = 0; t < 10; ++t)
    {
        m.advance();
        read->getNormalisedValue (true, false);
    }
    // Each tick shrinks the remaining distance by a factor c, so after ten ticks from 0 toward 1
    // both parameters read 1 − c^10, whether read each tick or not.
    const float tenSteps = 1.0f - std::pow (c, 10.0f);
    EXPECT_NEAR (unread->getNormalisedValue (true, false), tenSteps, 1e-5f);
    // A parameter also read in every tick glides exactly as before.
    EXPECT_NEAR (read->getNormalisedValue (true, false), tenSteps, 1e-5f);

    // Long enough in silence, it has arrived.
    for (int t = 0; t < 2000; ++t)
    {
        m.advance();
    }
    EXPECT_FLOAT_EQ (unread->getNormalisedValue (true, false), 1.0f);
}

TEST (ParameterSmoothing, SettlesAndStopsUntilTheNextChange)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    p->updateSmoothing (48000.0f, 32);
    p->setValue (50);
    // The loop stops as soon as the smoother reports inactive, bounded at 2000 ticks; a settled
    // smoother reads exactly its target, 0.5.
    for (int i = 0; i < 2000 && p->getSmoother().active; ++i)
    {
        m.advance();
        p->getNormalisedValue (true, false);
    }
    EXPECT_FALSE (p->getSmoother().active);
    EXPECT_EQ (p->getNormalisedValue (true, false), 0.5f);

    // A settled smoother glides again from where it stood at the first tick that sees the
    // new value, with no message thread: the change notification is never delivered here.
    const float c = p->getSmoother().coefficient;
    p->setValue (80);
    m.advance();
    EXPECT_NEAR (p->getNormalisedValue (true, false), 0.5f * c + 0.8f * (1.0f - c), 1e-6f);
    EXPECT_TRUE (p->getSmoother().active);
}

TEST (ParameterSmoothing, GlidesTheSameWhenTheNotificationsArriveOrNot)
{
    // Two parameters take the same values at the same ticks; only one of them has its change
    // notifications delivered, at a different moment each time. Their glides are identical,
    // start in the tick after each change, and a change during a glide retargets it.
    TestManager m;
    auto* told = m.add (ParameterCurve::Linear, 0, 100, 20);
    auto* untold = m.add (ParameterCurve::Linear, 0, 100, 20);
    m.sortParameters();
    m.updateSmoothing (48000.0f, 32);
    // 400 quiet ticks let both smoothers settle at 20 before the changes begin.
    for (int t = 0; t < 400; ++t)
    {
        m.advance();
    }
    const float c = told->getSmoother().coefficient;

    // Changes fall at ticks 3, 20 and 200; the one at 20 lands mid-glide toward 90, which
    // exercises retargeting.
    const std::map<int, float> changes { { 3, 90.0f }, { 20, 40.0f }, { 200, 60.0f } };
    float expected = 0.2f;
    for (int t = 0; t < 260; ++t)
    {
        if (const auto it = changes.find (t); it != changes.end())
        {
            told->setValue (it->second);
            untold->setValue (it->second);
        }
        // Messages are pumped on ticks 5, 12, 19 and so on, so deliveries fall at varying
        // distances after each change.
        if (t % 7 == 5)
            zarvo::test::dispatchPendingMessages();
        m.advance();
        const float target = told->normalise (told->getCurrentValue());
        // The model snaps to the target once within 1e-5 and otherwise takes one exponential step;
        // both parameters must match it to 1e-6 and each other exactly.
        expected = std::abs (target - expected) < 1e-5f ? target : expected * c + target * (1.0f - c);
        const float a = told->getNormalisedValue (true, false);
        ASSERT_EQ (a, untold->getNormalisedValue (true, false)) << "tick " << t;
        ASSERT_NEAR (a, expected, 1e-6f) << "tick " << t;
    }
}

TEST (ParameterSmoothing, ReadBeforePrepareIsTheSetValue)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 40);
    // Without updateSmoothing there is no glide: after one tick the read is the set value, 40 /
    // 100, then 70 / 100.
    m.advance();
    EXPECT_FLOAT_EQ (p->getNormalisedValue (true, false), 0.4f);
    p->setValue (70);
    m.advance();
    EXPECT_FLOAT_EQ (p->getNormalisedValue (true, false), 0.7f);
    EXPECT_FLOAT_EQ (p->getValue (true, false), 70.0f);
}

TEST (ParameterSmoothing, ResetToDefaultDoesNotGlide)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 20);
    p->updateSmoothing (48000.0f, 32);
    p->setValue (90);
    m.advance();
    p->getNormalisedValue (true, false);
    // resetToDefault mid-glide jumps: the next tick reads the default 0.2 exactly rather than a
    // step from where the glide stood.
    p->resetToDefault();
    m.advance();
    EXPECT_FLOAT_EQ (p->getNormalisedValue (true, false), 0.2f);
}

TEST (ParameterSmoothing, SteppedAndZeroTimeParametersAreNotSmoothed)
{
    TestManager m;
    auto* stepped = m.add (ParameterCurve::Stepped, 0, 10, 0);
    auto* zero = m.add (ParameterCurve::Linear, 0, 100, 0);
    zero->setSmoothingMs (0.0f);
    m.updateSmoothing (48000.0f, 32);
    // After one tick the stepped parameter reads 5 / 10 = 0.5 and the zero-time one reads its
    // target 1 exactly.
    stepped->setValue (5);
    zero->setValue (100);
    m.advance();
    EXPECT_FLOAT_EQ (stepped->getNormalisedValue (true, false), 0.5f);
    EXPECT_EQ (zero->getNormalisedValue (true, false), 1.0f);
}

TEST (ParameterSmoothing, ASubnormalValueIsStoredAsZeroAndReadsTheSameInEitherFloatingPointMode)
{
    // The audio thread reads in flush-to-zero mode, other threads do not: a tiny value must
    // not read as zero in one and as itself in the other. The largest subnormal is still one
    // once normalised (divided by the range of 100), so a stored subnormal would read apart.
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 50);
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The largest subnormal is the float just below the smallest normal.
    const float largest = std::nextafter (std::numeric_limits<float>::min(), 0.0f);
    for (const float v : { tiny, -tiny, largest, -largest })
    {
        SCOPED_TRACE (v);
        p->setValue (v);
        const float stored = p->getCurrentValue();
        // Each input is stored as a zero carrying the input's sign.
        EXPECT_EQ (stored, 0.0f);
        EXPECT_EQ (std::signbit (stored), std::signbit (v));
        m.advance();
        const float outside = p->getNormalisedValue (false, false), outsideSmoothed = p->getNormalisedValue (true, false);
        float inside = 0.0f, insideSmoothed = 0.0f;
        {
            const DenormalGuard guard;
            inside = p->getNormalisedValue (false, false);
            insideSmoothed = p->getNormalisedValue (true, false);
        }
        // memcmp compares bits, so a +0 in one mode against a -0 in the other would fail here
        // where == would pass.
        EXPECT_EQ (std::memcmp (&outside, &inside, sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (&outsideSmoothed, &insideSmoothed, sizeof (float)), 0);
    }
}

TEST (ParameterThreads, AnotherThreadsReadsLeaveTheGlideToTheAudioThread)
{
    // The window, a gesture or undo read a parameter that glides while the audio thread ticks
    // and keeps its reads: a kept read always equals a fresh one, so no read of another thread
    // has taken the audio thread's step.
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    m.updateSmoothing (48000.0f, 32);
    // The cache keeps each tick's first read, which the loop below compares against a fresh read.
    ParameterReadCache reads (m);
    uint64_t groupsRead = 0; // the groups the reads noted: unused here

    std::atomic<bool> done { false };
    std::atomic<float> sink { 0.0f };
    // Reads the unsmoothed and smoothed forms without pause; if such a read advanced the smoother,
    // the audio loop's kept and fresh reads would differ.
    std::thread messageThread ([&]
    {
        float sum = 0.0f;
        while (! done.load (std::memory_order_relaxed))
            sum += p->getNormalisedValue (false, false) + p->getNormalisedValue (true, true);
        // Storing the sum gives the loop's reads an observable result.
        sink.store (sum);
    });

    int stale = 0;
    for (int t = 0; t < 300000; ++t)
    {
        // Every 48 ticks the target swaps between 100 and 0, well before a 75-step glide can
        // settle.
        if (t % 48 == 0)
            p->setValueFromAudioThread ((t / 48) % 2 == 0 ? 100.0f : 0.0f); // always gliding
        m.advance();
        reads.normalised (0, true, groupsRead); // the tick's first read, kept
        // A mismatch counts a tick in which something moved the smoother between the kept read and
        // the fresh one.
        if (reads.normalised (0, true, groupsRead) != p->getNormalisedValue (true, true))
            ++stale;
    }
    done.store (true);
    messageThread.join();
    EXPECT_EQ (stale, 0);
}

TEST (ParameterThreads, AValueStoredOnAnotherThreadStartsItsGlideWhileOthersGlide)
{
    // Another thread stores a value while the audio thread ticks with a glide of its own under
    // way: each stored value must start its glide and arrive, however the store falls against
    // the audio thread's tick.
    TestManager m;
    // Long glides the audio thread set once: every tick steps them all, and nothing else
    // moves the count but the other thread's stores.
    std::vector<BaseParameter*> own;
    // The 600000 ms glides stay active for the whole test, so every tick has other smoothers to
    // step besides the one under test.
    for (int i = 0; i < 64; ++i)
    {
        own.push_back (m.add (ParameterCurve::Linear, 0, 100, 0));
        own.back()->setSmoothingMs (600000.0f);
    }
    auto* stored = m.add (ParameterCurve::Linear, 0, 100, 0);
    m.updateSmoothing (48000.0f, 32);
    for (auto* p : own)
        p->setValueFromAudioThread (100.0f);

    constexpr int rounds = 1000;
    std::atomic<float> target { 0.0f };
    std::atomic<int> roundArrived { 0 }, roundStored { 0 };
    std::atomic<bool> done { false };
    int roundsLost = 0;
    std::thread writer ([&]
    {
        for (int r = 1; r <= rounds; ++r)
        {
            // Even rounds use 20 to 50 and odd rounds 60 to 96, so each round's target differs
            // from the last and the parameter must glide to it.
            const float value = (float) (r % 2 == 0 ? 20 + r % 31 : 60 + r % 37);
            // The target and round are published before the value is stored, and the writer waits
            // for arrival before the next round, so during a wait both atomics hold this round's
            // values.
            target.store (value);
            roundStored.store (r);
            stored->setValueFromAudioThread (value);
            // A round not arrived within five seconds counts as lost and ends the writer, which
            // also ends the audio loop through done.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (roundArrived.load() != r && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (roundArrived.load() != r)
            {
                ++roundsLost;
                break;
            }
        }
        done.store (true);
    });

    while (! done.load())
    {
        m.advance();
        const int r = roundStored.load();
        // A round is marked arrived only when both the smoothed read and the stored value equal
        // its target.
        if (stored->getNormalisedValue (true, false) == stored->normalise (target.load()) && stored->getCurrentValue() == target.load())
            roundArrived.store (r);
    }
    writer.join();
    EXPECT_EQ (roundsLost, 0);
}

//==============================================================================
TEST (ParameterNotification, ChangesCoalesceIntoOneNewestFirstRound)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    // Pumps any pending messages first, so the log starts empty.
    zarvo::test::dispatchPendingMessages();

    std::vector<std::string> log;
    RecordingListener a (log, "a"), b (log, "b"), c (log, "c");
    p->addListener (&a);
    p->addListener (&b);
    p->addListener (&b); // already there
    p->addListener (nullptr);
    // The duplicate b and the null are ignored, leaving a, b and c.
    p->addListener (&c);

    p->setValue (10);
    p->setValue (20);
    p->setValue (30);
    // Three changes before one pump arrive as one round, newest listener first.
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "c", "b", "a" }));

    log.clear();
    p->setValue (30); // unchanged: nothing posted
    zarvo::test::dispatchPendingMessages();
    EXPECT_TRUE (log.empty());
}

TEST (ParameterNotification, ListenersRemovingThemselvesOrOthersDuringTheRound)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    zarvo::test::dispatchPendingMessages();

    std::vector<std::string> log;
    RecordingListener a (log, "a"), b (log, "b"), c (log, "c"), d (log, "d");
    for (auto* l : { &a, &b, &c, &d })
        p->addListener (l);

    // The round runs d, c, b, a: d removes itself, c removes itself and b, so b is skipped while a
    // still runs.
    d.onCall = [&] (BaseParameter* q) { q->removeListener (&d); };                           // itself
    c.onCall = [&] (BaseParameter* q) { q->removeListener (&c); q->removeListener (&b); }; // itself and the next
    p->setValue (1);
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "d", "c", "a" }));
    EXPECT_EQ (p->getListeners().size(), 2); // a and the parameter itself

    log.clear();
    p->setValue (2);
    zarvo::test::dispatchPendingMessages();
    // Only a remains for the next round.
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));
}

TEST (ParameterNotification, AudioThreadChangesArriveThroughThePoller)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    zarvo::test::dispatchPendingMessages();
    std::vector<std::string> log;
    RecordingListener a (log, "a");
    p->addListener (&a);

    // Audio-thread sets post no message; the change arrives only once deliverAudioThreadChanges
    // forwards it, as one call for both sets, with the later value 50 stored.
    p->setValueFromAudioThread (40);
    p->setValueFromAudioThread (50);
    zarvo::test::dispatchPendingMessages();
    EXPECT_TRUE (log.empty()); // nothing was posted from the audio thread
    m.deliverAudioThreadChanges();
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));
    EXPECT_EQ (p->getCurrentValue(), 50.0f);
}

TEST (ParameterNotification, SettingAndReadingAllocateNothing)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    std::atomic<float> source { 0.5f }, control { 1.0f };
    ModulationTarget target;
    target.count = 1;
    target.entries[0] = { &source, &control, 0.25f, 1, 0, 0 };
    p->setModulation (&target);
    m.updateSmoothing (48000.0f, 32);

    // Counts allocations from here to the check; setting from the audio thread, advancing and
    // modulated reads must make none over 100 ticks.
    zarvo::test::AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        p->setValueFromAudioThread ((float) i);
        m.advance();
        sum += p->getNormalisedValue (true, true) + p->getValue (false, true);
    }
    EXPECT_EQ (counter.count(), 0u);
    // The sum keeps the reads' results in use.
    EXPECT_GT (sum, 0.0f);
}

//==============================================================================
TEST (ParameterGesture, RecordsOneStepOnlyWhenTheValueChanged)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 10);

    p->beginGesture();
    EXPECT_TRUE (p->isGestureOpen());
    // The value returns to its start, 10, so ending the gesture records no step.
    p->setValue (30);
    p->setValue (10);
    p->endGesture (true);
    EXPECT_FALSE (p->isGestureOpen());
    EXPECT_EQ (m.undo.getNumUndoSteps(), 0u);
    EXPECT_TRUE (p->hasPendingUndo()); // kept until the next gesture replaces it

    p->beginGesture();
    // 10 to 60 differs, so one step is recorded and the pending undo is used up; undo and redo
    // then move between 10 and 60.
    p->setValue (60);
    p->endGesture (true);
    ASSERT_EQ (m.undo.getNumUndoSteps(), 1u);
    EXPECT_FALSE (p->hasPendingUndo());

    m.undo.undo();
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 10.0f);
    m.undo.redo();
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 60.0f);
}

TEST (ParameterGesture, SecondBeginEndsTheFirstWithItsStep)
{
    TestManager m;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    p->beginGesture();
    p->setValue (40);
    // Beginning again while a gesture is open ends it and records its step, 0 to 40.
    p->beginGesture();
    EXPECT_EQ (m.undo.getNumUndoSteps(), 1u);
    p->setValue (80);
    p->endGesture (false); // a controller's gesture: no step
    EXPECT_EQ (m.undo.getNumUndoSteps(), 1u);
}

TEST (ParameterGesture, TheHostHearsBeginValueAndEndByHostIndex)
{
    TestManager m;
    zarvo::test::RecordingParameterHost host;
    m.host = &host;
    m.add (ParameterCurve::Linear, 0, 100, 0);
    // Three parameters with the second hidden, so p gets host index 1 and hidden gets none.
    auto* hidden = m.add (ParameterCurve::Linear, 0, 100, 0, false);
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);

    p->beginGesture();
    p->setValue (50);
    p->notifyHost();
    p->endGesture (true);
    p->notifyHost(); // outside a gesture: not sent

    hidden->beginGesture();
    hidden->setValue (10);
    hidden->notifyHost();
    hidden->endGesture (true);

    using Call = zarvo::test::RecordingParameterHost::Call;
    // Only p's gesture reaches the host, as begin, value 50 / 100 = 0.5 and end at index 1; the
    // hidden parameter still records an undo step, making two.
    EXPECT_EQ (host.calls, (std::vector<Call> { { 'b', 1, 0.0f }, { 'v', 1, 0.5f }, { 'e', 1, 0.0f } }));
    EXPECT_EQ (m.undo.getNumUndoSteps(), 2u);
}

TEST (ParameterGesture, HandedOverGesturesReachTheHostOnDelivery)
{
    TestManager m;
    zarvo::test::RecordingParameterHost host;
    auto* p = m.add (ParameterCurve::Linear, 0, 100, 0);
    m.sortParameters();

    // A hand-over with no host is dropped at delivery rather than kept for a later one.
    m.handOverHostGesture (0, 0.5f);
    m.deliverAudioThreadChanges(); // no host yet: dropped
    m.host = &host;
    m.handOverHostGesture (0, 0.75f);
    m.handOverHostGesture (7, 0.75f); // not a host index
    EXPECT_TRUE (host.calls.empty());
    // Delivery sends one begin, value, end sequence for index 0, with no undo step and no gesture
    // left open on the parameter.
    m.deliverAudioThreadChanges();

    using Call = zarvo::test::RecordingParameterHost::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { 'b', 0, 0.0f }, { 'v', 0, 0.75f }, { 'e', 0, 0.0f } }));
    EXPECT_EQ (m.undo.getNumUndoSteps(), 0u);
    EXPECT_FALSE (p->isGestureOpen());

    // Each refreshHostDisplay call is counted by the recording host.
    m.refreshHostDisplay();
    EXPECT_EQ (host.displayRefreshes, 1);
}

TEST (ParameterGesture, NothingWithoutAnOwner)
{
    BaseParameter p (0, {}, "Loose", ParameterCurve::Linear, 0, 1, 0, nullptr, "G");
    // A parameter with no manager opens no gesture, and the following endGesture meets none open.
    p.beginGesture();
    EXPECT_FALSE (p.isGestureOpen());
    p.endGesture (true);
}

//==============================================================================
TEST (ParameterManagerLookup, ByIndexHostIndexAndIdentity)
{
    TestManager m;
    auto* c = m.add (ParameterCurve::Linear, 0, 1, 0);
    auto* hidden = m.add (ParameterCurve::Linear, 0, 1, 0, false);
    auto* b = m.add (ParameterCurve::Linear, 0, 1, 0);
    m.sortParameters();

    // Three parameters, two visible: host indexes skip the hidden one, while plain indexes keep
    // insertion order, with hidden at 1.
    EXPECT_EQ (m.getNumParameters(), 3);
    EXPECT_EQ (m.getNumHostParameters(), 2);
    EXPECT_EQ (m.getHostParameter (0), c);
    EXPECT_EQ (m.getHostParameter (1), b);
    EXPECT_EQ (hidden->getHostIndex(), -1);
    EXPECT_EQ (b->getHostIndex(), 1);
    EXPECT_EQ (m.getParameter (1), hidden);

    // Lookup by id finds hidden parameters too; the default-constructed id matches none of the
    // three.
    EXPECT_EQ (m.findParameterById (b->getUuid()), b);
    EXPECT_EQ (m.findParameterById (hidden->getUuid()), hidden);
    EXPECT_EQ (m.findParameterById (ParameterUuid {}), nullptr);
}

TEST (ParameterIdentity, TextForms)
{
    // The hyphenated form parses into bytes in order, and the text written back has no hyphens.
    const auto id = parseUuid ("c31a25da-1916-11e7-93ae-92361f002671");
    EXPECT_EQ (id[0], 0xc3);
    EXPECT_EQ (id[15], 0x71);
    EXPECT_EQ (uuidToText (id), "c31a25da191611e793ae92361f002671");
    EXPECT_EQ (parseUuid ("c31a25da191611e793ae92361f002671"), id);
    // Text that is not hex, text one digit short, and null all give the default id.
    EXPECT_EQ (parseUuid ("not-an-identity"), ParameterUuid {});
    EXPECT_EQ (parseUuid ("c31a25da191611e793ae92361f00267"), ParameterUuid {}); // too short
    EXPECT_EQ (parseUuid (nullptr), ParameterUuid {});
}
