// Switching an effect or moving it in the chain while a note is held: the output glides from
// the old chain to the new one instead of jumping, so the largest step between two samples
// around the switch stays close to the held note's own steps.

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{
constexpr int blockSize = 512;

struct Switch
{
    std::string name;
    int power;
    std::vector<std::pair<int, float>> settings; // normalised values that make the effect plain to hear
};
} // namespace

class EffectSwitchFadeTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        plugin->prepareToPlay (44100.0, blockSize);
        test::dispatchPendingMessages();
    }

    void storeOrder (const std::array<int32_t, kNumEffectKinds>& order)
    {
        uint8_t bytes[4 * kNumEffectKinds];
        for (size_t k = 0; k < order.size(); ++k)
            for (int b = 0; b < 4; ++b)
                bytes[4 * k + (size_t) b] = (uint8_t) ((uint32_t) order[k] >> (8 * b));
        ASSERT_TRUE (engine->getDataBlock (Block::effectOrder)->replaceData (bytes, sizeof (bytes)));
    }

    /** One host block through the plug-in; its left channel is appended to the output. */
    void renderBlock (int noteOn = -1)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        if (noteOn >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, noteOn, (juce::uint8) 100), 0);
        plugin->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    /** A low note of the default sound, held for a second. */
    void holdNote()
    {
        renderBlock (45);
        for (int b = 0; b < 90; ++b)
            renderBlock();
    }

    float largestStep (size_t from, size_t to) const
    {
        float largest = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < to && i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
        return largest;
    }

    /** The largest step within two sub-blocks of a change made before the next block,
        against the largest steps of the steady second before it and of the second after. */
    void expectSmoothSwitch (const std::string& what, const std::function<void()>& change)
    {
        constexpr size_t second = 86 * blockSize;
        const size_t switchAt = output.size() + (size_t) blockSize;
        renderBlock(); // one more steady block
        change();
        for (int b = 0; b < 87; ++b)
            renderBlock();

        const float steady = std::max (largestStep (switchAt - second, switchAt),
                                       largestStep (switchAt + blockSize, switchAt + blockSize + second));
        const float atSwitch = largestStep (switchAt - 2, switchAt + 64);
        EXPECT_LT (atSwitch, 1.25f * steady + 0.001f) << what << ": steady steps up to " << steady;
    }

    std::vector<float> output;
};

TEST_F (EffectSwitchFadeTest, SwitchingEachEffectOnAndOffGlidesFromOneChainToTheOther)
{
    const std::vector<Switch> switches {
        { "distortion", Param::distortionPower, { { Param::distortionMix, 1.0f }, { Param::distortionDrive, 1.0f } } },
        { "lo-fi", Param::loFiPower, { { Param::loFiMix, 1.0f }, { Param::loFiBitDepth, 1.0f } } },
        { "chorus", Param::chorusPower, { { Param::chorusMix, 1.0f }, { Param::chorusDepth, 1.0f } } },
        { "phaser", Param::phaserPower, { { Param::phaserMix, 1.0f }, { Param::phaserFeedback, 1.0f } } },
        { "flanger", Param::flangerPower, { { Param::flangerMix, 1.0f }, { Param::flangerFeedback, 1.0f } } },
        { "delay", Param::delayPower, { { Param::delayMix, 0.5f }, { Param::delayFeedback, 0.8f } } },
        { "reverb", Param::reverbPower, { { Param::reverbMix, 1.0f } } },
        { "equaliser", Param::eqPower, { { Param::eqMix, 1.0f }, { Param::eqBassGain, 1.0f }, { Param::eqHighGain, 0.0f } } },
        { "compressor", Param::compressorPower, { { Param::compMix, 1.0f }, { Param::compThreshold, 0.0f }, { Param::compRatio, 1.0f } } },
    };
    for (const auto& s : switches)
        for (const auto& [index, value] : s.settings)
            setNormalised (index, value);

    holdNote();
    for (const auto& s : switches)
    {
        expectSmoothSwitch (s.name + " on", [&] { setNormalised (s.power, 1.0f); });
        expectSmoothSwitch (s.name + " off", [&] { setNormalised (s.power, 0.0f); });
    }

    // "FX Power" with the distortion on.
    setNormalised (Param::distortionPower, 1.0f);
    for (int b = 0; b < 90; ++b)
        renderBlock();
    expectSmoothSwitch ("FX Power off", [&] { setNormalised (Param::fxPower, 0.0f); });
    expectSmoothSwitch ("FX Power on", [&] { setNormalised (Param::fxPower, 1.0f); });
}

TEST_F (EffectSwitchFadeTest, ReorderingTheSoundingEffectsGlidesThroughTheChange)
{
    setNormalised (Param::distortionMix, 1.0f);
    setNormalised (Param::distortionDrive, 1.0f);
    setNormalised (Param::eqMix, 1.0f);
    setNormalised (Param::eqBassGain, 1.0f);
    setNormalised (Param::eqHighGain, 0.0f);
    setNormalised (Param::distortionPower, 1.0f);
    setNormalised (Param::eqPower, 1.0f);

    holdNote();

    expectSmoothSwitch ("equaliser before distortion", [&] { storeOrder ({ 8, 1, 2, 3, 4, 5, 6, 0, 7 }); });
    expectSmoothSwitch ("distortion before equaliser", [&] { storeOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }); });
}
