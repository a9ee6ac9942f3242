#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** Reads and writes the files the render host takes a plug-in state from: a raw state file
    (the bytes a host stores for the plug-in) and a preset file (the plug-in's state chunk
    compressed as one zlib stream). Both are untrusted: sizes are capped, a preset must be
    one complete zlib stream whose checksum matches. */
class StateFile
{
public:
    static constexpr size_t maxStateBytes = 64 * 1024 * 1024;

    /** Each returns an error text, empty on success; on failure the block is left empty. */
    static juce::String readState (const juce::File& file, juce::MemoryBlock& state);
    static juce::String readPreset (const juce::File& file, juce::MemoryBlock& state);
    static juce::String decompressPreset (const void* data, size_t size, juce::MemoryBlock& state,
                                          size_t maxContentBytes = maxStateBytes);

    /** Writes through a temporary file beside the target, replacing the target only once
        every byte is written. */
    static juce::String write (const juce::File& file, const juce::MemoryBlock& data);
};

} // namespace zarvo
