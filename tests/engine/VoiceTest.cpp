#include "core/BlockIds.h"
#include "core/ModulationTarget.h"
#include "core/ParameterIds.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "dsp/SubBlockSize.h"
#include "engine/CVoice.h"
#include "engine/ModMatrix.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"
#include "engine/filters/FilterType.h"

#include "engine/MatrixEngine.h"
#include "support/NormalisedValue.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
/** A voice on the synthesizer's parameters, with the engine's default tables, driven the way
    the voice manager drives it. The engine is not prepared unless a test does it, so
    smoothed reads give the value itself. */
class VoiceTest : public test::MatrixEngineFixture
{
protected:
    void SetUp() override
    {
        test::MatrixEngineFixture::SetUp();
        test::dispatchPendingMessages();
        matrix = std::make_unique<ModMatrix> (*engine);
        voice = std::make_unique<CVoice> (*engine, *matrix);
        other = std::make_unique<CVoice> (*engine, *matrix);

        for (int k = 0; k < 3; ++k)
        {
            wavetables[(size_t) k] = std::make_unique<SharedHarmonicTable> (128, 16);
            const auto& block = engine->getDataBlock (Block::osc1Wavetable + k)->getData();
            wavetables[(size_t) k]->loadFromBytes (block.getData(), block.getSize());
            subTables[(size_t) k] = std::make_unique<SharedHarmonicTable> (128, 16);
            subTables[(size_t) k]->load (makeSubOscShapeFlat ((int) SubOscShape::square).data());
        }
    }

    void TearDown() override
    {
        voice.reset();
        other.reset();
        matrix.reset();
        test::MatrixEngineFixture::TearDown();
    }

    void setNormalised (int index, float x)
    {
        test::setNormalised (*engine, index, x);
        engine->advanceTick();
    }

    void setValue (int index, float v)
    {
        engine->getParameter (index)->setValue (v);
        engine->advanceTick();
    }

    void prepare (float rate)
    {
        engine->setSampleRate (rate);
        voice->setFilterSampleRate (rate);
        other->setFilterSampleRate (rate);
    }

    /** Matrix, update and tables of one sub-block, as the voice manager takes them before it
        renders. */
    void prepareBlock (CVoice& v, int n = kSubBlockSize)
    {
        matrix->update();
        v.updateBlock (n);
        v.setTables ({ &wavetables[0]->getActive(), &wavetables[1]->getActive(), &wavetables[2]->getActive() },
                     { &subTables[0]->getActive(), &subTables[1]->getActive(), &subTables[2]->getActive() },
                     nullptr, {});
    }

    /** One sub-block as the voice manager runs it: prepared, then added onto silence. */
    void runBlock (CVoice& v, float* left, float* right, int n = kSubBlockSize)
    {
        prepareBlock (v, n);
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        v.renderAdding (left, right, n);
    }

    /** numSamples of the voice's output (left channel), rendered in sub-blocks. */
    std::vector<float> renderLeft (CVoice& v, int numSamples)
    {
        std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
        for (int i = 0; i < numSamples; i += kSubBlockSize)
            runBlock (v, left.data() + i, right.data() + i, std::min (kSubBlockSize, numSamples - i));
        return left;
    }

    void updateOnly (CVoice& v, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            matrix->update();
            v.updateBlock (kSubBlockSize);
        }
    }

    std::unique_ptr<ModMatrix> matrix;
    std::unique_ptr<CVoice> voice, other;
    std::array<std::unique_ptr<SharedHarmonicTable>, 3> wavetables, subTables;
};

/** The magnitude of one frequency in a signal (a single DFT bin). */
double magnitudeAt (const std::vector<float>& signal, double hertz, double rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double w = 2.0 * kPi * hertz * (double) i / rate;
        re += signal[i] * std::cos (w);
        im += signal[i] * std::sin (w);
    }
    return std::sqrt (re * re + im * im) / (double) signal.size();
}
} // namespace

//==============================================================================
// Pitch

TEST_F (VoiceTest, KeyA4SoundsAnOctaveDownAtTheDefaultMasterTune)
{
    // "Master Tune" defaults to -12 semitones: key 69 plays 220 Hz.
    voice->start (69, 1.0f, false, 0.5f);
    const auto left = renderLeft (*voice, 44100);
    EXPECT_FLOAT_EQ (voice->getNote(), 57.0f);
    EXPECT_NEAR (voice->getOscillator (0).unisonStep[0] * 44100.0f, 220.0f, 0.01f);

    // The sound itself: its strongest component near the fundamental is at 220 Hz, and there
    // is nothing at 110 Hz.
    const std::vector<float> lastHalf (left.begin() + 22050, left.end());
    const double at220 = magnitudeAt (lastHalf, 220.0, 44100.0);
    for (double f : { 214.0, 218.0, 222.0, 226.0, 110.0 })
        EXPECT_LT (magnitudeAt (lastHalf, f, 44100.0), 0.2 * at220) << f;
    EXPECT_GT (at220, 0.01);
}

TEST_F (VoiceTest, OscillatorPitchAddsTranspositionAndVibrato)
{
    // Key 60 at "Master Tune" -12 is note 48. The vibrato reaches +-2 semitones at full depth,
    // scaled by depth^2 and, with "Vibrato VelScale" up, by the velocity squared.
    struct Case { float depth, velScale, velocity, octave, semitone, expectedPitch, expectedBase; };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f,  0.0f,  0.0f, 48.0f, 48.0f },
        { 1.0f, 0.0f, 0.5f,  0.0f,  0.0f, 50.0f, 48.0f },
        { 0.5f, 0.0f, 1.0f,  0.0f,  0.0f, 48.5f, 48.0f },
        { 1.0f, 1.0f, 0.5f,  0.0f,  0.0f, 48.5f, 48.0f },     // 1 - (1 - 0.25) x 1 = 0.25
        { 0.0f, 0.0f, 1.0f,  1.0f, -3.0f, 57.0f, 57.0f },
        { 0.0f, 0.0f, 1.0f, -3.0f,  0.0f, 12.0f, 12.0f },
        { 1.0f, 0.0f, 1.0f,  3.0f, 12.0f, 98.0f, 96.0f },      // vibrato in the pitch, not the base
    };
    setNormalised (Param::vibratoFadeIn, 0.0f);      // fully in after the first sub-block
    for (const auto& c : cases)
    {
        setNormalised (Param::osc1Vibrato, c.depth);
        setNormalised (Param::vibratoVelScale, c.velScale);
        setValue (Param::osc1Octave, c.octave);
        setValue (Param::osc1Semitone, c.semitone);
        voice->start (60, c.velocity, false, 0.5f);
        voice->vibrato = 1.0f;
        updateOnly (*voice, 1);
        EXPECT_FLOAT_EQ (voice->getOscillator (0).pitch, c.expectedPitch) << c.depth << " " << c.velScale << " " << c.octave;
        EXPECT_FLOAT_EQ (voice->getOscillator (0).basePitch, c.expectedBase);
    }
}

TEST_F (VoiceTest, BeforeAnySampleRateTheVoiceRunsAt44100)
{
    ASSERT_EQ (engine->getSampleRate(), 0.0f);
    voice->start (60, 0.8f, false, 0.5f);
    EXPECT_EQ (voice->getSampleRate(), 44100.0f);
    const auto left = renderLeft (*voice, 4096);
    float peak = 0.0f;
    for (float x : left)
    {
        ASSERT_TRUE (std::isfinite (x));
        peak = std::max (peak, std::abs (x));
    }
    EXPECT_GT (peak, 0.01f);
}

