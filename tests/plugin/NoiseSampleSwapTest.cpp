// The noise sample and the tables replaced again and again while chords sound: the voices
// read only copies that no writer touches while they hold them. The sanitizer build stops at
// a read of freed memory; tools/tsan.sh runs this too and stops at a read racing a write.

#include "core/BlockIds.h"
#include "core/EngineStateSupport.h"
#include "core/ParameterIds.h"
#include "engine/NoiseSampleRecord.h"
#include "engine/SubOscShapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
constexpr int blockSize = 256;

/** Stereo records of growing lengths, each a frame longer than the last, so that every
    write gives the copy it lands in new storage and frees the old. */
class GrowingRecords
{
public:
    explicit GrowingRecords (int longest) : left ((size_t) longest), right ((size_t) longest)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = (float) (i % 200) / 100.0f - 1.0f;
            right[i] = -left[i];
        }
    }

    const std::vector<unsigned char>& make (int frames)
    {
        storeNoiseSample (record, frames, 44100.0f, left.data(), right.data());
        return record;
    }

private:
    std::vector<float> left, right;
    std::vector<unsigned char> record;
};

/** The host's audio thread: eight-note chords on a long release, each started two blocks
    after the last (so voices start on whatever copy is current while others still sound),
    with the noise oscillator on. */
class ChordPlayer
{
public:
    explicit ChordPlayer (EngineInstance& target) : instance (target)
    {
        instance.plugin->prepareToPlay (44100.0, blockSize);
        auto& engine = instance.engine;
        engine.getParameter (Param::noiseOscPower)->setValue (1.0f);
        engine.getParameter (Param::noiseOscOffset)->setValue (40.0f);
        auto* release = engine.getParameter (Param::ampEnvRelease);
        release->setValue (release->denormalise (0.5f));
        dispatchPendingMessages();
        audio = std::thread ([this] { play(); });
    }

    ~ChordPlayer() { stop(); }

    void stop()
    {
        playing = false;
        if (audio.joinable())
            audio.join();
    }

    int blocksPlayed() const { return blocks.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; playing; ++b)
        {
            juce::MidiBuffer midi;
            const int root = 36 + (b / 2) % 12;
            for (int k = 0; k < 8; ++k)
            {
                if (b % 2 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, root + 5 * k, (juce::uint8) 100), 8 * k);
                else
                    midi.addEvent (juce::MidiMessage::noteOff (1, root + 5 * k), 64 + 8 * k);
            }
            buffer.clear();
            instance.plugin->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                if (! std::isfinite (buffer.getMagnitude (c, 0, blockSize)))
                    finite = false;
            ++blocks;
        }
    }

    EngineInstance& instance;
    std::atomic<bool> playing { true }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};
} // namespace

TEST (NoiseSampleSwap, ReplacedUnderSoundingChordsFromTheMessageThreadAndFromAnother)
{
    EngineInstance target;
    ChordPlayer player (target);
    auto* sample = target.engine.getDataBlock (Block::noiseSample);

    // As the noise menu imports ever longer files: the block replaced, then notified.
    constexpr int writesPerThread = 4000, shortest = 64;
    GrowingRecords messageThreadRecords (shortest + writesPerThread), writerRecords (shortest + writesPerThread);
    auto importSample = [sample] (const std::vector<unsigned char>& record) {
        ASSERT_TRUE (sample->replaceData (record.data(), record.size()));
        sample->triggerAsyncUpdate();
    };
    for (int i = 0; i < writesPerThread; ++i)
    {
        importSample (messageThreadRecords.make (shortest + i));
        if (i % 64 == 0)
            dispatchPendingMessages();
    }

    // Then from a thread of its own (as a host's state load writes), with the wavetable and
    // the harmonic-filter curve changing now and then, while the message thread delivers the
    // notifications.
    std::atomic<bool> writing { true };
    std::thread writer ([&] {
        const auto square = makeSubOscShapeFlat ((int) SubOscShape::square);
        const auto sub3 = makeSubOscShapeFlat ((int) SubOscShape::sub3);
        auto* wavetable = target.engine.getDataBlock (Block::osc1Wavetable);
        auto* curve = target.engine.getDataBlock (Block::harmonicFilterCurve);
        const juce::MemoryBlock curves[] = { curve->getData(), juce::MemoryBlock (curve->getData().getSize(), true) };
        for (int i = 0; i < writesPerThread; ++i)
        {
            importSample (writerRecords.make (shortest + i));
            if (i % 16 == 0)
            {
                const auto& wave = (i / 16) % 2 == 0 ? square : sub3;
                wavetable->replaceData (wave.data(), wave.size() * sizeof (float));
                curve->replaceData (curves[(i / 16) % 2].getData(), curves[(i / 16) % 2].getSize());
            }
        }
        writing = false;
    });
    while (writing)
    {
        dispatchPendingMessages();
        std::this_thread::yield();
    }
    writer.join();

    player.stop();
    EXPECT_GT (player.blocksPlayed(), 0);
    EXPECT_TRUE (player.allFinite());
}
