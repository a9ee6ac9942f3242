// What the voices read besides parameters (the wavetables and the sub oscillators' shapes)
// reaches them at the next sub-block after a change, whether the message thread has run the
// change notifications or not.

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/SubBlockSize.h"
#include "engine/CVoiceManager.h"
#include "engine/SubOscShapes.h"

#include "engine/MatrixEngine.h"
#include "engine/NoiseSampleRecord.h"
#include "support/MessagePump.h"
#include "support/NormalisedValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace zarvo;

namespace
{
class VoiceManagerHandOver : public test::MatrixEngineFixture
{
protected:
    void SetUp() override
    {
        test::MatrixEngineFixture::SetUp();
        test::dispatchPendingMessages();

        // Oscillator 1 (the only one on) starts at phase 0 every note, so that two managers
        // play the same samples from the same tables. The engine is not prepared: a value
        // set holds at once, without a glide.
        engine->getParameter (Param::osc1PhaseMode)->setValue (0.0f);
        test::dispatchPendingMessages();
    }

    std::unique_ptr<CVoiceManager> makeManager()
    {
        auto voices = std::make_unique<CVoiceManager> (*engine, engine->getModMatrix(), stealing);
        voices->setSampleRate (44100.0f);
        return voices;
    }

    /** A note through the first 0.1 s (the oscillator builds its wave at the first sample). */
    std::vector<float> play (CVoiceManager& voices)
    {
        constexpr int n = kSubBlockSize;
        std::vector<float> out;
        float left[n], right[n];
        voices.noteOn (60, 1.0f);
        for (int block = 0; block < 150; ++block)
        {
            engine->advanceTick();
            voices.updateBlock (n);
            voices.render (left, right, n);
            out.insert (out.end(), left, left + n);
            out.insert (out.end(), right, right + n);
        }
        // Until the killed voice has faded out, so that the next note plays alone.
        voices.allNotesOff();
        for (int block = 0; block < 100 && ! voices.getPool().getActive().empty(); ++block)
        {
            engine->advanceTick();
            voices.updateBlock (n);
            voices.render (left, right, n);
        }
        return out;
    }

    static float peak (const std::vector<float>& signal)
    {
        float p = 0.0f;
        for (const float x : signal)
            p = std::max (p, std::abs (x));
        return p;
    }

    static int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return (int) i;
        return a.size() == b.size() ? -1 : (int) std::min (a.size(), b.size());
    }

    std::atomic<bool> stealing { true };
};
} // namespace

TEST_F (VoiceManagerHandOver, ATableAndASubShapeChangedBeforeANoteSoundWithoutTheMessageLoop)
{
    // Oscillator 1's wavetable becomes the square spectrum and its sub plays the third shape,
    // as a host's state load sets them; no notification is delivered before the note.
    auto voices = makeManager();
    engine->getParameter (Param::osc1SubOsc)->setValue (50.0f);
    const auto square = makeSubOscShapeFlat ((int) SubOscShape::square);
    ASSERT_TRUE (engine->getDataBlock (Block::osc1Wavetable)->replaceData (square.data(), square.size() * sizeof (float)));
    engine->getParameter (Param::osc1SubOscShape)->setValue ((float) SubOscShape::sub3);
    const auto heard = play (*voices);
    ASSERT_GT (peak (heard), 0.01f);

    // A manager made afterwards reads the blocks and parameters as they stand.
    test::dispatchPendingMessages();
    voices.reset();
    auto fresh = makeManager();
    EXPECT_EQ (firstDifference (heard, play (*fresh)), -1);
}

TEST_F (VoiceManagerHandOver, AWavetableWrittenInPlaceAndPublishedSoundsAtTheNextSubBlock)
{
    // The editor's write: the bytes changed in place, then published. The note played in the
    // next sub-block builds its wave from the new content at its first sample, so that
    // sub-block is already silent for an all-zero table and sounds for the saw.
    auto voices = makeManager();
    auto* wavetable = engine->getDataBlock (Block::osc1Wavetable);
    const juce::MemoryBlock saw = wavetable->getData();
    const auto firstSubBlock = [] (const std::vector<float>& played)
    {
        return std::vector<float> (played.begin(), played.begin() + 2 * kSubBlockSize);
    };

    wavetable->getData().fillWith (0);
    wavetable->publishSharedCopy();
    EXPECT_EQ (peak (play (*voices)), 0.0f) << "an all-zero table is silent";

    // Content of another size is not taken up; the saw sounds again once it is back.
    wavetable->getData().setSize (saw.getSize() / 2);
    wavetable->publishSharedCopy();
    EXPECT_EQ (peak (play (*voices)), 0.0f);

    wavetable->getData() = saw;
    wavetable->publishSharedCopy();
    const auto heard = play (*voices);
    EXPECT_GT (peak (firstSubBlock (heard)), 0.0f) << "the saw sounds in the note's first sub-block";
    EXPECT_GT (peak (heard), 0.01f);

    wavetable->getData().fillWith (0);
    wavetable->publishSharedCopy();
    EXPECT_EQ (peak (firstSubBlock (play (*voices))), 0.0f) << "the zeros are silent from the note's first sub-block";
}

TEST_F (VoiceManagerHandOver, ANoteStartsWithinTheNoiseSampleItPlays)
{
    // "NoiseOSC Offset" at 0.6 starts a note 0.95 x 0.6^3 = 0.2052 of the way into the
    // sample it plays: frame 6,156 of a 30,000-frame sample, 24,624 of a 120,000-frame one.
    // The samples are recorded at the voices' rate and played at their own pitch, so each
    // rendered sample moves the read position on by one frame. Every note here is the first
    // after its sample was written, with no notification delivered.
    auto voices = makeManager();
    engine->getParameter (Param::noiseOscPower)->setValue (1.0f);
    test::setNormalised (*engine, Param::noiseOscOffset, 0.6f);
    auto* block = engine->getDataBlock (Block::noiseSample);
    auto load = [&] (int frames) {
        const std::vector<float> left ((size_t) frames, 0.25f), right ((size_t) frames, -0.25f);
        std::vector<unsigned char> record;
        storeNoiseSample (record, frames, 44100.0f, left.data(), right.data());
        ASSERT_TRUE (block->replaceData (record.data(), record.size()));
    };

    constexpr int n = kSubBlockSize;
    auto startFrame = [&] {
        float left[n], right[n];
        voices->noteOn (60, 1.0f);
        engine->advanceTick();
        voices->updateBlock (n);
        voices->render (left, right, n);
        const auto& active = voices->getPool().getActive();
        const double frame = active.empty() ? -1.0 : active.front()->getNoise().getPosition() - n;
        voices->allNotesOff();
        for (int b = 0; b < 100 && ! voices->getPool().getActive().empty(); ++b)
        {
            engine->advanceTick();
            voices->updateBlock (n);
            voices->render (left, right, n);
        }
        return frame;
    };

    const struct
    {
        int frames;
        double expectedStart;
    } notes[] = { { 30000, 6156.0 }, { 120000, 24624.0 }, { 120000, 24624.0 }, { 30000, 6156.0 } };
    int previousFrames = 0;
    for (const auto& note : notes)
    {
        if (note.frames != previousFrames)
            load (note.frames);
        previousFrames = note.frames;
        EXPECT_NEAR (startFrame(), note.expectedStart, 0.05) << note.frames << " frames";
    }
}
