/*
 * Stands in for the synthesizer under the host wrapper and records what the wrapper asks of it, so
 * tests can check what it forwards and in what order. Note, controller, pitch-bend, reset and
 * transport calls go into calls, each stamped with how many render calls came before it.
 * setPositions, updateBlock and render fill their own lists. render writes the constant leftLevel
 * and rightLevel, so the output shows which spans the wrapper rendered. FakePlayHead gives the
 * wrapper a position the test sets, or none at all.
 */
#pragma once

#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace zarvo::test
{

/** An engine that records what the wrapper asks of it, for checking the host shell. */
class RecordingEngine : public BaseProcessor
{
public:
    struct Call
    {
        std::string what;
        int renderIndex; // number of render calls made before this call
        int a = 0;
        float b = 0.0f;
    };

    using BaseProcessor::BaseProcessor;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void noteOn (int key, float velocity) override { log ("noteOn", key, velocity); }
    void noteOff (int key, float velocity) override { log ("noteOff", key, velocity); }
    void allNotesOff() override { log ("allNotesOff"); }
    void firstNoteOn() override { log ("firstNoteOn"); }
    void aftertouch (int key, float value) override { log ("aftertouch", key, value); }
    // Pitch bend, controllers, reset, transport, positions and block updates run the base class's
    // handling before they are logged. Note events are only logged.
    void pitchBend (float value) override { BaseProcessor::pitchBend (value); log ("pitchBend", 0, value); }
    void handleController (int c, float v) override { BaseProcessor::handleController (c, v); log ("controller", c, v); }
    void reset() override { BaseProcessor::reset(); log ("reset"); }
    void transportStarted() override { BaseProcessor::transportStarted(); log ("transportStarted"); }
    void transportStopped() override { BaseProcessor::transportStopped(); log ("transportStopped"); }
    void setPositions (float song, float key) override
    {
        BaseProcessor::setPositions (song, key);
        positions.push_back ({ song, key });
    }

    void updateBlock (int numSamples) override
    {
        BaseProcessor::updateBlock (numSamples);
        updateSizes.push_back (numSamples);
    }

    void render (float* left, float* right, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = leftLevel;
            right[i] = rightLevel;
        }
        renderSizes.push_back (numSamples);
    }

    std::vector<Call> calls;
    std::vector<std::pair<float, float>> positions;
    std::vector<int> updateSizes, renderSizes;
    float leftLevel = 0.0f, rightLevel = 0.0f;

    // Clearing renderSizes also restarts the renderIndex count at zero.
    void clearLog()
    {
        calls.clear();
        positions.clear();
        updateSizes.clear();
        renderSizes.clear();
    }

private:
    void log (const char* what, int a = 0, float b = 0.0f)
    {
        // renderIndex is the size of renderSizes at this moment, so a call logged between the
        // first and second render gets 1.
        calls.push_back ({ what, (int) renderSizes.size(), a, b });
    }
};

/** A play head answering what the test sets. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        // When answers is false, an empty Optional comes back instead of info.
        return answers ? juce::Optional<PositionInfo> (info) : juce::Optional<PositionInfo>();
    }

    PositionInfo info;
    bool answers = true;
};

} // namespace zarvo::test
