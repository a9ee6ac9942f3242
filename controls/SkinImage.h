#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvo
{

/** One embedded image of the skin, decoded as its rows are first drawn.

    The image exists in its final size and format from the start (only the PNG header is read),
    and each row is decoded the first time something asks for it. Most of the skin is knob
    strips of 128 or 256 frames that show one frame at a time: their palette indices are
    inflated as far down as a frame asked for (one byte a pixel, a quarter of the memory of
    colours), and a frame is turned into colours the first time it is drawn. Other images are
    decoded from the top as far down as a request reaches. The
    pixels are exactly those juce::ImageFileFormat::loadFrom gives.

    Every image of the process is shared by all windows, so a later window decodes nothing
    that an earlier one showed. Any thread: requests for rows are serialised per image. */
class SkinImage
{
public:
    /** The process's image of that resource name ("<image name>_png"), created on the first
        request. An unknown name gives an image that is not valid. */
    static SkinImage& get (const juce::String& resourceName);

    /** Reads the header of the embedded PNG; no pixel is decoded yet. */
    explicit SkinImage (const juce::String& resourceName);

    ~SkinImage();

    SkinImage (const SkinImage&) = delete;
    SkinImage& operator= (const SkinImage&) = delete;

    /** The image; only rows made ready hold their pixels, the others are still zero. */
    const juce::Image& getImage() const noexcept { return image; }

    /** Makes rows top .. bottom - 1 (clipped to the image) hold their decoded pixels. */
    void prepareRows (int top, int bottom);
    void prepareAll() { prepareRows (0, image.getHeight()); }
    bool isComplete() const noexcept { return complete.load (std::memory_order_acquire); }

    /** Pixels turned into colours, and palette indices inflated, by every image of the
        process so far (for the benchmarks). */
    static std::int64_t getDecodedPixelCount() noexcept;
    static std::int64_t getInflatedPixelCount() noexcept;

private:
    enum class Layout
    {
        palette,     // 8-bit palette rows: indices inflated from the top as needed, colours row by row
        rows,        // any other non-interlaced PNG: decoded from the top as needed
        interlaced   // decoded whole by JUCE's reader
    };

    void readHeader();
    void inflateIndicesTo (int bottom);
    void colourRow (int y);
    void decodeRowsTo (int bottom);
    void decodeInterlaced();
    void finish();

    const char* data = nullptr;
    int dataSize = 0;
    juce::Image image;
    Layout layout = Layout::rows;

    std::mutex lock;
    std::atomic<bool> complete { false };
    std::vector<std::uint8_t> rowReady;
    int rowsReady = 0;
    struct Inflater;
    std::unique_ptr<Inflater> inflater; // the palette rows read so far, until every row is ready
    struct RowDecoder;
    std::unique_ptr<RowDecoder> rowDecoder; // the other layout's reader, until every row is read
    std::array<juce::PixelARGB, 256> paletteColours {};
    std::uint8_t* pixels = nullptr; // the image's first line (a software image keeps its pixels in place)
    int lineStride = 0;
    int pixelStride = 0;
};

} // namespace zarvo
