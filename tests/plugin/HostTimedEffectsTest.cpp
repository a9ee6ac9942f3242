// What a musician hears of the tempo- and position-bound effects when the host plays the
// whole plug-in: the glitch's slices and step clock, the synced sweeps after a jump in the
// song, the delay's first echoes and the "Hard" drive's offset.

#include "core/ParameterIds.h"
#include "dsp/MathConstants.h"
#include "effects/CChorus.h"
#include "effects/CFlanger.h"
#include "effects/CGlitch.h"
#include "effects/CPhaser.h"
#include "effects/IEffect.h"
#include "support/PluginFixture.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{
constexpr int hostBlock = 512;

/** Stands in for the first effect of the rack and writes a known signal into the chain, so
    the effects after it (and the glitch after the rack) play it as the instrument's sound.
    The signal is a function of the samples since the last reset. */
class SignalSource : public IEffect
{
public:
    explicit SignalSource (std::function<float (long)> signalAt) : signal (std::move (signalAt)) {}

    void reset() noexcept override { samples = 0; }
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}
    void process (float* left, float* right, int numSamples) noexcept override
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = signal (samples++);
    }

private:
    std::function<float (long)> signal;
    long samples = 0;
};

class HostTimedEffectsTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
        // Linear from the effects to the output: the master stage only filters and scales.
        setPlain (Param::limiter, 0.0f);
    }

    void TearDown() override
    {
        plugin->releaseResources();
        PluginFixture::TearDown();
    }

    void setPlain (int index, float value) { engine->getParameter (index)->setValue (value); }
    /** The rack's first effect writes signalAt (samples since the reset) into the chain. */
    void playSignal (std::function<float (long)> signalAt)
    {
        engine->getEffectRack().replaceEffect (EffectKind::distortion, std::make_unique<SignalSource> (std::move (signalAt)));
        setPlain (Param::distortionPower, 1.0f);
    }

    void prepare (double rate)
    {
        plugin->prepareToPlay (rate, hostBlock);
        test::dispatchPendingMessages();
    }

    /** Host blocks of `size` samples until `samples` have been played; the left channel. */
    std::vector<float> play (long samples, int size = hostBlock)
    {
        std::vector<float> out;
        out.reserve ((size_t) samples);
        juce::AudioBuffer<float> buffer (2, size);
        juce::MidiBuffer midi;
        for (long done = 0; done < samples; done += size)
        {
            const int n = (int) std::min ((long) size, samples - done);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
        return out;
    }
};

double rms (const std::vector<float>& x, long from, long to)
{
    double sum = 0.0;
    for (long i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (double) (to - from));
}
} // namespace

/*  RPT 2 plays the first quarter of every "1/8" step four times. The source plays a 1 kHz tone
    whose level changes from step to step, so a slice taken from the wrong step shows as a
    level jump inside the step: the first and the third quarter of each step must sound alike.
    At 44.1 kHz a step (11025 samples) is not a multiple of four. */
class GlitchSlicesAtRate : public HostTimedEffectsTest, public ::testing::WithParamInterface<double> {};