// A voice sets up what depends on the rate only when a start finds the rate changed: after
// each change its next note must sound as a voice built at the new rate sounds, sample for
// sample, with the same modulator steps.
TEST_F (VoiceTest, ANoteAfterARateChangeSoundsAsAVoiceBuiltAtTheNewRate)
{
    setNormalised (Param::osc1PhaseMode, 0.0f);     // no random start phases

    for (float rate : { 44100.0f, 96000.0f, 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        prepare (rate);
        auto fresh = std::make_unique<CVoice> (*engine, *matrix);
        fresh->setFilterSampleRate (rate);

        voice->start (64, 0.8f, false, 0.5f);
        fresh->start (64, 0.8f, false, 0.5f);
        EXPECT_EQ (renderLeft (*voice, 40 * kSubBlockSize), renderLeft (*fresh, 40 * kSubBlockSize));
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ (voice->getLfo (k).getIncrement(), fresh->getLfo (k).getIncrement()) << "LFO " << k;

        // The same note again at the same rate, from where the voice stood.
        voice->start (64, 0.8f, false, 0.5f);
        fresh->start (64, 0.8f, false, 0.5f);
        EXPECT_EQ (renderLeft (*voice, 8 * kSubBlockSize), renderLeft (*fresh, 8 * kSubBlockSize));
        voice->kill();
        renderLeft (*voice, 16 * kSubBlockSize);
    }
}

TEST_F (VoiceTest, GlideMovesExponentiallyWithATimeConstantOfTheKnobSquared)
{
    setNormalised (Param::glide, 0.5f);      // 0.25 s
    voice->start (60, 1.0f, false, 0.5f);    // the first note has nothing to glide from
    updateOnly (*voice, 1);
    EXPECT_FLOAT_EQ (voice->getGlidePitch(), 60.0f);

    other->start (72, 1.0f, false, 0.5f);    // glides from the previous note's key
    const int blocksPerTimeConstant = (int) std::lround (0.25 * 44100.0 / kSubBlockSize);
    updateOnly (*other, blocksPerTimeConstant);
    const float remaining = 72.0f - other->getGlidePitch();
    EXPECT_NEAR (remaining, 12.0f / (float) std::exp (1.0), 0.05f);

    updateOnly (*other, 4 * blocksPerTimeConstant);
    EXPECT_NEAR (72.0f - other->getGlidePitch(), 12.0f * (float) std::exp (-5.0), 0.01f);
}

TEST_F (VoiceTest, GlideOffOrLegatoModeWithoutLegatoJumpsToTheKey)
{
    struct Case { float glide; float glideMode; bool legato; float expected; };
    const Case cases[] = {
        { 0.0f, 0.0f, false, 72.0f },    // "Glide" 0: at once, no division by a zero count
        { 0.5f, 1.0f, false, 72.0f },    // "Legato" glide mode, the note not played legato
    };
    for (const auto& c : cases)
    {
        setNormalised (Param::glide, c.glide);
        setValue (Param::glideMode, c.glideMode);
        voice->start (60, 1.0f, false, 0.5f);
        updateOnly (*voice, 1);
        other->start (72, 1.0f, c.legato, 0.5f);
        updateOnly (*other, 1);
        EXPECT_FLOAT_EQ (other->getGlidePitch(), c.expected) << c.glide << " " << c.glideMode;
        EXPECT_TRUE (std::isfinite (other->getOscillator (0).pitch));
    }

    // Played legato in that mode, it glides.
    voice->start (60, 1.0f, false, 0.5f);
    other->start (72, 1.0f, true, 0.5f);
    updateOnly (*other, 1);
    EXPECT_LT (other->getGlidePitch(), 71.9f);
    EXPECT_GT (other->getGlidePitch(), 60.0f);
}

TEST_F (VoiceTest, PitchModulationThatIsNotANumberCountsAsNone)
{
    std::atomic<float> bad { std::numeric_limits<float>::quiet_NaN() };
    ModulationTarget target;
    target.entries[0].source = &bad;
    static const std::atomic<float> one { 1.0f };
    target.entries[0].control = &one;
    target.entries[0].amount = 1.0f;
    target.count = 1;

    for (int index : { (int) Param::osc1Pitch, (int) Param::allOscPitch, (int) Param::allFltCutoff })
        engine->getParameter (index)->setModulation (&target);
    setValue (Param::flt1Mode, 1.0f);

    voice->start (69, 1.0f, false, 0.5f);
    const auto left = renderLeft (*voice, 2048);
    EXPECT_FLOAT_EQ (voice->getOscillator (0).pitch, 57.0f);
    for (float x : left)
        ASSERT_TRUE (std::isfinite (x));

    for (int index : { (int) Param::osc1Pitch, (int) Param::allOscPitch, (int) Param::allFltCutoff })
        engine->getParameter (index)->setModulation (nullptr);
}

//==============================================================================
// Levels and gains

TEST_F (VoiceTest, OscillatorVolumeIsFourTimesTheKnobSquared)
{
    struct Case { float knob, gain; };
    for (const Case c : { Case { 0.0f, 0.0f }, Case { 0.25f, 0.25f }, Case { 0.5f, 1.0f }, Case { 1.0f, 4.0f } })
    {
        setNormalised (Param::osc2Volume, c.knob);
        voice->start (60, 1.0f, false, 0.5f);
        updateOnly (*voice, 1);
        EXPECT_FLOAT_EQ (voice->getOscillatorVolumeTarget (1), c.gain) << c.knob;
    }
}

TEST_F (VoiceTest, DriveIsMadeUpAtTheFilterOutputsByType)
{
    // At 12 dB of drive: ladders and SVFs (types 1-6) give back 0.15 x 12 + 3 = 4.8 dB, the
    // band pass and comb (15, 16) 0.85 x 12 = 10.2 dB, every other type 1.8 dB. The outputs
    // at their centre add nothing.
    struct Case { int type; float dB; };
    const Case cases[] = { { 0, -1.8f }, { 1, -4.8f }, { 3, -4.8f }, { 4, -4.8f }, { 6, -4.8f },
                           { 7, -1.8f }, { 12, -1.8f }, { 13, -1.8f }, { 14, -1.8f },
                           { 15, -10.2f }, { 16, -10.2f } };
    setValue (Param::fltDrive, 12.0f);
    setNormalised (Param::flt1Output, 0.5f);
    setNormalised (Param::flt2Output, 0.5f);
    for (const auto& c : cases)
    {
        setValue (Param::flt1Mode, (float) c.type);
        setValue (Param::flt2Mode, (float) c.type);
        voice->start (60, 1.0f, false, 0.5f);
        updateOnly (*voice, 1);
        const float expected = std::pow (10.0f, c.dB / 20.0f);
        EXPECT_NEAR (voice->getFilterGainTarget (0), expected, 1e-5f) << c.type;
        EXPECT_NEAR (voice->getFilterGainTarget (1), expected, 1e-5f) << c.type;
        EXPECT_NEAR (voice->getPreFilterGainTarget(), std::pow (10.0f, 12.0f / 20.0f), 1e-4f);
    }

    // With "FLT Power" off there is no drive, whatever the knob says.
    setValue (Param::fltPower, 0.0f);
    updateOnly (*voice, 1);
    EXPECT_FLOAT_EQ (voice->getPreFilterGainTarget(), 1.0f);
    EXPECT_FLOAT_EQ (voice->getFilterGainTarget (0), 1.0f);
}

//==============================================================================
// Routing

namespace
{
float peakOf (const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (float x : signal)
        peak = std::max (peak, std::abs (x));
    return peak;
}
} // namespace

TEST_F (VoiceTest, FilterBusesReachTheOutputThroughTheirOwnGains)
{
    // Filter types stay "off" (the buses pass unchanged); each case silences one output gain
    // and says whether anything is left.
    struct Case { const char* routing; float sendF1, sendF2, inFromF1, inFromOsc; bool soundWithoutOutput1, soundWithoutOutput2; };
    const Case cases[] = {
        { "F1 only",            1.0f, 0.0f, 0.0f, 1.0f, false, true },
        { "F2 only",            0.0f, 1.0f, 0.0f, 1.0f, true,  false },
        { "F1 into F2",         1.0f, 0.0f, 1.0f, 0.0f, true,  true },
        { "F2 sent, input off", 0.0f, 1.0f, 0.0f, 0.0f, false, false },
    };
    for (const auto& c : cases)
    {
        setValue (Param::osc1SendF1, c.sendF1);
        setValue (Param::osc1SendF2, c.sendF2);
        setValue (Param::fltInFromF1, c.inFromF1);
        setValue (Param::fltInFromOsc, c.inFromOsc);
        for (int silenced = 0; silenced < 2; ++silenced)
        {
            setNormalised (Param::flt1Output, silenced == 0 ? 0.0f : 0.5f);
            setNormalised (Param::flt2Output, silenced == 1 ? 0.0f : 0.5f);
            voice->start (60, 1.0f, false, 0.5f);
            // The gains glide from the last note's over the first sub-block.
            const auto left = renderLeft (*voice, 2048);
            const float peak = peakOf ({ left.begin() + kSubBlockSize, left.end() });
            const bool expected = silenced == 0 ? c.soundWithoutOutput1 : c.soundWithoutOutput2;
            if (expected)
                EXPECT_GT (peak, 0.01f) << c.routing << ", output " << silenced + 1 << " at 0";
            else
                EXPECT_EQ (peak, 0.0f) << c.routing << ", output " << silenced + 1 << " at 0";
        }
    }
}

TEST_F (VoiceTest, ModulationFlowsFromTheThirdOscillatorToTheFirst)
{
    for (int k = 0; k < 3; ++k)
        setValue (Param::osc1PhaseMode + k, 0.0f);     // every start alike
    // Each run on a new voice: oscillators carry ramps and waves from one note to the next.
    auto play = [this] (int listener, int modulator, bool modulatorOn)
    {
        CVoice fresh (*engine, *matrix);
        for (int k = 0; k < 3; ++k)
            setValue (Param::osc1Power + k, k == listener || (k == modulator && modulatorOn) ? 1.0f : 0.0f);
        setValue (Param::osc1FxType + listener, 9.0f);      // ring modulation by the input
        setNormalised (Param::osc1Fx + listener, 1.0f);
        setNormalised (Param::osc1Volume + modulator, 0.0f); // heard only through the listener
        setNormalised (Param::osc1Volume + listener, 1.0f);
        fresh.start (48, 1.0f, false, 0.5f);
        return renderLeft (fresh, 4096);
    };

    // Oscillator 1 hears oscillator 2, oscillator 2 hears oscillator 3...
    EXPECT_NE (play (0, 1, true), play (0, 1, false));
    EXPECT_NE (play (1, 2, true), play (1, 2, false));
    // ... and never the other way round.
    EXPECT_EQ (play (2, 1, true), play (2, 1, false));
    EXPECT_EQ (play (1, 0, true), play (1, 0, false));
}

//==============================================================================
// Phases at note start

TEST_F (VoiceTest, PhaseModesSetTheUnisonStartPhases)
{
    setValue (Param::osc1Unison, 4.0f);
    const float shared[] = { 0.1f, 0.6f, 0.3f, 0.95f };
    for (int j = 0; j < 4; ++j)
        engine->setDisplayValue (CVoice::firstPhaseSlot + j, shared[j]);

    // Free: each unison voice goes on from the last voice's phase, moved by the offset and
    // its share of the cycle, wrapped.
    setValue (Param::osc1PhaseMode, 2.0f);
    voice->start (60, 1.0f, false, 0.25f);
    const float expected[] = { 0.1f + 0.25f + 0.25f, 0.6f + 0.25f + 0.5f - 1.0f,
                               0.3f + 0.25f + 0.75f - 1.0f, 0.95f + 0.25f + 1.0f - 2.0f };
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR (voice->getOscillator (0).unisonPhase[(size_t) j], expected[j], 1e-6f) << j;

    // Gate: all at 0.
    setValue (Param::osc1PhaseMode, 0.0f);
    voice->start (60, 1.0f, false, 0.25f);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (voice->getOscillator (0).unisonPhase[(size_t) j], 0.0f) << j;

    // Rnd: anywhere in the cycle, and not all the same.
    setValue (Param::osc1PhaseMode, 1.0f);
    voice->start (60, 1.0f, false, 0.25f);
    const auto& phases = voice->getOscillator (0).unisonPhase;
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_GE (phases[(size_t) j], 0.0f);
        EXPECT_LT (phases[(size_t) j], 1.0f);
    }
    EXPECT_FALSE (phases[0] == phases[1] && phases[1] == phases[2] && phases[2] == phases[3]);
}

