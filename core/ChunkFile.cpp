/*
 * Saves an XML state in its chunk form, either zlib-compressed or as it is, and loads it back.
 * Saving runs XmlChunk::write, then compress if asked, then replaceAtomically. Loading runs
 * readWholeFile, then decompress capped at XmlChunk::maxBytes if asked, then XmlChunk::read. A
 * failing step makes the call give false or nullptr.
 */
#include "core/ChunkFile.h"

#include "core/XmlChunk.h"

#include <zlib.h>

#include <limits>

namespace zarvo::ChunkFile
{

namespace
{
    bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        if (! file.existsAsFile())
            return false;
        const auto size = file.getSize();
        // Empty files and files past XmlChunk::maxBytes are refused before reading. The size check
        // after loading catches a file that changed in between.
        if (size <= 0 || (juce::uint64) size > XmlChunk::maxBytes)
            return false;
        return file.loadFileAsData (bytes) && bytes.getSize() == (size_t) size;
    }
}

bool replaceAtomically (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // A TemporaryFile deletes its file when it goes out of scope, so each early return leaves the
    // old target alone.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before its size is checked and the file is moved over
        // the target.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

juce::MemoryBlock compress (const void* data, size_t size)
{
    // compress2 is one zlib stream: deflate, 15-bit window, memory level 8, default strategy.
    auto bound = compressBound ((uLong) size);
    juce::MemoryBlock compressed (bound, false);
    // bound goes in as the worst-case size and comes out as the actual compressed size, which
    // setSize trims to.
    if (::compress2 (static_cast<Bytef*> (compressed.getData()), &bound, static_cast<const Bytef*> (data),
                     (uLong) size, Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    compressed.setSize (bound);
    return compressed;
}

bool decompress (const void* data, size_t size, juce::MemoryBlock& result, size_t maxSize)
{
    // Two bytes is the size of the zlib header. avail_in is a uInt, so larger input cannot be
    // handed over in one go.
    if (data == nullptr || size < 2 || size > std::numeric_limits<uInt>::max())
        return false;

    z_stream stream {};
    if (inflateInit2 (&stream, 15) != Z_OK)
        return false;

    stream.next_in = const_cast<Bytef*> (static_cast<const Bytef*> (data));
    stream.avail_in = (uInt) size;

    juce::MemoryOutputStream inflated;
    Bytef buffer[16384];
    int status = Z_OK;
    while (status == Z_OK)
    {
        stream.next_out = buffer;
        stream.avail_out = (uInt) sizeof (buffer);
        status = inflate (&stream, Z_NO_FLUSH);
        const auto produced = sizeof (buffer) - stream.avail_out;
        // The cap is checked before each write: with maxSize 100000, six full buffers make 98304
        // bytes, and a seventh would reach 114688, so decoding stops.
        if (inflated.getDataSize() + produced > maxSize)
        {
            status = Z_MEM_ERROR;
            break;
        }
        inflated.write (buffer, produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the stream stopped before its end
    }
    inflateEnd (&stream);

    // Only a complete stream counts; a truncated or corrupt one loads nothing.
    if (status != Z_STREAM_END || inflated.getDataSize() == 0)
        return false;
    result = inflated.getMemoryBlock();
    return true;
}

bool saveCompressed (const juce::File& file, const juce::XmlElement& element)
{
    juce::MemoryBlock chunk;
    XmlChunk::write (element, chunk);
    const auto compressed = compress (chunk.getData(), chunk.getSize());
    return replaceAtomically (file, compressed.getData(), compressed.getSize());
}

std::unique_ptr<juce::XmlElement> loadCompressed (const juce::File& file)
{
    juce::MemoryBlock bytes, chunk;
    if (! readWholeFile (file, bytes)
        || ! decompress (bytes.getData(), bytes.getSize(), chunk, XmlChunk::maxBytes))
        return nullptr;
    return XmlChunk::read (chunk.getData(), chunk.getSize());
}

bool savePlain (const juce::File& file, const juce::XmlElement& element)
{
    juce::MemoryBlock chunk;
    XmlChunk::write (element, chunk);
    return replaceAtomically (file, chunk.getData(), chunk.getSize());
}

std::unique_ptr<juce::XmlElement> loadPlain (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readWholeFile (file, bytes))
        return nullptr;
    return XmlChunk::read (bytes.getData(), bytes.getSize());
}

} // namespace zarvo::ChunkFile