TEST_P (GlitchSlicesAtRate, EveryStepRepeatsItsOwnFirstSlice)
{
    const double rate = GetParam();
    const long step = std::lround (0.25 * rate);                 // 1/8 at 120 bpm
    playSignal ([rate, step] (long n) {
        const float level = (n / step) % 2 == 0 ? 0.05f : 0.2f;
        return level * (float) std::sin (kTwoPi * 1000.0 * (double) n / rate);
    });
    setPlain (Param::glitchPower, 1.0f);
    setPlain (Param::glitchPrePostFx, 0.0f);                     // after the rack
    setPlain (Param::glitchSpeed, 12.0f);                        // 1/8
    setNormalised (Param::glitchMix, 1.0f);
    setPlain (Param::glitchRpOn, 1.0f);
    for (int p : { Param::glitchLpOn, Param::glitchHpOn, Param::glitchSrOn, Param::glitchBtOn, Param::glitchGtOn })
        setPlain (p, 0.0f);
    for (int s = 0; s < 16; ++s)
        setPlain (Param::glitchRpt01 + s, 2.0f);
    prepare (rate);

    const auto out = play (12 * step);
    const long quarter = step / 4;
    for (long k = 2; k < 12; ++k)
    {
        const double first = rms (out, k * step + quarter / 4, k * step + 3 * quarter / 4);
        const double third = rms (out, k * step + 2 * quarter + quarter / 4, k * step + 2 * quarter + 3 * quarter / 4);
        ASSERT_NEAR (first / third, 1.0, 0.05) << rate << " Hz, step " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, GlitchSlicesAtRate, ::testing::Values (44100.0, 48000.0, 96000.0));

/*  A minute at 120 bpm: the "1/8" steps end on the host's beat grid (every 11025 samples at
    44.1 kHz) within a sample, also after 240 steps. */
TEST_F (HostTimedEffectsTest, GlitchStepsStayOnTheBeat)
{
    setPlain (Param::glitchPower, 1.0f);
    setPlain (Param::glitchSpeed, 12.0f);
    setPlain (Param::glitchNumSteps, 16.0f);
    prepare (44100.0);

    const long step = 11025;
    const long boundary = 240 * step;
    play (boundary - 8);
    const int before = engine->getGlitch().getStep();
    long changedAt = -1;
    for (long n = boundary - 8; n < boundary + 8 && changedAt < 0; ++n)
    {
        play (1, 1);
        if (engine->getGlitch().getStep() != before)
            changedAt = n + 1;                                  // the first sample of the next step
    }
    ASSERT_GE (changedAt, 0) << "no step ended near sample " << boundary;
    EXPECT_LE (std::abs (changedAt - boundary), 1) << changedAt;
    EXPECT_EQ (before, 239 % 16);
}

/*  Synced "1/4" at 120 bpm and 44.1 kHz is a 22050-sample period. After the host jumps, the
    sweep's phase at the end of the block is the song position's: frac ((P + 512) / 22050). */
TEST_F (HostTimedEffectsTest, SyncedSweepsRealignAfterTheHostJumps)
{
    test::FakePlayHead head;
    head.info.setBpm (120.0);
    head.info.setIsPlaying (true);
    plugin->setPlayHead (&head);

    for (int p : { Param::chorusPower, Param::phaserPower, Param::flangerPower, Param::chorusSync, Param::phaserSync, Param::flangerSync })
        setPlain (p, 1.0f);
    for (int p : { Param::chorusSpeed, Param::phaserSpeed, Param::flangerSpeed })
        setPlain (p, 15.0f);
    prepare (44100.0);

    auto& rack = engine->getEffectRack();
    const CEffectLfo* lfos[] = { &static_cast<CChorus*> (rack.getEffect (EffectKind::chorus))->getLfo(),
                                 &static_cast<CPhaser*> (rack.getEffect (EffectKind::phaser))->getLfo(),
                                 &static_cast<CFlanger*> (rack.getEffect (EffectKind::flanger))->getLfo() };
    const char* names[] = { "chorus", "phaser", "flanger" };

    juce::int64 time = 0;
    for (const juce::int64 jump : { (juce::int64) 0, (juce::int64) 22050, (juce::int64) 66150, (juce::int64) 30000, (juce::int64) 7 })
    {
        time = jump;
        for (int b = 0; b < 3; ++b, time += hostBlock)
        {
            head.info.setTimeInSamples (time);
            play (hostBlock);
            const double end = (double) (time + hostBlock) / 22050.0;
            const double expected = end - std::floor (end);
            for (int e = 0; e < 3; ++e)
            {
                double difference = std::abs (lfos[e]->getPhase() - expected);
                difference = std::min (difference, 1.0 - difference);
                EXPECT_LT (difference, 1e-3) << names[e] << " after a jump to " << jump << ", block " << b
                                             << ": phase " << lfos[e]->getPhase() << ", expected " << expected;
            }
        }
    }
    plugin->setPlayHead (nullptr);
}

/*  "1/4" at 120 bpm and 44.1 kHz: an impulse comes back 22050 samples later (22049 for a
    whole delay), from the first block after the plug-in is prepared, and again after a reset. */
TEST_F (HostTimedEffectsTest, FirstEchoesComeOnTimeAfterPreparingAndAfterAReset)
{
    playSignal ([] (long n) { return n == 0 ? 0.5f : 0.0f; });
    setPlain (Param::delayPower, 1.0f);
    setPlain (Param::delayLeft, 15.0f);
    setPlain (Param::delayRight, 15.0f);
    setNormalised (Param::delayMix, 1.0f);
    setNormalised (Param::delayFeedback, 0.0f);
    setNormalised (Param::delayWidth, 1.0f);

    for (const bool viaReset : { false, true })
    {
        if (viaReset)
        {
            // A long delay first, so a time that kept its value would be far off.
            setPlain (Param::delayLeft, 27.0f);
            setPlain (Param::delayRight, 27.0f);
            play (44100);
            setPlain (Param::delayLeft, 15.0f);
            setPlain (Param::delayRight, 15.0f);
            plugin->reset();
        }
        else
        {
            prepare (44100.0);
        }

        const auto out = play (30000);
        long loudest = 1000;
        for (long i = 1000; i < 30000; ++i)
            if (std::abs (out[(size_t) i]) > std::abs (out[(size_t) loudest]))
                loudest = i;
        EXPECT_NEAR ((double) loudest, 22049.0, 3.0) << (viaReset ? "after a reset" : "after preparing");
    }
}

/*  "Hard" at full drive turns a tone into positive half-waves; what reaches the output must not
    carry their offset: its mean stays below 1 % of its RMS. */
TEST_F (HostTimedEffectsTest, HardDistortionLeavesNoOffset)
{
    prepare (44100.0);
    setPlain (Param::distortionPower, 1.0f);
    setPlain (Param::distortionMode, 3.0f);                     // "Hard"
    setNormalised (Param::distortionDrive, 1.0f);
    setNormalised (Param::distortionMix, 1.0f);
    setNormalised (Param::distortionFuzz, 0.0f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    std::vector<float> out;
    for (int b = 0; b < 200; ++b)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
    }

    // From half a second after the note started, over a second: 440 periods of A4.
    const long from = 22050, to = from + 44100;
    double mean = 0.0;
    for (long i = from; i < to; ++i)
        mean += out[(size_t) i];
    mean /= (double) (to - from);
    const double level = rms (out, from, to);
    ASSERT_GT (level, 1e-3);
    EXPECT_LT (std::abs (mean) / level, 0.01) << "mean " << mean << ", rms " << level;
}

/*  With the transport running, a synced sweep follows the host's time sample by sample: the
    same song played in blocks of 32, 512 or 8192 samples sounds the same to the last bit. A
    two-second tone (plus a little noise, so every delay tap shows) passes through one sweep
    at "1/4" (22050 samples at 44.1 kHz), starting at a song position that is not a block
    boundary of any of the three. */
struct PlayingSweepCase
{
    const char* name;
    int power, mix, sync, speed;
};

class PlayingSweepAtAnyBlockSize : public HostTimedEffectsTest, public ::testing::WithParamInterface<PlayingSweepCase> {};

TEST_P (PlayingSweepAtAnyBlockSize, RendersBitIdentically)
{
    const auto& c = GetParam();
    playSignal ([] (long n) {
        const auto noise = (float) ((n * 7919L) % 101L - 50L) * 0.0004f;
        return 0.2f * (float) std::sin (kTwoPi * 330.0 * (double) n / 44100.0) + noise;
    });
    setPlain (c.power, 1.0f);
    setPlain (c.sync, 1.0f);
    setPlain (c.speed, 15.0f);                                  // 1/4
    setNormalised (c.mix, 0.5f);

    test::FakePlayHead head;
    head.info.setBpm (120.0);
    head.info.setIsPlaying (true);
    plugin->setPlayHead (&head);

    const long length = 2 * 44100;
    const juce::int64 songStart = 1234567;
    // The first render only brings every setting to where it stays; each of the others
    // starts from a freshly prepared plug-in at the same song position.
    std::vector<std::vector<float>> renders;
    for (const int size : { 8192, 32, 512, 8192 })
    {
        plugin->prepareToPlay (44100.0, 8192);
        test::dispatchPendingMessages();
        std::vector<float> out;
        for (long done = 0; done < length; done += size)
        {
            head.info.setTimeInSamples (songStart + done);
            const auto block = play (std::min ((long) size, length - done), size);
            out.insert (out.end(), block.begin(), block.end());
        }
        renders.push_back (std::move (out));
    }
    plugin->setPlayHead (nullptr);
    renders.erase (renders.begin());

    ASSERT_GT (rms (renders[0], 0, length), 1e-3);
    for (size_t r = 1; r < renders.size(); ++r)
        for (long i = 0; i < length; ++i)
            ASSERT_EQ (renders[r][(size_t) i], renders[0][(size_t) i])
                << c.name << ": blocks of " << (r == 1 ? 512 : 8192) << " differ from 32 at sample " << i;
}

INSTANTIATE_TEST_SUITE_P (
    Sweeps, PlayingSweepAtAnyBlockSize,
    ::testing::Values (PlayingSweepCase { "chorus", Param::chorusPower, Param::chorusMix, Param::chorusSync, Param::chorusSpeed },
                       PlayingSweepCase { "phaser", Param::phaserPower, Param::phaserMix, Param::phaserSync, Param::phaserSpeed },
                       PlayingSweepCase { "flanger", Param::flangerPower, Param::flangerMix, Param::flangerSync, Param::flangerSpeed }),
    [] (const auto& row) { return std::string (row.param.name); });