TEST_F (VoiceTest, FreePhaseWithOneVoiceGoesOnFromTheSharedPhasePlusTheOffset)
{
    setValue (Param::osc1PhaseMode, 2.0f);
    engine->setDisplayValue (CVoice::firstPhaseSlot, 0.4f);
    voice->start (60, 1.0f, false, 1.0f / 3.0f);
    EXPECT_NEAR (voice->getOscillator (0).unisonPhase[0], 0.4f + 1.0f / 3.0f, 1e-6f);
}

TEST_F (VoiceTest, RenderingPublishesTheUnisonPhasesAndStartPublishesTheKey)
{
    setValue (Param::osc1Unison, 3.0f);
    voice->start (64, 1.0f, false, 0.5f);
    EXPECT_EQ (engine->getDisplayValue (CVoice::keySlot), 64.0f);
    renderLeft (*voice, 100);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (engine->getDisplayValue (CVoice::firstPhaseSlot + j), voice->getOscillator (0).unisonPhase[(size_t) j]);
}

//==============================================================================
// Modulation sources

TEST_F (VoiceTest, FadeInSourcesCarryWhatTheTableSaysNotTheirNames)
{
    setNormalised (Param::vibratoFadeIn, 0.0f);    // done within the first sub-block
    setNormalised (Param::lfo1FadeIn, 1.0f);       // 7 s
    setNormalised (Param::lfo2FadeIn, 0.2f);       // 0.28 s

    voice->start (60, 1.0f, false, 0.5f);
    updateOnly (*voice, 1);
    const float vibratoFade = voice->getFadeIn (CVoice::vibratoFadeIn).getOutput();
    const float lfo1Fade = voice->getFadeIn (CVoice::lfo1FadeIn).getOutput();
    const float lfo2Fade = voice->getFadeIn (CVoice::lfo2FadeIn).getOutput();
    ASSERT_EQ (vibratoFade, 1.0f);
    ASSERT_LT (lfo1Fade, lfo2Fade);

    // The next update publishes them as they stood, and the vibrato through its fade-in.
    voice->vibrato = -0.5f;
    voice->updateBlock (kSubBlockSize);
    EXPECT_EQ (matrix->getValue (ModSource::vibratoEnv), lfo1Fade);
    EXPECT_EQ (matrix->getValue (ModSource::lfo1Env), lfo2Fade);
    EXPECT_EQ (matrix->getValue (ModSource::lfo2Env), vibratoFade);
    EXPECT_EQ (matrix->getValue (ModSource::vibrato), -0.5f);
}

TEST_F (VoiceTest, TheVoicePublishesItsKeyVelocityGateAndRandomValue)
{
    voice->start (127, 0.75f, false, 0.5f);
    voice->updateBlock (kSubBlockSize);
    EXPECT_FLOAT_EQ (matrix->getValue (ModSource::keyFollow), 1.0f);
    EXPECT_FLOAT_EQ (matrix->getValue (ModSource::velocity), 0.75f);
    EXPECT_FLOAT_EQ (matrix->getValue (ModSource::gate), 1.0f);
    EXPECT_FLOAT_EQ (matrix->getValue (ModSource::random), voice->getRandom());
    EXPECT_GE (voice->getRandom(), 0.0f);
    EXPECT_LE (voice->getRandom(), 1.0f);
    // No LFO or MSEG runs yet.
    for (int s : { (int) ModSource::lfo1, (int) ModSource::lfo2, (int) ModSource::mseg1, (int) ModSource::mseg2 })
        EXPECT_EQ (matrix->getValue (s), 0.0f) << s;

    voice->gate = false;
    voice->updateBlock (kSubBlockSize);
    EXPECT_EQ (matrix->getValue (ModSource::gate), 0.0f);
}

TEST_F (VoiceTest, MatrixUsesTheAmpEnvelopeAlwaysAndTheOthersForAFilterEnvelope)
{
    matrix->update();
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::ampEnv));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::env1));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::env2));

    // Either filter's envelope knob off centre runs both envelopes.
    setNormalised (Param::flt2Envelope, 0.3f);
    matrix->update();
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::env1));
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::env2));

    // With the matrix off nothing is in use, not even the amp envelope.
    setValue (Param::modMtxPower, 0.0f);
    matrix->update();
    for (int s = 0; s < ModMatrix::numSources; ++s)
        EXPECT_FALSE (matrix->isSourceInUse (s)) << s;
    EXPECT_FALSE (matrix->isSourceInUse (-1));
    EXPECT_FALSE (matrix->isSourceInUse (ModMatrix::numSources));
}

TEST_F (VoiceTest, AmountControlsScaleByTheSourceOrByOneForNone)
{
    matrix->setValue (ModSource::random, 0.25f);
    matrix->setValue (ModMatrix::numSources, 7.0f);     // ignored
    EXPECT_EQ (matrix->getControlValue (ModSource::none), 1.0f);
    EXPECT_EQ (matrix->getControlValue (ModSource::random), 0.25f);
    for (int outside : { -1, ModMatrix::numSources, 1000 })
        EXPECT_EQ (matrix->getControlValue (outside), 0.0f) << outside;
}

TEST_F (VoiceTest, EnvelopeOneStandsStillWhileNothingUsesIt)
{
    voice->start (60, 1.0f, false, 0.5f);
    renderLeft (*voice, 2048);
    EXPECT_EQ (voice->getEnvelope (CVoice::envelope1).getOutput(), 0.0f);
    EXPECT_GT (voice->getEnvelope (CVoice::ampEnvelope).getOutput(), 0.0f);

    setNormalised (Param::flt1Envelope, 0.8f);
    renderLeft (*voice, 2048);
    EXPECT_GT (voice->getEnvelope (CVoice::envelope1).getOutput(), 0.0f);
}

