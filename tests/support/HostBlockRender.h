#pragma once

// Drives a whole plug-in through its processBlock as a host does: timed MIDI fed to the
// blocks it falls in, block lengths chosen per call, the output and the MIDI the plug-in sent
// back collected at absolute sample positions.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace zarvo::test
{

struct TimedMessage
{
    int position; // samples from the start of the render
    juce::MidiMessage message;
};

struct HostRender
{
    std::vector<float> left, right;
    std::vector<TimedMessage> sent;

    float peak (int from = 0, int to = -1) const
    {
        float p = 0.0f;
        const int end = to < 0 ? (int) left.size() : std::min (to, (int) left.size());
        for (int i = std::max (0, from); i < end; ++i)
            p = std::max ({ p, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
        return p;
    }

    /** The first sample whose level reaches the threshold, or -1. */
    int onset (float threshold) const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (std::abs (left[i]) >= threshold || std::abs (right[i]) >= threshold)
                return (int) i;
        return -1;
    }

    bool allFinite() const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                return false;
        return true;
    }

    int countSent (const std::function<bool (const juce::MidiMessage&)>& which) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += which (s.message) ? 1 : 0;
        return n;
    }
};

/** Renders total samples in blocks whose lengths blockLength(call index) gives, with the
    messages (positions from the start) fed to the blocks they fall in. beforeBlock, when
    given, runs before each block with the block's start. */
inline HostRender renderThroughHost (juce::AudioProcessor& plugin, const std::vector<TimedMessage>& input, int total,
                                     const std::function<int (int)>& blockLength,
                                     const std::function<void (int)>& beforeBlock = {})
{
    HostRender result;
    result.left.reserve ((size_t) total);
    result.right.reserve ((size_t) total);
    juce::AudioBuffer<float> audio;
    int position = 0;
    for (int call = 0; position < total; ++call)
    {
        const int n = std::max (1, std::min (blockLength (call), total - position));
        if (beforeBlock)
            beforeBlock (position);
        audio.setSize (2, n, false, false, true);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& m : input)
            if (m.position >= position && m.position < position + n)
                midi.addEvent (m.message, m.position - position);
        plugin.processBlock (audio, midi);
        for (const auto metadata : midi)
            result.sent.push_back ({ position + metadata.samplePosition, metadata.getMessage() });
        for (int i = 0; i < n; ++i)
        {
            result.left.push_back (audio.getSample (0, i));
            result.right.push_back (audio.getSample (1, i));
        }
        position += n;
    }
    return result;
}

} // namespace zarvo::test
