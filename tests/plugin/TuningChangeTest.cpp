// A change of the reference tuning heard in the notes that are playing and in those that
// start after it.

#include "dsp/MathConstants.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"
#include "support/ScopedReferenceTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zarvo;

namespace
{
constexpr double rate = 44100.0;

// Key 69 at the default "Master Tune" of -12 semitones plays note 57.
constexpr int key = 69;
constexpr double note = 57.0;

/** The hertz of a note: the reference tuning times 2^((n - 69) / 12), the note read
    255000/254999 sharp as the pitch table's index places it. */
double hertzOf (double n, double tuning)
{
    return tuning * std::pow (2.0, (n * 255000.0 / 254999.0 - 69.0) / 12.0);
}

/** The level of one frequency in a Hann-windowed stretch of samples (Goertzel). */
double levelAt (const std::vector<float>& x, double hertz)
{
    const double coefficient = 2.0 * std::cos (2.0 * kPi * hertz / rate);
    const auto n = x.size();
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) (n - 1));
        const double s0 = x[i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
}

/** The frequency of the strongest component between low and high hertz, to 0.01 Hz. */
double strongestBetween (const std::vector<float>& x, double low, double high)
{
    double best = low;
    for (const double step : { 0.5, 0.01 })
    {
        const double from = step == 0.5 ? low : best - 0.5, to = step == 0.5 ? high : best + 0.5;
        double bestLevel = -1.0;
        for (double f = from; f <= to; f += step)
            if (const double level = levelAt (x, f); level > bestLevel)
            {
                bestLevel = level;
                best = f;
            }
    }
    return best;
}

class TuningChangeTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
        engine->setSampleRate ((float) rate);
    }

    /** Renders the engine's left output for a number of samples, in 32-sample sub-blocks. */
    std::vector<float> render (int samples)
    {
        std::vector<float> out;
        float left[32], right[32];
        for (int done = 0; done < samples; done += 32)
        {
            engine->updateBlock (32);
            engine->render (left, right, 32);
            out.insert (out.end(), left, left + 32);
        }
        return out;
    }

    /** The fundamental heard over the next 0.4 s, after 0.1 s for the wave to follow. */
    double fundamental()
    {
        render (4410);
        // The window's main lobe is 10.8 Hz wide: the search range holds one fundamental of
        // every tuning from 420 to 460 Hz, and no other harmonic.
        return strongestBetween (render (16384), 190.0, 250.0);
    }

    test::ScopedReferenceTuning tuning;
};

TEST_F (TuningChangeTest, AHeldNoteMovesToTheNewTuning)
{
    engine->noteOn (key, 0.8f);
    EXPECT_NEAR (fundamental(), hertzOf (note, 440.0), 0.05) << "220 Hz at the default tuning";

    tuning.set (460.0f);
    EXPECT_NEAR (fundamental(), hertzOf (note, 460.0), 0.05) << "230 Hz while the key is still held";
}

TEST_F (TuningChangeTest, AKeyPlayedAgainSoundsAtTheNewTuning)
{
    // Played, released until its voice has gone, the tuning changed, then the same key again.
    engine->noteOn (key, 0.8f);
    render (8192);
    engine->noteOff (key, 0.0f);
    for (int i = 0; i < 200 && engine->getLiveVoiceCount() > 0; ++i)
        render (4410);
    ASSERT_EQ (engine->getLiveVoiceCount(), 0);

    for (const float hertz : { 420.0f, 460.0f })
    {
        tuning.set (hertz);
        engine->noteOn (key, 0.8f);
        EXPECT_NEAR (fundamental(), hertzOf (note, hertz), 0.05) << hertz;
        engine->noteOff (key, 0.0f);
        for (int i = 0; i < 200 && engine->getLiveVoiceCount() > 0; ++i)
            render (4410);
    }
}

} // namespace