TEST_F (VoiceTest, MonoModulatorResetRandomisesOnlyWhatRandomPhaseAsks)
{
    const int positions[] = { CVoice::msegPositionSlot, CVoice::msegPositionSlot + 1,
                              CVoice::stepPositionSlot, CVoice::stepPositionSlot + 1 };
    for (int slot : positions)
        engine->setDisplayValue (slot, 0.5f);
    engine->setDisplayValue (CVoice::lfo1PhaseSlot, 0.5f);
    engine->setDisplayValue (CVoice::lfo2PhaseSlot, 0.5f);
    setValue (Param::lfo2RndPhase, 1.0f);

    // No draw k / 32767 is 0.5: a slot left alone cannot pass.
    voice->resetMonoModulators();
    EXPECT_EQ (engine->getDisplayValue (CVoice::lfo1PhaseSlot), 0.0f);
    EXPECT_NE (engine->getDisplayValue (CVoice::lfo2PhaseSlot), 0.5f);
    EXPECT_GE (engine->getDisplayValue (CVoice::lfo2PhaseSlot), 0.0f);
    EXPECT_LE (engine->getDisplayValue (CVoice::lfo2PhaseSlot), 1.0f);
    for (int slot : positions)
        EXPECT_EQ (engine->getDisplayValue (slot), 0.0f) << slot;
}

//==============================================================================
// Life cycle

TEST_F (VoiceTest, AKilledVoiceIsSilentAfterTenMilliseconds)
{
    voice->start (60, 1.0f, false, 0.5f);
    renderLeft (*voice, 4096);
    ASSERT_FALSE (voice->isFinished());
    voice->kill();
    auto left = renderLeft (*voice, 441 + 32);
    EXPECT_NE (left[400], 0.0f);
    EXPECT_TRUE (voice->isFinished());
    for (size_t i = 441; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.0f) << i;
}

TEST_F (VoiceTest, AReleasedVoiceFinishesWhenItsAmpEnvelopeEnds)
{
    setNormalised (Param::ampEnvRelease, 0.0f);   // 1 ms time constant
    voice->start (60, 1.0f, false, 0.5f);
    renderLeft (*voice, 2048);
    voice->gate = false;
    renderLeft (*voice, 44100 / 4);
    EXPECT_TRUE (voice->isFinished());
    EXPECT_FALSE (voice->killed);
}

TEST_F (VoiceTest, SustainKeepsTheEnvelopesGated)
{
    voice->start (60, 1.0f, false, 0.5f);
    renderLeft (*voice, 2048);
    voice->gate = false;
    voice->sustained = true;
    renderLeft (*voice, 2048);
    EXPECT_NE (voice->getEnvelope (CVoice::ampEnvelope).getState(), CEnvelope::release);
}

TEST_F (VoiceTest, LegatoHandoverContinuesEnvelopesAndFadeIns)
{
    setNormalised (Param::flt1Envelope, 0.8f);     // Env 1 and Env 2 run
    voice->start (60, 0.6f, false, 0.5f);
    renderLeft (*voice, 3000);
    voice->sustained = true;

    other->start (64, 1.0f, true, 0.5f);
    other->copyModulatorState (*voice);
    EXPECT_EQ (other->velocity, 0.6f);
    EXPECT_TRUE (other->sustained);
    EXPECT_EQ (other->key, 64);
    for (int e = 0; e < 3; ++e)
    {
        EXPECT_EQ (other->getEnvelope (e).getState(), voice->getEnvelope (e).getState()) << e;
        EXPECT_EQ (other->getEnvelope (e).getOutput(), voice->getEnvelope (e).getOutput()) << e;
    }
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ (other->getFadeIn (f).getLevel(), voice->getFadeIn (f).getLevel()) << f;
}

TEST_F (VoiceTest, AVoiceKilledBeforeItsFirstSampleBuildsNoWaveAndLeavesItsNextNoteAsItWas)
{
    // voice renders as a voice whose display values a later voice overwrites, other as the
    // last voice of a sub-block; both live through the same three notes, the second killed
    // before its first sample. Between the notes the knobs whose ramps outlive a note move.
    setNormalised (Param::osc1PhaseMode, 0.0f);     // no random start phases
    setValue (Param::fltPower, 1.0f);
    setValue (Param::flt1Mode, 4.0f);
    setNormalised (Param::osc1SubOsc, 0.5f);
    setNormalised (Param::osc1Fx, 0.3f);

    // Both voices through the same sub-blocks; their outputs must match sample for sample.
    auto renderBoth = [this] (int blocks) {
        std::vector<float> outputs[2];
        for (int b = 0; b < blocks; ++b)
        {
            for (int v = 0; v < 2; ++v)
            {
                CVoice& target = v == 0 ? *voice : *other;
                std::vector<float> left (kSubBlockSize, 0.0f), right (kSubBlockSize, 0.0f);
                prepareBlock (target);
                target.renderAdding (left.data(), right.data(), kSubBlockSize, v == 0);
                outputs[v].insert (outputs[v].end(), left.begin(), left.end());
                outputs[v].insert (outputs[v].end(), right.begin(), right.end());
            }
        }
        EXPECT_EQ (outputs[0], outputs[1]);
        return outputs[0];
    };
    auto play = [&] (int blocks, bool killFirst) {
        voice->start (60, 0.8f, false, 0.5f);
        other->start (60, 0.8f, false, 0.5f);
        if (killFirst)
        {
            voice->kill();
            other->kill();
        }
        return renderBoth (blocks);
    };

    play (20, false);
    voice->kill();
    other->kill();
    renderBoth (16);                                // fades out mid-block
    ASSERT_TRUE (voice->isFinished());

    for (int index : { Param::osc1Phase, Param::osc1SubOsc, Param::osc1Fx, Param::osc1Volume, Param::osc1Pan,
                       Param::flt1Cutoff, Param::flt1Output })
        setNormalised (index, 0.9f);
    const auto silent = play (1, true);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_TRUE (voice->isFinished());
    // Its oscillator never read its wave: the unison phase stands where the start put it.
    EXPECT_EQ (voice->getOscillator (0).unisonPhase[0], 0.0f);
    EXPECT_NE (other->getOscillator (0).unisonPhase[0], 0.0f);

    const auto next = play (8, false);
    EXPECT_TRUE (std::any_of (next.begin(), next.end(), [] (float x) { return x != 0.0f; }));
}

//==============================================================================
// Every rate, the full patch

class VoiceRateTest : public VoiceTest,
                      public ::testing::WithParamInterface<float>
{
};

TEST_P (VoiceRateTest, TheFullPatchStaysFiniteWithEveryFilterType)
{
    const float rate = GetParam();
    prepare (rate);
    for (int k = 0; k < 3; ++k)
    {
        setValue (Param::osc1Power + k, 1.0f);
        setValue (Param::osc1Unison + k, 8.0f);
        setNormalised (Param::osc1SubOsc + k, 0.5f);
        setValue (Param::osc1SendF2 + k, 1.0f);
    }
    setValue (Param::osc1FxType, 8.0f);           // FM from oscillator 2
    setNormalised (Param::osc1Fx, 0.7f);
    setValue (Param::oscOversampling, 1.0f);
    setValue (Param::noiseOscPower, 1.0f);
    setValue (Param::noiseOscSendF1, 1.0f);
    setValue (Param::fltDrive, 24.0f);
    setNormalised (Param::flt1Resonance, 1.0f);
    setNormalised (Param::flt2Resonance, 1.0f);
    setNormalised (Param::flt1Envelope, 1.0f);
    setValue (Param::fltInFromF1, 1.0f);

    for (int type = 0; type <= 16; ++type)
    {
        setValue (Param::flt1Mode, (float) type);
        setValue (Param::flt2Mode, (float) (16 - type));
        voice->start (type % 2 == 0 ? 24 : 108, 1.0f, false, 0.5f);
        const auto left = renderLeft (*voice, (int) (rate * 0.05f));
        EXPECT_EQ (voice->getSampleRate(), rate);
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i])) << "type " << type << " sample " << i;
            peak = std::max (peak, std::abs (left[i]));
        }
        EXPECT_GT (peak, 1e-4f) << "type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, VoiceRateTest, ::testing::Values (22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f));

//==============================================================================
// Real-time safety

