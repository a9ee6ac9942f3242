// Notes played through the built VST3 with the echo and room effects: their tails ring on
// after the voices have ended, and "FX Power" off gives the dry sound.

#include "HostedVst3Fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo::vst3test
{
namespace
{

class HostedEffectTailTest : public HostedVst3Fixture
{
protected:
    /** Two short notes, then silence: the left channel of three seconds. */
    std::vector<float> renderShortNotes()
    {
        juce::MidiBuffer input;
        input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        input.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), (int) (0.1 * rate));
        input.addEvent (juce::MidiMessage::noteOff (1, 60), (int) (0.25 * rate));
        input.addEvent (juce::MidiMessage::noteOff (1, 67), (int) (0.35 * rate));

        std::vector<float> left;
        RenderReport report;
        host.render (input, (juce::int64) (3.0 * rate), [&] (const juce::AudioBuffer<float>& buffer, int n)
        {
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            return true;
        }, report);
        return left;
    }

    /** A second of silence, so that every switch's consequences (the resets a Power switch
        asks for) have arrived before the notes. */
    void settle()
    {
        RenderReport report;
        host.render ({}, (juce::int64) rate, [] (const juce::AudioBuffer<float>&, int) { return true; }, report);
    }

    void setParameter (const juce::String& name, float normalised)
    {
        bool found = false;
        for (auto* parameter : host.getPlugin().getParameters())
            if (parameter->getName (256) == name)
            {
                parameter->setValue (normalised);
                found = true;
            }
        ASSERT_TRUE (found) << name;
    }

    void setEffects (float on)
    {
        for (const char* power : { "Chorus Power", "Delay Power", "Reverb Power" })
            setParameter (power, on);
        settle();
    }

    /** The first sample from which on the signal stays below the level. */
    static size_t silentFrom (const std::vector<float>& samples, float level)
    {
        size_t end = samples.size();
        while (end > 0 && std::abs (samples[end - 1]) < level)
            --end;
        return end;
    }

    static double rms (const std::vector<float>& samples, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];
        return std::sqrt (sum / (double) (to - from));
    }
};

TEST_F (HostedEffectTailTest, EchoesAndReverbRingOnAfterTheNotesAndFxPowerOffIsDry)
{
    setParameter ("Delay Mix", 0.5f);
    setParameter ("Delay Feedback", 0.6f);
    setParameter ("Reverb Mix", 0.5f);
    setParameter ("Reverb Size", 0.8f);

    // The dry sound: every effect off. Its end: the first tenth of a second at least 60 dB
    // below its loudest one.
    setEffects (0.0f);
    const auto dry = renderShortNotes();
    const size_t window = (size_t) (0.1 * rate);
    double loudest = 0.0;
    for (size_t w = 0; w + window <= dry.size(); w += window)
        loudest = std::max (loudest, rms (dry, w, w + window));
    ASSERT_GT (loudest, 0.01) << "the notes are not silent";
    size_t dryEnd = 0;
    while (dryEnd + window <= dry.size() && rms (dry, dryEnd, dryEnd + window) > 1e-3 * loudest)
        dryEnd += window;
    ASSERT_LT (dryEnd + 6 * window, dry.size()) << "the voices do not end";
    const double dryAfter = rms (dry, dryEnd, dryEnd + 5 * window);

    // With the effects on, the half second after the dry sound's end still sounds, far
    // above what is left of the dry sound.
    setEffects (1.0f);
    const auto wet = renderShortNotes();
    for (const float sample : wet)
        ASSERT_TRUE (std::isfinite (sample));
    const double wetAfter = rms (wet, dryEnd, dryEnd + 5 * window);
    EXPECT_GT (wetAfter, 1e-3);
    EXPECT_GT (wetAfter, 100.0 * dryAfter);

    // "FX Power" off with the effects still switched on: the dry sound again, without a
    // tail. (The voices' free-running phases differ from render to render, so levels are
    // compared, not samples; the rack's bypass itself is bit-exact in the engine's tests.)
    setParameter ("FX Power", 0.0f);
    settle();
    const auto bypassed = renderShortNotes();
    ASSERT_EQ (bypassed.size(), dry.size());
    const size_t notesEnd = (size_t) (0.35 * rate);
    EXPECT_NEAR (rms (bypassed, 0, notesEnd), rms (dry, 0, notesEnd), 0.15 * rms (dry, 0, notesEnd));
    EXPECT_LT (rms (bypassed, dryEnd, dryEnd + 5 * window), 10.0 * dryAfter);
}

} // namespace
} // namespace zarvo::vst3test
