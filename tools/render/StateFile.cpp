/*
 * Loads plug-in states from disk and writes them back. Both kinds of read go through
 * readWholeFile, which caps the size and refuses an empty file. A preset is then unpacked by
 * decompressPreset, which checks the zlib header and, at the end, the stream's Adler-32 trailer.
 * write goes through a temporary file.
 */
#include "StateFile.h"

namespace zarvo
{

namespace
{
    juce::String readWholeFile (const juce::File& file, const char* what, juce::MemoryBlock& data)
    {
        data.reset();
        if (! file.existsAsFile())
            return juce::String ("no ") + what + " at " + file.getFullPathName();
        // The size is checked before reading so an oversized file is never loaded. It is checked
        // again after the read in case the file grew in between.
        if (file.getSize() > (juce::int64) StateFile::maxStateBytes)
            return juce::String ("the ") + what + " is too large: " + file.getFullPathName();
        if (! file.loadFileAsData (data) || data.getSize() > StateFile::maxStateBytes)
        {
            data.reset();
            return juce::String ("could not read the ") + what + " " + file.getFullPathName();
        }
        if (data.isEmpty())
            return juce::String ("the ") + what + " is empty: " + file.getFullPathName();
        return {};
    }

    // Adler-32 as zlib computes it. For the single byte 0x61, a = 98 and b = 98, giving
    // 0x00620062.
    juce::uint32 adler32 (const juce::uint8* data, size_t size)
    {
        constexpr juce::uint32 modulus = 65521;
        juce::uint32 a = 1, b = 0;
        for (size_t i = 0; i < size; ++i)
        {
            a = (a + data[i]) % modulus;
            b = (b + a) % modulus;
        }
        return (b << 16) | a;
    }
}

juce::String StateFile::readState (const juce::File& file, juce::MemoryBlock& state)
{
    return readWholeFile (file, "state file", state);
}

juce::String StateFile::readPreset (const juce::File& file, juce::MemoryBlock& state)
{
    juce::MemoryBlock compressed;
    if (auto error = readWholeFile (file, "preset file", compressed); error.isNotEmpty())
        return error;
    if (auto error = decompressPreset (compressed.getData(), compressed.getSize(), state); error.isNotEmpty())
        return error + ": " + file.getFullPathName();
    return {};
}

juce::String StateFile::decompressPreset (const void* data, size_t size, juce::MemoryBlock& state,
                                          size_t maxContentBytes)
{
    state.reset();
    // A zlib stream: two header bytes, the compressed data, then the Adler-32 of the content.
    if (data == nullptr || size < 6)
        return "not a preset file (too short)";
    // The header is two bytes and the checksum four, which is why at least 6 bytes are needed. The
    // low nibble 8 marks deflate, and the two bytes read big-endian must divide by 31: 0x78 0x9C
    // is 30876, which is 31 × 996.
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if ((bytes[0] & 0x0F) != 8 || ((bytes[0] << 8) | bytes[1]) % 31 != 0)
        return "not a preset file (no zlib stream)";

    // The memory stream reads the caller's bytes without copying them, and the decompressor
    // deletes that stream when it goes.
    juce::GZIPDecompressorInputStream stream (new juce::MemoryInputStream (data, size, false), true,
                                              juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryOutputStream out;
    juce::HeapBlock<char> buffer (65536);
    for (;;)
    {
        const int n = stream.read (buffer, 65536);
        if (n <= 0)
            break;
        // The cap is tested before each write, so the content never grows past maxContentBytes.
        if (out.getDataSize() + (size_t) n > maxContentBytes)
            return "the preset's content is too large (at most " + juce::String ((juce::int64) maxContentBytes) + " bytes)";
        out.write (buffer, (size_t) n);
    }
    const auto content = out.getMemoryBlock();

    // The decompressor stops quietly on damaged or cut-off data; the stream's own checksum,
    // the file's last four bytes, tells a complete stream from a broken one.
    const auto expected = juce::ByteOrder::bigEndianInt (bytes + size - 4);
    if (content.isEmpty() || adler32 (static_cast<const juce::uint8*> (content.getData()), content.getSize()) != expected)
        return "the preset file is damaged (its compressed data does not check out)";

    state = content;
    return {};
}

juce::String StateFile::write (const juce::File& file, const juce::MemoryBlock& data)
{
    if (file.isDirectory())
        return "cannot write over a folder: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "no folder for " + file.getFullPathName();

    // The stream is closed at the end of this scope, before the temporary replaces the target. On
    // any early return the target file is left as it was.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen() || ! out.write (data.getData(), data.getSize()))
            return "could not write " + file.getFullPathName();
        out.flush();
        if (out.getStatus().failed())
            return "could not write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage();
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "could not replace " + file.getFullPathName();
    return {};
}

} // namespace zarvo