TEST_F (VoiceTest, StartUpdateAndRenderNeverAllocate)
{
    prepare (48000.0f);
    for (int k = 0; k < 3; ++k)
    {
        setValue (Param::osc1Power + k, 1.0f);
        setValue (Param::osc1Unison + k, 8.0f);
    }
    setValue (Param::oscOversampling, 1.0f);
    setValue (Param::noiseOscPower, 1.0f);
    setValue (Param::flt1Mode, 16.0f);
    setValue (Param::flt2Mode, 15.0f);
    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);

    // The tables every voice shares are made on their first read, once per process.
    voice->start (60, 1.0f, false, 0.5f);
    runBlock (*voice, left.data(), right.data());

    const test::AllocationCounter counter;
    for (int note = 0; note < 40; ++note)
    {
        voice->start (30 + note, 0.5f, note % 2 == 1, 0.5f);
        for (int b = 0; b < 80; ++b)
            runBlock (*voice, left.data(), right.data());
        voice->kill();
        runBlock (*voice, left.data(), right.data());
    }
    EXPECT_EQ (counter.count(), 0u);
}

//==============================================================================
namespace
{
/** Matrix slot aimed at a parameter, as a state would hold it. */
void aimSlot (test::MatrixEngine& engine, int slot, int32_t parameter, int source, int control, float depthPercent)
{
    engine.getParameter (Param::modMtx01Source + slot)->setValue ((float) source);
    engine.getParameter (Param::modMtx01Control + slot)->setValue ((float) control);
    engine.getParameter (Param::modMtx01Depth + slot)->setValue (depthPercent);
    engine.getParameter (Param::modMtx01Power + slot)->setValue (1.0f);
    const auto& uuid = engine.getParameter (parameter)->getUuid();
    engine.getDataBlock (Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size());
    engine.advanceTick();
}
} // namespace

TEST_F (VoiceTest, AnLfoSoundsOnlyWhileASlotUsesItAndBendsThePitchItIsAimedAt)
{
    // Not prepared: the smoothed speed is the set one at once.
    setValue (Param::lfo1Sync, 0.0f);
    setValue (Param::lfo1SpeedMs, 250.0f);   // 4 cycles a second
    setValue (Param::lfo1RndPhase, 0.0f);
    setValue (Param::lfo1FadeIn, 0.0f);

    voice->start (69, 1.0f, false, 0.5f);
    updateOnly (*voice, 1);
    const float unmodulatedPitch = voice->getOscillator (0).pitch;
    renderLeft (*voice, 2208);
    EXPECT_FALSE (voice->getLfo (0).isOn());   // its phase moves on, its output stays 0
    EXPECT_EQ (voice->getLfoOutput (0), 0.0f);
    EXPECT_EQ (matrix->getValue (ModSource::lfo1), 0.0f);

    aimSlot (*engine, 0, Param::osc1Pitch, ModSource::lfo1, 0, 10.0f);
    voice->start (69, 1.0f, false, 0.5f);
    renderLeft (*voice, 2208);
    EXPECT_NEAR (voice->getLfo (0).getPhase(), 2208.0f * 4.0f / 44100.0f, 1e-4f);
    EXPECT_FALSE (voice->getLfo (1).isOn());

    // The next update publishes the last output (fade-in complete, no amount control) and
    // the pitch moves by 96 semitones times the sum.
    const float output = voice->getLfoOutput (0);
    ASSERT_NE (output, 0.0f);
    matrix->update();
    voice->updateBlock (kSubBlockSize);
    EXPECT_NEAR (matrix->getValue (ModSource::lfo1), output, 1e-6f);
    EXPECT_NEAR (voice->getOscillator (0).pitch, unmodulatedPitch + 96.0f * 0.1f * output, 1e-3f);
}

TEST_F (VoiceTest, ArpPowerTakesTheLfoOutputWithoutFadeInOrAmountControl)
{
    prepare (44100.0f);
    setValue (Param::lfo1Sync, 0.0f);
    setValue (Param::lfo1SpeedMs, 100.0f);
    setValue (Param::lfo1FadeIn, 100.0f);                         // seven seconds
    setValue (Param::lfo1AmountCtrl, (float) ModSource::modWheel); // the wheel is down
    aimSlot (*engine, 0, Param::flt1Resonance, ModSource::lfo1, 0, 10.0f);

    for (const bool arp : { false, true })
    {
        SCOPED_TRACE (arp);
        setValue (Param::arpPower, arp ? 1.0f : 0.0f);
        matrix->setValue (ModSource::modWheel, 0.0f);
        voice->start (60, 1.0f, false, 0.5f);
        renderLeft (*voice, 1024);
        const float output = voice->getLfoOutput (0);
        ASSERT_NE (output, 0.0f);
        matrix->update();
        voice->updateBlock (kSubBlockSize);
        EXPECT_EQ (matrix->getValue (ModSource::lfo1), arp ? output : 0.0f);
    }
}

TEST_F (VoiceTest, MonoTriggerFollowsTheSharedPositionsAndRenderingSharesThem)
{
    setValue (Param::lfo1Trigger, 1.0f);
    setValue (Param::mseg1Trigger, 1.0f);
    setValue (Param::mseg1Mode, 1.0f);   // curve
    aimSlot (*engine, 0, Param::flt1Resonance, ModSource::lfo1, ModSource::mseg1, 10.0f);

    voice->start (60, 1.0f, false, 0.5f);
    updateOnly (*voice, 2);   // the curve takes its trigger from the first update
    engine->setDisplayValue (CVoice::lfo1PhaseSlot, 0.25f);
    engine->setDisplayValue (CVoice::msegPositionSlot, 0.5f);
    matrix->update();
    voice->updateBlock (kSubBlockSize);
    EXPECT_NEAR (voice->getLfo (0).getPhase(), 0.25f, 1e-6f);
    EXPECT_NEAR (voice->getMseg (0).getPosition(), 0.5f, 1e-6f);

    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    runBlock (*voice, left.data(), right.data());
    EXPECT_EQ (engine->getDisplayValue (CVoice::lfo1PhaseSlot), voice->getLfo (0).getPhase());
    EXPECT_EQ (engine->getDisplayValue (CVoice::msegPositionSlot), voice->getMseg (0).getPosition());
    EXPECT_GT (voice->getMseg (0).getPosition(), 0.5f);
}

TEST_F (VoiceTest, AnMsegSlotRunsTheModulatorOfItsModeOnly)
{
    aimSlot (*engine, 0, Param::flt1Resonance, ModSource::mseg1, 0, 10.0f);
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        setValue (Param::mseg1Mode, (float) mode);
        voice->start (60, 1.0f, false, 0.5f);
        renderLeft (*voice, 2048);
        const bool curve = mode == 1;
        EXPECT_EQ (voice->getMseg (0).getPosition() > 0.0f, curve);
        EXPECT_EQ (voice->getStepModulator (0).getPosition() > 0.0f, ! curve);
        EXPECT_EQ (voice->getMseg (1).getPosition(), 0.0f);   // slot 2 unused

        const float output = voice->getMsegOutput (0);
        EXPECT_GT (output, 0.0f);
        matrix->update();
        voice->updateBlock (kSubBlockSize);
        EXPECT_EQ (matrix->getValue (ModSource::mseg1), output);
    }
}

TEST_F (VoiceTest, LegatoHandoverContinuesTheTempoModulators)
{
    aimSlot (*engine, 0, Param::flt1Resonance, ModSource::lfo1, ModSource::lfo2, 10.0f);
    aimSlot (*engine, 1, Param::flt2Resonance, ModSource::mseg1, ModSource::mseg2, 10.0f);
    setValue (Param::mseg2Mode, 1.0f);
    voice->setTempo (97.0f);
    voice->start (60, 1.0f, false, 0.5f);
    renderLeft (*voice, 3000);

    other->start (64, 1.0f, true, 0.5f);
    other->copyModulatorState (*voice);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (other->getLfo (k).getPhase(), voice->getLfo (k).getPhase());
        EXPECT_EQ (other->getLfo (k).getBpm(), 97.0f);
        EXPECT_EQ (other->getLfoOutput (k), voice->getLfoOutput (k));
        EXPECT_EQ (other->getMseg (k).getPosition(), voice->getMseg (k).getPosition());
        EXPECT_EQ (other->getStepModulator (k).getPosition(), voice->getStepModulator (k).getPosition());
        EXPECT_EQ (other->getMsegOutput (k), voice->getMsegOutput (k));
    }
    EXPECT_GT (other->getLfo (0).getPhase(), 0.0f);
    EXPECT_GT (other->getStepModulator (0).getPosition(), 0.0f);
    EXPECT_GT (other->getMseg (1).getPosition(), 0.0f);
}

