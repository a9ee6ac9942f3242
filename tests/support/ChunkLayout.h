#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace zarvo::test
{

/** Checks the chunk form ("VC2!", the text length as total length - 9, a closing zero
    byte) and hands back the XML text it holds (empty when the layout is wrong). */
inline juce::String checkedChunkText (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() <= 9)
    {
        ADD_FAILURE() << "chunk of " << chunk.getSize() << " bytes is too short";
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
    EXPECT_EQ (juce::String ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    return juce::String ((const char*) bytes + 8, chunk.getSize() - 9);
}

} // namespace zarvo::test
