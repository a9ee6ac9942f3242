// Effects that can tell when they are quiet: the rack leaves them out of silent sub-blocks
// then. Left out whenever they say so, they must sound like effects that processed every
// sub-block, through their tails, settings moved while they sleep and the signal that wakes
// them: exactly, or, for the effects that clear a tail 120 dB down instead of running it to
// its end, within 1e-6 (-120 dBFS).

#include "core/DenormalGuard.h"
#include "dsp/SubBlockSize.h"
#include "effects/CChorus.h"
#include "effects/CCompressor.h"
#include "effects/CDelay.h"
#include "effects/CDistortion.h"
#include "effects/CEqualizer.h"
#include "effects/CFlanger.h"
#include "effects/CLoFi.h"
#include "effects/CPhaser.h"
#include "effects/ReverbSelector.h"

#include "EffectSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace zarvo;

namespace
{
struct QuietCase
{
    std::string name;
    std::function<std::unique_ptr<IEffect>()> make;
    // Moves the settings while the effect sleeps (step counts sub-blocks of silence).
    std::function<void (IEffect&, int step)> changeWhileSilent;
    // How far the sleeper may stray from the effect that never sleeps.
    float tolerance = 0.0f;
    double silenceSeconds = 4.0;
    int blocksPerStep = 500;
};

void PrintTo (const QuietCase& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<IEffect> boostingEqualizer()
{
    auto eq = std::make_unique<CEqualizer>();
    eq->on = true;
    eq->mix = 1.0f;
    eq->bassGain = 0.9f;
    eq->midGain = 0.2f;
    eq->highGain = 0.7f;
    return eq;
}

std::unique_ptr<IEffect> squeezingCompressor()
{
    auto comp = std::make_unique<CCompressor>();
    comp->on = true;
    comp->mix = 1.0f;
    comp->threshold = 0.8f;
    comp->ratio = 0.9f;
    comp->attackMs = 1.0f;
    comp->releaseMs = 300.0f;
    return comp;
}

std::unique_ptr<IEffect> tubeDistortion()
{
    auto dist = std::make_unique<CDistortion>();
    dist->on = true;
    dist->mix = 0.8f;
    dist->drive = 0.6f;
    dist->fuzz = 0.5f;
    dist->tone = 0.3f;
    dist->postHighPass = 50.0f;
    dist->postLowPass = 110.0f;
    return dist;
}

std::unique_ptr<IEffect> holdingLoFi()
{
    auto loFi = std::make_unique<CLoFi>();
    loFi->on = true;
    loFi->mix = 1.0f;
    loFi->sampleRateAmount = 0.4f;    // a capture every 41 samples: not a divisor of 32
    loFi->bitDepthAmount = 0.5f;
    loFi->tone = 0.8f;
    return loFi;
}

std::unique_ptr<IEffect> echoingDelay()
{
    auto delay = std::make_unique<CDelay>();
    delay->setTempo (120.0f);
    delay->on = true;
    delay->mix = 0.7f;
    delay->leftIndex = 9;     // a sixteenth
    delay->rightIndex = 10;   // an eighth triplet
    delay->feedback = 0.1f;
    delay->width = 0.8f;
    delay->lowPass = 0.7f;
    delay->highPass = 0.3f;
    return delay;
}

template <typename Effect>
std::unique_ptr<IEffect> sweeping (float feedback)
{
    auto e = std::make_unique<Effect>();
    e->on = true;
    e->mix = 0.6f;
    e->speedMs = 700.0f;     // not a whole number of sub-blocks
    e->depth = 0.7f;
    e->width = 0.5f;
    if constexpr (! std::is_same_v<Effect, CChorus>)
        e->feedback = feedback;
    return e;
}

std::unique_ptr<IEffect> reverb (bool space)
{
    auto r = std::make_unique<ReverbSelector>();
    r->on = true;
    r->mode = space;
    r->mix = 0.5f;
    r->size = 0.3f;
    r->preDelay = 120.0f;
    r->damp = 0.5f;
    r->bass = 0.5f;
    r->treble = 0.6f;
    return r;
}

// Settings of the chorus, flanger and phaser moved while they sleep: the LFO's rate and
// width, the mix.
void moveSweep (ModulatedEffectSettings& e, int step)
{
    if (step == 3) e.speedMs = 260.0f;
    if (step == 6) e.width = 0.9f;
    if (step == 9) e.mix = 0.3f;
}

void moveReverb (IEffect& e, int step)
{
    auto& r = static_cast<ReverbSelector&> (e);
    if (step == 4) r.size = 0.2f;
    if (step == 7) r.preDelay = 40.0f;
    if (step == 9) r.mix = 0.8f;
}

constexpr float clearedTailTolerance = 1.0e-6f;

std::vector<QuietCase> quietCases()
{
    return {
        { "Equalizer", boostingEqualizer,
          [] (IEffect& e, int step) {
              auto& eq = static_cast<CEqualizer&> (e);
              if (step == 3) eq.mix = 0.4f;
              if (step == 5) eq.bassGain = 0.1f;
          } },
        { "Compressor", squeezingCompressor,
          [] (IEffect& e, int step) {
              auto& comp = static_cast<CCompressor&> (e);
              if (step == 3) comp.outputDb = 6.0f;
              if (step == 5) comp.threshold = 0.3f;
              if (step == 7) comp.mix = 0.5f;
          } },
        { "Distortion", tubeDistortion,
          [] (IEffect& e, int step) {
              auto& dist = static_cast<CDistortion&> (e);
              if (step == 3) dist.drive = 0.9f;
              if (step == 5) dist.mode = (int) DistortionMode::hard;    // the burst's stage wakes it
              if (step == 7) dist.postLowPass = 80.0f;
              if (step == 9) dist.mode = (int) DistortionMode::soft;
              if (step == 12) dist.mode = (int) DistortionMode::sine;
          } },
        { "Delay", echoingDelay,
          [] (IEffect& e, int step) {
              // The echoes have died away by step 5 of a round (11 steps); the times glide
              // for seconds after a change, so those changes come late.
              auto& delay = static_cast<CDelay&> (e);
              if (step == 2) delay.mix = 0.3f;
              if (step == 6) delay.setPosition (1.0e6f);  // a jump in the host's position
              if (step == 9) delay.setTempo (140.0f);     // both rings shrink
              if (step == 17) delay.feedback = 0.3f;
              if (step == 21) delay.rightIndex = 15;      // longer, past the slots written so far
          } },
        { "LoFi", holdingLoFi,
          [] (IEffect& e, int step) {
              auto& loFi = static_cast<CLoFi&> (e);
              if (step == 3) loFi.sampleRateAmount = 0.9f;     // the counter beyond the new period
              if (step == 4) loFi.sampleRateAmount = 0.25f;
              if (step == 6) loFi.tone = 0.2f;
              if (step == 8) loFi.mix = 0.6f;
          } },
        { "Chorus", [] { return sweeping<CChorus> (0.0f); },
          [] (IEffect& e, int step) { moveSweep (static_cast<CChorus&> (e), step); } },
        { "Flanger", [] { return sweeping<CFlanger> (0.9f); },
          [] (IEffect& e, int step) { moveSweep (static_cast<CFlanger&> (e), step); }, clearedTailTolerance },
        { "Phaser", [] { return sweeping<CPhaser> (0.8f); },
          [] (IEffect& e, int step) { moveSweep (static_cast<CPhaser&> (e), step); }, clearedTailTolerance },
        { "Space", [] { return reverb (true); }, moveReverb, clearedTailTolerance, 12.0 },
        { "Plate", [] { return reverb (false); }, moveReverb, clearedTailTolerance, 12.0 },
        // Asleep 0.8 s after the burst, the shortest reverb gets a pre-delay that reaches back
        // to the burst again (0.87 s after its end): its line still holds it, as the twin's does.
        { "SpacePreDelayReachingBackToTheBurst",
          [] {
              auto r = reverb (true);
              auto& space = static_cast<ReverbSelector&> (*r);
              space.size = 0.0f;
              space.damp = 0.0f;
              space.preDelay = 0.0f;
              return r;
          },
          [] (IEffect& e, int step) {
              if (step == 12)
                  static_cast<ReverbSelector&> (e).preDelay = 920.0f;
          },
          clearedTailTolerance, 4.0, 100 },
    };
}

bool silent (const std::vector<float>& left, const std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;
    return true;
}
} // namespace

class QuietEffects : public ::testing::TestWithParam<QuietCase> {};

TEST_P (QuietEffects, LeftOutWhileQuietTheySoundAsIfTheyNeverSlept)
{
    const DenormalGuard guard; // as on the audio thread: tails end in exact zeros
    const auto& c = GetParam();
    auto always = c.make(), sleeper = c.make();
    for (auto* e : { always.get(), sleeper.get() })
        e->setSampleRate (44100.0f);

    const int burst = 4410, quietBlocks = (int) (c.silenceSeconds * 44100) / 32;
    const auto noise = test::repeatableNoise (burst, 0.8f, 5);
    int skipped = 0, silentSteps = 0;
    std::vector<float> l1 (32), r1 (32), l2 (32), r2 (32);

    // A burst, seconds of silence with settings moving, then another burst: twice.
    for (int round = 0; round < 2; ++round)
    {
        const int blocks = burst / 32 + quietBlocks;
        for (int block = 0; block < blocks; ++block)
        {
            const bool sounding = block < burst / 32;
            for (int i = 0; i < 32; ++i)
            {
                const float x = sounding ? noise[(size_t) (block * 32 + i)] : 0.0f;
                l1[(size_t) i] = l2[(size_t) i] = x;
                r1[(size_t) i] = r2[(size_t) i] = -0.5f * x;
            }
            if (! sounding && block % c.blocksPerStep == 0)
            {
                c.changeWhileSilent (*always, silentSteps);
                c.changeWhileSilent (*sleeper, silentSteps);
                ++silentSteps;
            }
            always->parametersUpdated (32);
            sleeper->parametersUpdated (32);

            const bool inputSilent = silent (l2, r2);
            always->process (l1.data(), r1.data(), 32);
            if (inputSilent && sleeper->isQuiet (32))
            {
                sleeper->skipQuiet (32);
                ++skipped;
            }
            else
                sleeper->process (l2.data(), r2.data(), 32);

            if (c.tolerance == 0.0f)
            {
                ASSERT_EQ (l1, l2) << "round " << round << ", block " << block;
                ASSERT_EQ (r1, r2) << "round " << round << ", block " << block;
            }
            else
                for (int i = 0; i < 32; ++i)
                {
                    ASSERT_NEAR (l1[(size_t) i], l2[(size_t) i], c.tolerance) << "round " << round << ", block " << block;
                    ASSERT_NEAR (r1[(size_t) i], r2[(size_t) i], c.tolerance) << "round " << round << ", block " << block;
                }
        }
    }
    EXPECT_GT (skipped, quietBlocks / 2) << "the effect never became quiet: " << skipped;
}

INSTANTIATE_TEST_SUITE_P (Effects, QuietEffects, ::testing::ValuesIn (quietCases()),
                          [] (const auto& param) { return param.param.name; });

namespace
{
struct SleepCase
{
    std::string name;
    std::function<std::unique_ptr<IEffect>()> make;
    // The framework reverb behind "Plate" can hold a rounding residue above -120 dBFS for
    // good (up to about -94 dBFS at full size): it must still fall asleep once its output has
    // stayed below -80 dBFS long enough for any genuine tail to have fallen the rest.
    bool residue = false;
};

void PrintTo (const SleepCase& c, std::ostream* os)
{
    *os << c.name;
}

template <typename Effect>
std::unique_ptr<IEffect> fullyWet (std::unique_ptr<IEffect> effect)
{
    static_cast<Effect&> (*effect).mix = 1.0f;
    return effect;
}

std::unique_ptr<IEffect> delayWithFeedback (float feedback, float lowPass)
{
    auto delay = std::make_unique<CDelay>();
    delay->setTempo (120.0f);
    delay->on = true;
    delay->mix = 1.0f;
    delay->leftIndex = 9;
    delay->rightIndex = 10;
    delay->feedback = feedback;
    delay->width = 1.0f;
    delay->lowPass = lowPass;
    delay->highPass = 0.3f;
    return delay;
}

std::unique_ptr<IEffect> reverbAt (bool space, float size, float damping)
{
    auto r = std::make_unique<ReverbSelector>();
    r->on = true;
    r->mode = space;
    r->mix = 1.0f;
    r->size = size;
    r->damp = space ? damping : 0.5f;
    r->bass = 0.5f;
    r->treble = space ? 0.75f : 1.0f - damping;   // the plate's damping is 1 - treble
    r->preDelay = 20.0f;
    return r;
}

std::vector<SleepCase> sleepCases()
{
    std::vector<SleepCase> cases {
        { "Equalizer", boostingEqualizer },
        { "Compressor", [] { return fullyWet<CCompressor> (squeezingCompressor()); } },
        { "Distortion", [] { return fullyWet<CDistortion> (tubeDistortion()); } },
        { "LoFi", holdingLoFi },
        { "Chorus", [] { return fullyWet<CChorus> (sweeping<CChorus> (0.0f)); } },
        { "Flanger", [] { return fullyWet<CFlanger> (sweeping<CFlanger> (0.95f)); } },
        { "Phaser", [] { return fullyWet<CPhaser> (sweeping<CPhaser> (0.9f)); } },
        // Full feedback rings for as long as its filters let it: a narrow band ends it sooner.
        { "DelayWithoutFeedback", [] { return delayWithFeedback (0.0f, 0.7f); } },
        { "DelayHalfFeedback", [] { return delayWithFeedback (0.5f, 0.7f); } },
        { "DelayMostFeedback", [] { return delayWithFeedback (0.9f, 0.7f); } },
        { "DelayFullFeedbackNarrowBand", [] { return delayWithFeedback (1.0f, 0.0f); } },
    };
    for (const float size : { 0.0f, 0.4f, 1.0f })
        for (const float damping : { 0.0f, 0.5f, 0.8f })
        {
            const auto percent = [] (float x) { return std::to_string ((int) std::lround (100.0f * x)); };
            cases.push_back ({ "SpaceSize" + percent (size) + "Damp" + percent (damping),
                               [=] { return reverbAt (true, size, damping); } });
            cases.push_back ({ "PlateSize" + percent (size) + "Damping" + percent (damping),
                               [=] { return reverbAt (false, size, damping); }, true });
        }
    cases.push_back ({ "SpaceSize0Damp100", [] { return reverbAt (true, 0.0f, 1.0f); } });
    cases.push_back ({ "PlateSize100Damping100", [] { return reverbAt (false, 1.0f, 1.0f); }, true });
    return cases;
}
} // namespace

class EffectsFallAsleep : public ::testing::TestWithParam<SleepCase> {};

// A loud burst, then silence, in sub-blocks as the rack runs them, beside a twin that is never
// left out. The effect must fall asleep (left out of every later sub-block, so its output is
// exact zero) no later than two seconds after the twin's output last reached -120 dBFS, or,
// holding only a rounding residue, 20 seconds after it last reached -80 dBFS; and what the
// twin still gives out once the effect sleeps must lie below that level.
TEST_P (EffectsFallAsleep, SoonAfterTheirTailEndsAndThenStayExactlySilent)
{
    const DenormalGuard guard;
    const auto& c = GetParam();
    auto twin = c.make(), sleeper = c.make();
    for (auto* e : { twin.get(), sleeper.get() })
        e->setSampleRate (44100.0f);

    constexpr int block = kSubBlockSize;
    constexpr double blockSeconds = block / 44100.0;
    const float level = c.residue ? 1.0e-4f : 1.0e-6f;
    const double allowance = c.residue ? 20.0 : 2.0;
    const int burstBlocks = 4410 / block, mostBlocks = (int) (90.0 / blockSeconds);
    const auto noise = test::repeatableNoise (burstBlocks * block, 0.8f, 7);

    int lastLoud = 0, asleepFrom = -1, lastBlock = 0;
    std::vector<float> l1 (block), r1 (block), l2 (block), r2 (block);
    for (int b = 0; b < mostBlocks && (asleepFrom < 0 || b < asleepFrom + (int) (2.5 / blockSeconds)); ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const float x = b < burstBlocks ? noise[(size_t) (b * block + i)] : 0.0f;
            l1[(size_t) i] = l2[(size_t) i] = x;
            r1[(size_t) i] = r2[(size_t) i] = -0.5f * x;
        }
        twin->parametersUpdated (block);
        sleeper->parametersUpdated (block);
        twin->process (l1.data(), r1.data(), block);
        float twinPeak = 0.0f;
        for (int i = 0; i < block; ++i)
            twinPeak = std::max ({ twinPeak, std::fabs (l1[(size_t) i]), std::fabs (r1[(size_t) i]) });
        if (! (twinPeak < level))
            lastLoud = b;

        const bool inputSilent = b >= burstBlocks;
        if (inputSilent && sleeper->isQuiet (block))
        {
            sleeper->skipQuiet (block);
            if (asleepFrom < 0)
                asleepFrom = b;
        }
        else
        {
            sleeper->process (l2.data(), r2.data(), block);
            asleepFrom = -1;
        }
        lastBlock = b;
    }

    ASSERT_GE (asleepFrom, 0) << "still awake after " << lastBlock * blockSeconds << " s";
    EXPECT_LE (asleepFrom * blockSeconds, (lastLoud + 1) * blockSeconds + allowance)
        << "output below " << level << " from " << (lastLoud + 1) * blockSeconds << " s";
    EXPECT_LT (lastLoud, asleepFrom) << "asleep at " << asleepFrom * blockSeconds << " s";
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectsFallAsleep, ::testing::ValuesIn (sleepCases()),
                          [] (const auto& param) { return param.param.name; });