TEST_F (VoiceTest, TemposThatAreNotPositiveNumbersCountAs120)
{
    for (const float bpm : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        voice->setTempo (bpm);
        EXPECT_EQ (voice->getLfo (0).getBpm(), 120.0f) << bpm;
        EXPECT_EQ (voice->getLfo (1).getBpm(), 120.0f) << bpm;
    }
    voice->setTempo (60.0f);
    EXPECT_EQ (voice->getLfo (1).getBpm(), 60.0f);
}

TEST_F (VoiceTest, RunningModulatorsAndBlocksBeingRewrittenNeverAllocate)
{
    prepare (48000.0f);
    aimSlot (*engine, 0, Param::osc1Pitch, ModSource::lfo1, ModSource::lfo2, 10.0f);
    aimSlot (*engine, 1, Param::flt1Cutoff, ModSource::mseg1, ModSource::mseg2, 10.0f);
    setValue (Param::mseg1Mode, 1.0f);
    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    voice->start (60, 1.0f, false, 0.5f);
    runBlock (*voice, left.data(), right.data());

    MsegPoints points = defaultMsegPoints();
    unsigned char bytes[msegBlockLayout::pointBlockSize];
    const test::AllocationCounter counter;
    for (int b = 0; b < 400; ++b)
    {
        if (b % 50 == 0)
        {
            // A block rewritten in place by its owner, as the curve editor does.
            points[1].level = (float) (b % 100) / 100.0f;
            writeMsegPoints (points, bytes);
            auto* block = engine->getDataBlock (Block::mseg1Points);
            block->getData().copyFrom (bytes, 0, sizeof (bytes));
            block->publishSharedCopy();
        }
        runBlock (*voice, left.data(), right.data());
        ASSERT_TRUE (std::isfinite (left[0]));
    }
    EXPECT_EQ (counter.count(), 0u);
}

//==============================================================================
// One render path: chunks of up to a sub-block

namespace
{
/** How a note is played: its sub-blocks, the one before which it is killed (-1: never), and
    whether a later voice of each sub-block writes the display values (a voice killed so then
    renders the rest of its sub-block as a silent tail). */
struct NotePlan
{
    int blocks = 40;
    int killBefore = -1;
    bool displayOverwritten = false;
};
} // namespace

// The voice renders a chunk part by part; a sub-block cut into calls of one sample each is
// the path's one-sample case, and must give the same samples bit for bit, for every filter
// model, for the noise drawing between a running LFO's draws, and for voices killed as the
// last voice (they fade on) and as an earlier one (stolen: the rest of the sub-block after the
// fade is a silent tail), also before their first sample.
TEST_F (VoiceTest, ASubBlockRenderedOneSampleACallGivesTheSamplesOfTheWholeSubBlock)
{
    struct Case
    {
        int filter1 = 0;
        bool noiseAndLfo = false;
        NotePlan plan;
    };
    std::vector<Case> cases;
    for (int type = 0; type < kNumFilterTypes; ++type)
        cases.push_back ({ type, false, {} });
    const NotePlan stolen { 40, 20, true }, killed { 40, 20, false }, killedAtOnce { 4, 0, true };
    for (const auto& plan : { NotePlan {}, stolen, killed, killedAtOnce })
        cases.push_back ({ kFilterCleanLowPass, true, plan });
    cases.push_back ({ kFilterFatLowPass24, false, stolen });
    cases.push_back ({ kFilterHyperComb, true, stolen });

    // Each render on a thread of its own, with a matrix and voice of its own: the random
    // draws (phases, noise, LFO steps) start from the same point.
    auto render = [this] (const NotePlan& plan, int callLength) {
        std::vector<float> out;
        std::thread ([&] {
            ModMatrix ownMatrix (*engine);
            CVoice v (*engine, ownMatrix);
            engine->setDisplayValue (CVoice::keySlot, 0.0f);   // no glide from an earlier note
            v.start (57, 0.9f, false, 0.5f);
            for (int b = 0; b < plan.blocks; ++b)
            {
                if (b == plan.killBefore)
                    v.kill();
                ownMatrix.update();
                v.updateBlock (kSubBlockSize);
                v.setTables ({ &wavetables[0]->getActive(), &wavetables[1]->getActive(), &wavetables[2]->getActive() },
                             { &subTables[0]->getActive(), &subTables[1]->getActive(), &subTables[2]->getActive() },
                             nullptr, {});
                float left[kSubBlockSize] {}, right[kSubBlockSize] {};
                for (int i = 0; i < kSubBlockSize; i += callLength)
                    v.renderAdding (left + i, right + i, std::min (callLength, kSubBlockSize - i), plan.displayOverwritten);
                out.insert (out.end(), left, left + kSubBlockSize);
                out.insert (out.end(), right, right + kSubBlockSize);
            }
        }).join();
        return out;
    };

    setValue (Param::fltPower, 1.0f);
    setValue (Param::fltInFromF1, 1.0f);
    setNormalised (Param::flt1Resonance, 0.7f);
    setNormalised (Param::flt1Envelope, 0.8f);
    setNormalised (Param::fltDrive, 0.6f);
    setValue (Param::osc1Unison, 3.0f);
    setValue (Param::osc2Power, 1.0f);
    setValue (Param::lfo1Sync, 0.0f);
    setValue (Param::lfo1SpeedMs, 25.0f);           // a random step every 12.5 ms
    setValue (Param::lfo1Shape, (float) CLfo::randomStep);
    for (const auto& c : cases)
    {
        setValue (Param::flt1Mode, (float) c.filter1);
        setValue (Param::flt2Mode, (float) ((c.filter1 + 5) % kNumFilterTypes));
        setValue (Param::noiseOscPower, c.noiseAndLfo ? 1.0f : 0.0f);
        if (c.noiseAndLfo)
            aimSlot (*engine, 0, Param::osc1Pitch, ModSource::lfo1, 0, 10.0f);
        else
            setValue (Param::modMtx01Power, 0.0f);

        const auto whole = render (c.plan, kSubBlockSize);
        const auto oneByOne = render (c.plan, 1);
        const std::string name = "filter " + std::to_string (c.filter1) + (c.noiseAndLfo ? ", noise and LFO" : "")
                                 + ", killed before sub-block " + std::to_string (c.plan.killBefore)
                                 + (c.plan.displayOverwritten ? ", display overwritten" : "");
        ASSERT_EQ (whole.size(), oneByOne.size());
        EXPECT_TRUE (std::any_of (whole.begin(), whole.end(), [] (float x) { return x != 0.0f; }) || c.plan.killBefore == 0) << name;
        EXPECT_EQ (std::memcmp (whole.data(), oneByOne.data(), whole.size() * sizeof (float)), 0) << name;
    }
}

//==============================================================================
// Reads shared by the voices of a sub-block

/** A modulation target with one slot: its source at full control and full amount. */
struct OneSourceModulation
{
    explicit OneSourceModulation (float value) : source (value)
    {
        target.entries[0].source = &source;
        target.entries[0].control = &control;
        target.entries[0].amount = 1.0f;
        target.count = 1;
    }

    std::atomic<float> source;
    std::atomic<float> control { 1.0f };
    ModulationTarget target;
};

namespace
{
float readPan (const ParameterReader& reader) noexcept { return reader.modulatedNormalised (Param::osc1Pan); }
} // namespace

TEST_F (VoiceTest, KeptReadsHoldOnlyWhileNoParameterMovesAndNoneIsModulated)
{
    ParameterReadCache cache (*engine);
    const ParameterReader pooled (*engine, &cache), alone (*engine);
    KeptReads<float> kept, keptAlone;
    int reads = 0;      // the calls that read anew
    auto keptPan = [&reads] (KeptReads<float>& k, const ParameterReader& reader) {
        reads += k.refresh (reader, &readPan) ? 1 : 0;
        return k.getKept();
    };
    auto settle = [this] {
        for (int tick = 0; tick < 1000; ++tick)
            engine->advanceTick();
    };

    setNormalised (Param::osc1Pan, 0.25f);
    settle();
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    engine->advanceTick();      // nothing glides: the tick changes no read
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    ASSERT_EQ (reads, 1);
    // A glide of another oscillator's shape changes nothing this part reads; one of the
    // parameters read together with the pan (the levels) may, and the read is taken again.
    engine->getParameter (Param::osc2Pos)->setValue (engine->getParameter (Param::osc2Pos)->denormalise (0.9f));
    engine->advanceTick();
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    EXPECT_EQ (reads, 1);
    engine->getParameter (Param::osc1Volume)->setValue (engine->getParameter (Param::osc1Volume)->denormalise (0.9f));
    engine->advanceTick();
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.25f);
    EXPECT_EQ (reads, 2);

    // A stored value, from any thread, is read by the next call.
    auto* pan = engine->getParameter (Param::osc1Pan);
    pan->setValue (pan->denormalise (0.75f));
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.75f);
    pan->setValueFromAudioThread (pan->denormalise (0.5f));
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.5f);
    EXPECT_EQ (reads, 4);

    // Without a cache nothing counts the modulated reads: nothing is kept.
    for (int call = 0; call < 2; ++call)
        EXPECT_FLOAT_EQ (keptPan (keptAlone, alone), 0.5f);
    EXPECT_EQ (reads, 6);

    // A modulated parameter follows its source at every call, with no parameter moving.
    OneSourceModulation modulation (0.1f);
    auto& source = modulation.source;
    auto& target = modulation.target;
    pan->setModulation (&target); // moves the change count, as the matrix routes it
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.6f);
    source = 0.3f;
    EXPECT_FLOAT_EQ (keptPan (kept, pooled), 0.8f);
    pan->setModulation (nullptr);
}

