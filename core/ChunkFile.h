#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zarvo
{

/** Files that hold a state: presets, group presets and MIDI maps are the XML chunk form
    compressed as one zlib stream; the settings file is the chunk form as it is. Every file
    is replaced atomically so a reader never sees a half-written one. */
namespace ChunkFile
{
    /** Writes bytes to a hidden temporary file beside the target, checks the write, then
        moves it over the target (up to 5 attempts, 100 ms apart). The old file stays
        untouched when anything fails. */
    bool replaceAtomically (const juce::File& target, const void* data, size_t size);

    /** One zlib stream (default level, 15-bit window) of the bytes. */
    juce::MemoryBlock compress (const void* data, size_t size);

    /** Inflates a zlib stream; false when it is not one, or inflates beyond maxSize. */
    bool decompress (const void* data, size_t size, juce::MemoryBlock& result, size_t maxSize);

    bool saveCompressed (const juce::File& file, const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> loadCompressed (const juce::File& file);

    bool savePlain (const juce::File& file, const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> loadPlain (const juce::File& file);
}

} // namespace zarvo
