#pragma once

// A host's play head with its transport running at 120 bpm, at a time the test sets before
// each block.

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo::test
{

class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    juce::int64 timeInSamples = 0;
};

} // namespace zarvo::test