/** Two voices of one pool, each a few sub-blocks into its note, as the host moves a value. */
class PooledVoiceTest : public VoiceTest
{
protected:
    struct Pair
    {
        Pair (BaseProcessor& engine, ModMatrix& matrix)
            : cache (engine), first (engine, matrix, cache, share), second (engine, matrix, cache, share)
        {
        }

        ParameterReadCache cache;
        VoiceShare share;
        CVoice first, second;
    };

    /** After the settings have settled, both voices start and play four sub-blocks. */
    void startVoices()
    {
        for (int tick = 0; tick < 1000; ++tick)
            engine->advanceTick();
        voices = std::make_unique<Pair> (*engine, *matrix);
        voices->first.setFilterSampleRate (44100.0f);
        voices->second.setFilterSampleRate (44100.0f);
        voices->first.start (60, 1.0f, false, 0.5f);
        voices->second.start (67, 1.0f, false, 0.5f);
        for (int b = 0; b < 4; ++b)
            playTick (false);
    }

    /** A tick (when asked), then a sub-block of each voice. */
    void playTick (bool tick = true)
    {
        if (tick)
            engine->advanceTick();
        runBlock (voices->first, left.data(), right.data());
        runBlock (voices->second, left.data(), right.data());
    }

    uint64_t oscillatorReadsTaken (int k) const
    {
        return voices->first.getOscillatorReads (k).getReadsTaken() + voices->second.getOscillatorReads (k).getReadsTaken();
    }
    /** The three oscillators' reads taken, by oscillator. */
    std::array<uint64_t, 3> allOscillatorReadsTaken() const
    {
        return { oscillatorReadsTaken (0), oscillatorReadsTaken (1), oscillatorReadsTaken (2) };
    }
    uint64_t levelReadsTaken() const
    {
        return voices->first.getOscillatorLevelReads().getReadsTaken() + voices->second.getOscillatorLevelReads().getReadsTaken();
    }

    std::unique_ptr<Pair> voices;
    std::vector<float> left = std::vector<float> (kSubBlockSize), right = std::vector<float> (kSubBlockSize);
};

TEST_F (PooledVoiceTest, AGlideReachesEveryVoiceReadingItEachTickWhileTheirOtherReadsStayKept)
{
    // Filter 1's cutoff moves as a host moves it: both voices of the pool follow its glide step
    // by step, each tick's step as a fresh read gives it, while the oscillators' reads, which
    // the cutoff does not enter, stay kept.
    prepare (44100.0f);
    setValue (Param::fltPower, 1.0f);
    setNormalised (Param::flt1Cutoff, 0.2f);
    startVoices();
    const auto oscillatorReads = allOscillatorReadsTaken();
    const uint64_t levelReads = levelReadsTaken();

    const ParameterReader fresh (*engine);
    auto* cutoff = engine->getParameter (Param::flt1Cutoff);
    cutoff->setValue (cutoff->denormalise (0.8f));
    float last = fresh.smoothed (Param::flt1Cutoff);
    // A 50 ms glide over 0.6 of the range is far from over after 40 steps of 32 samples.
    for (int tick = 0; tick < 40; ++tick)
    {
        playTick();
        const float step = fresh.smoothed (Param::flt1Cutoff);
        ASSERT_NE (step, last) << "tick " << tick;
        EXPECT_EQ (voices->first.getFilterReads().getKept().cutoff[0], step) << "tick " << tick;
        EXPECT_EQ (voices->second.getFilterReads().getKept().cutoff[0], step) << "tick " << tick;
        last = step;
    }
    EXPECT_EQ (allOscillatorReadsTaken(), oscillatorReads);
    EXPECT_EQ (levelReadsTaken(), levelReads);
}

TEST_F (PooledVoiceTest, AMovingOscillatorLevelIsReadEachTickWhileTheOscillatorsOtherSettingsStayKept)
{
    // "OSC1 Volume" glides: both voices take its every step, as a fresh read gives it, yet
    // read no other setting of any oscillator again, and the levels are read once per tick
    // for the pool: the second voice takes what the first one read.
    prepare (44100.0f);
    setNormalised (Param::osc1Volume, 0.2f);
    startVoices();
    const auto oscillatorReads = allOscillatorReadsTaken();
    const uint64_t levelReads = levelReadsTaken();

    const ParameterReader fresh (*engine);
    setNormalised (Param::osc1Volume, 0.9f);
    float last = fresh.smoothedNormalised (Param::osc1Volume);
    for (int tick = 0; tick < 20; ++tick)
    {
        playTick();
        const float step = fresh.smoothedNormalised (Param::osc1Volume);
        ASSERT_NE (step, last) << "tick " << tick;
        EXPECT_EQ (voices->first.getOscillatorLevelReads().getKept().volume[0], step) << "tick " << tick;
        EXPECT_EQ (voices->second.getOscillatorLevelReads().getKept().volume[0], step) << "tick " << tick;
        last = step;
    }
    EXPECT_EQ (levelReadsTaken(), levelReads + 20);
    EXPECT_EQ (allOscillatorReadsTaken(), oscillatorReads);
}

TEST_F (VoiceTest, AVoiceOfAPoolFollowsEveryPartOfItsSettingsAndItsModulation)
{
    // A voice that shares its reads keeps what it read while nothing moves: a knob of each
    // of its nine parts moved while the note holds reaches the voice in the next sub-block.
    ParameterReadCache cache (*engine);
    VoiceShare share;
    CVoice pooled (*engine, *matrix, cache, share);
    pooled.setFilterSampleRate (44100.0f);
    setValue (Param::masterTune, 0.0f);
    setValue (Param::fltDrive, 0.0f);
    // The amp envelope holds its sustain from the first sub-blocks on, and MSEG 1 runs (it
    // modulates osc 3's position), as steps.
    setNormalised (Param::ampEnvAttack, 0.0f);
    setNormalised (Param::ampEnvDecay, 0.0f);
    setNormalised (Param::ampEnvSustain, 0.8f);
    setValue (Param::mseg1Mode, 0.0f);
    const int slot1 = 1;
    setValue (Param::modMtx01Source + slot1, (float) ModSource::mseg1);
    setValue (Param::modMtx01Control + slot1, 0.0f);
    setValue (Param::modMtx01Depth + slot1, 50.0f);
    setValue (Param::modMtx01Power + slot1, 1.0f);
    const auto osc3Pos = engine->getParameter (Param::osc3Pos)->getUuid();
    engine->getDataBlock (Block::modMtx01Target + slot1)->replaceData (osc3Pos.data(), osc3Pos.size());
    pooled.start (60, 1.0f, false, 0.5f);
    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    for (int b = 0; b < 4; ++b)
        runBlock (pooled, left.data(), right.data());

    struct Case
    {
        const char* what;
        std::function<void()> move;
        std::function<float()> seen;
        float expected;
    };
    const Case cases[] = {
        { "osc 2 volume", [&] { setNormalised (Param::osc2Volume, 0.25f); }, [&] { return pooled.getOscillatorVolumeTarget (1); }, 0.25f },
        { "osc 1 position", [&] { setNormalised (Param::osc1Pos, 0.75f); }, [&] { return pooled.getOscillator (0).positionTarget; }, 0.75f },
        { "filter 2 output", [&] { setNormalised (Param::flt2Output, 0.25f); }, [&] { return pooled.getFilterGainTarget (1); }, 0.25f },
        { "master tune", [&] { setValue (Param::masterTune, 2.0f); }, [&] { return pooled.getNote(); }, 62.0f },
        { "LFO 2 shape", [&] { setValue (Param::lfo2Shape, 3.0f); }, [&] { return (float) pooled.getLfo (1).getShape(); }, 3.0f },
        // The held sustain falls from 0.8 most of the way to 0 within the sub-block.
        { "amp sustain", [&] { setNormalised (Param::ampEnvSustain, 0.0f); }, [&] { return pooled.getEnvelope (CVoice::ampEnvelope).getOutput() < 0.2f ? 1.0f : 0.0f; }, 1.0f },
        { "MSEG 1 trigger", [&] { setValue (Param::mseg1Trigger, 2.0f); }, [&] { return (float) pooled.getMseg (0).getTrigger(); }, 2.0f },
        { "MSEG 1 mode (sources)", [&] { setValue (Param::mseg1Mode, 1.0f); }, [&] { return pooled.getMsegOutput (0) - pooled.getMseg (0).getOutput(); }, 0.0f },
        { "oversampling (all oscillators)", [&] { setValue (Param::oscOversampling, 1.0f); }, [&] { return pooled.getOscillator (0).oversampling ? 1.0f : 0.0f; }, 1.0f },
        { "noise volume", [&] { setNormalised (Param::noiseOscVolume, 0.5f); }, [&] { return pooled.getNoise().volume; }, 0.5f },
    };
    auto settle = [this] {
        for (int tick = 0; tick < 1000; ++tick)
            engine->advanceTick();
    };
    for (const auto& c : cases)
    {
        c.move();
        settle();
        runBlock (pooled, left.data(), right.data());
        EXPECT_FLOAT_EQ (c.seen(), c.expected) << c.what;
    }

    // Aftertouch on osc 1's volume: the voice's own pressure moves it, and no parameter.
    const auto slot = 0;
    engine->getParameter (Param::modMtx01Source + slot)->setValue ((float) ModSource::aftertouch);
    engine->getParameter (Param::modMtx01Control + slot)->setValue (0.0f);
    engine->getParameter (Param::modMtx01Depth + slot)->setValue (50.0f);
    engine->getParameter (Param::modMtx01Power + slot)->setValue (1.0f);
    const auto uuid = engine->getParameter (Param::osc1Volume)->getUuid();
    engine->getDataBlock (Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size());
    setNormalised (Param::osc1Volume, 0.25f);
    settle();
    runBlock (pooled, left.data(), right.data());
    const float before = pooled.getOscillatorVolumeTarget (0);
    pooled.pressure = 1.0f;
    for (int b = 0; b < 8; ++b)
        runBlock (pooled, left.data(), right.data());
    EXPECT_GT (pooled.getOscillatorVolumeTarget (0), before + 0.1f);
}

