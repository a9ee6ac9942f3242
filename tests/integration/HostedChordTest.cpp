// Chords played through the built VST3, as a DAW plays them.

#include "HostedVst3Fixture.h"

#include <cmath>
#include <vector>

namespace zarvo::vst3test
{
namespace
{

/** The level of one frequency in a Hann-windowed stretch of samples (Goertzel). */
double levelAt (const std::vector<float>& samples, double hertz, double rate)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hertz / rate;
    const double coefficient = 2.0 * std::cos (w);
    const auto n = samples.size();
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1));
        const double s0 = samples[i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / (double) n;
}

class HostedChordTest : public HostedVst3Fixture
{
protected:
    /** Renders the notes (all at the start sample, held throughout) and returns the left
        channel. */
    std::vector<float> renderHeld (std::initializer_list<int> keys, double seconds, int start = 0)
    {
        juce::MidiBuffer input;
        for (const int key : keys)
            input.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), start);

        std::vector<float> left;
        RenderReport report;
        host.render (input, (juce::int64) (seconds * rate), [&] (const juce::AudioBuffer<float>& buffer, int n)
        {
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            return true;
        }, report);
        return left;
    }

    void setParameter (const juce::String& name, float normalised)
    {
        for (auto* parameter : host.getPlugin().getParameters())
            if (parameter->getName (256) == name)
                parameter->setValue (normalised);
    }
};

TEST_F (HostedChordTest, ChordSoundsAtItsFundamentalsAnOctaveBelowConcertPitch)
{
    // "Master Tune" is -12 by default: key 69 sounds at 220 Hz, 73 at 277.2 Hz, 76 at 329.6 Hz.
    setParameter ("Max Voices", 1.0f);
    const auto left = renderHeld ({ 69, 73, 76 }, 1.0);
    ASSERT_EQ (left.size(), (size_t) rate);

    double sumSquares = 0.0;
    for (const float sample : left)
    {
        ASSERT_TRUE (std::isfinite (sample));
        sumSquares += (double) sample * sample;
    }
    EXPECT_GT (std::sqrt (sumSquares / (double) left.size()), 0.01) << "the chord is not silent";

    // After the attack: each fundamental stands well above the frequencies between them.
    const std::vector<float> held (left.begin() + (long) (0.2 * rate), left.end());
    const double between[] = { 200.0, 248.0, 303.0 };
    double loudestBetween = 0.0;
    for (const double hertz : between)
        loudestBetween = std::max (loudestBetween, levelAt (held, hertz, rate));
    for (const double hertz : { 220.0, 277.18, 329.63 })
        EXPECT_GT (levelAt (held, hertz, rate), 10.0 * loudestBetween) << hertz << " Hz";

    // Concert pitch (key 69 at 440 Hz) would put a fundamental at 440 Hz with nothing at
    // 220 Hz; here 220 Hz is the lowest partial.
    EXPECT_LT (levelAt (held, 110.0, rate), 0.1 * levelAt (held, 220.0, rate));
}

TEST_F (HostedChordTest, MonoPlaysOnlyTheNewestKey)
{
    // A new play mode silences the voices at the next sub-block: the notes come after it.
    setParameter ("Poly Mode", 0.5f); // Mono
    const auto left = renderHeld ({ 69, 76 }, 0.6, 1000);
    const std::vector<float> held (left.begin() + (long) (0.2 * rate), left.end());
    EXPECT_GT (levelAt (held, 329.63, rate), 10.0 * levelAt (held, 220.0, rate));
}

} // namespace
} // namespace zarvo::vst3test