TEST_F (VoiceTest, SharedReadsFollowEveryStoredValueAndNeverKeepAModulatedOne)
{
    ParameterReadCache reads (*engine);
    uint64_t groupsRead = 0; // the groups the reads noted: unused here
    auto* pan = engine->getParameter (Param::osc1Pan);
    auto* volume = engine->getParameter (Param::osc1Volume);

    setNormalised (Param::osc1Pan, 0.25f);
    EXPECT_FLOAT_EQ (reads.normalised (Param::osc1Pan, false, groupsRead), 0.25f);
    EXPECT_FLOAT_EQ (reads.value (Param::osc1Pan, false, groupsRead), pan->denormalise (0.25f));

    // A value stored between two reads (the host, or a mapped controller just before a note
    // starts) is read by the next read.
    pan->setValue (pan->denormalise (0.75f));
    EXPECT_FLOAT_EQ (reads.normalised (Param::osc1Pan, false, groupsRead), 0.75f);
    EXPECT_FLOAT_EQ (reads.value (Param::osc1Pan, false, groupsRead), pan->denormalise (0.75f));
    pan->setValueFromAudioThread (pan->denormalise (0.5f));
    EXPECT_FLOAT_EQ (reads.normalised (Param::osc1Pan, false, groupsRead), 0.5f);

    // A smoothed read gives the tick's step, and a new tick the next one.
    for (int tick = 0; tick < 3; ++tick)
    {
        engine->advanceTick();
        const float kept = reads.normalised (Param::osc1Pan, true, groupsRead);
        EXPECT_EQ (kept, engine->getNormalisedParameter (Param::osc1Pan, true, true));
        EXPECT_EQ (reads.normalised (Param::osc1Pan, true, groupsRead), kept);
    }

    // A modulated parameter follows its sources within the sub-block (each voice has its own).
    OneSourceModulation modulation (0.1f);
    auto& source = modulation.source;
    auto& target = modulation.target;
    setNormalised (Param::osc1Volume, 0.5f);
    volume->setModulation (&target);
    EXPECT_FLOAT_EQ (reads.normalised (Param::osc1Volume, true, groupsRead), 0.6f);
    source = 0.3f;
    EXPECT_FLOAT_EQ (reads.normalised (Param::osc1Volume, true, groupsRead), 0.8f);
    EXPECT_FLOAT_EQ (reads.value (Param::osc1Volume, true, groupsRead), volume->denormalise (0.8f));
    volume->setModulation (nullptr);
}

TEST_F (VoiceTest, VoicesSharingTheirScratchSoundAsEachAlone)
{
    // Two voices of one instance share the parts no voice keeps between its sub-blocks (wave
    // build scratch, phase rotations, most spectral effects). At different keys and FX
    // amounts (velocity drives the amounts), through every spectral FX mode in turn with
    // the subs and the harmonic filter on, each renders bit for bit what it renders alone:
    // nothing one voice's wave build leaves in the shared parts reaches the other.
    for (int k = 0; k < 3; ++k)
    {
        setValue (Param::osc1Power + k, 1.0f);
        setValue (Param::osc1Unison + k, 3.0f);
        setNormalised (Param::osc1SubOsc + k, 0.5f);
        setValue (Param::osc1PhaseMode + k, 0.0f);     // no random start phases
        aimSlot (*engine, k, Param::osc1Fx + k, ModSource::velocity, 0, 80.0f);
    }
    setValue (Param::harmFilterPower, 1.0f);
    setNormalised (Param::harmFilterBalance, 0.3f);
    SharedHarmonicTable filterTable (8192, 1);
    filterTable.renderFilterResponse (0.3f, 0.2f);

    ParameterReadCache reads (*engine);

    VoiceShare share;
    CVoice first (*engine, *matrix, reads, share), second (*engine, *matrix, reads, share);
    CVoice firstAlone (*engine, *matrix), secondAlone (*engine, *matrix);
    struct Note
    {
        CVoice& shared;
        CVoice& alone;
        int key;
        float velocity;
    };
    Note notes[] = { { first, firstAlone, 40, 0.2f }, { second, secondAlone, 71, 0.9f } };
    for (auto& note : notes)
        for (CVoice* v : { &note.shared, &note.alone })
        {
            v->setFilterSampleRate (44100.0f);
            v->start (note.key, note.velocity, false, 0.5f);
        }

    auto run = [&] (std::initializer_list<CVoice*> together, std::vector<std::vector<float>>& outputs) {
        matrix->update();
        for (CVoice* v : together)
            v->updateBlock (kSubBlockSize);
        for (CVoice* v : together)
        {
            v->setTables ({ &wavetables[0]->getActive(), &wavetables[1]->getActive(), &wavetables[2]->getActive() },
                          { &subTables[0]->getActive(), &subTables[1]->getActive(), &subTables[2]->getActive() },
                          &filterTable.getActive(), {});
            std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
            v->renderAdding (left.data(), right.data(), kSubBlockSize);
            left.insert (left.end(), right.begin(), right.end());
            outputs.push_back (left);
        }
    };

    // Each mode over more than one rebuild (2048 samples) and a fade; the oscillators each in
    // another mode.
    constexpr int blocksPerMode = 96;
    constexpr int spectralModes = (int) OscFxMode::primes + 1;
    float peak = 0.0f;
    for (int b = 0; b < blocksPerMode * spectralModes; ++b)
    {
        if (b % blocksPerMode == 0)
            for (int k = 0; k < 3; ++k)
                setValue (Param::osc1FxType + k, (float) ((b / blocksPerMode + 3 * k) % spectralModes));

        std::vector<std::vector<float>> together, alone;
        run ({ &first, &second }, together);
        run ({ &firstAlone }, alone);
        run ({ &secondAlone }, alone);
        for (size_t v = 0; v < 2; ++v)
        {
            ASSERT_EQ (0, std::memcmp (together[v].data(), alone[v].data(), together[v].size() * sizeof (float)))
                << "voice " << v << ", sub-block " << b;
            peak = std::max (peak, std::abs (together[v][0]));
        }
    }
    EXPECT_GT (peak, 0.01f);
}
