/*
 * Decodes embedded PNG skin images lazily, a band of rows at a time. get keeps one SkinImage per
 * resource name in a locked registry. The constructor only reads the PNG header and allocates a
 * cleared image of the format JUCE's own reader would pick. prepareRows fills rows on demand under
 * the image's lock in one of three ways. For an 8-bit palette image it inflates pixel indices and
 * colours only the requested rows. For other non-interlaced images it decodes rows in order
 * through a libpng reader kept open and expanded to RGBA. For interlaced images JUCE's decoder
 * runs once over the whole image. When every row is done, finish frees the readers and raises the
 * complete flag. Two global counters tally pixels inflated and decoded.
 */
#include "controls/SkinImage.h"

#include "core/EmbeddedImages.h"

#include <png.h>

#include <cstring>
#include <map>
#include <memory>

namespace zarvo
{

namespace
{
// Atomic because each image fills its rows under its own lock, not a common one, while these
// totals are shared by all images.
std::atomic<std::int64_t> decodedPixels { 0 };
std::atomic<std::int64_t> inflatedPixels { 0 };

struct PngInput
{
    const unsigned char* bytes;
    size_t size;
    size_t position;
};

void readInput (png_structp png, png_bytep out, png_size_t count)
{
    auto& input = *static_cast<PngInput*> (png_get_io_ptr (png));
    // Written as a remaining-bytes test, which cannot overflow since position never passes size. A
    // short read raises a libpng error, which jumps back to the caller's setjmp.
    if (count > input.size - input.position)
        png_error (png, "truncated");
    std::memcpy (out, input.bytes + input.position, count);
    input.position += count;
}

// Errors end the read through the reader's jump buffer, without a word on stderr.
void stopReading (png_structp png, png_const_charp)
{
    // Jumps with 1, so the setjmp in the calling method returns non-zero and that method returns
    // false.
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

/** A libpng reader over embedded bytes. Each call into libpng sits in a function of its own
    that catches the library's errors (a long jump) and reports failure instead. */
class PngReader
{
public:
    // A negative size is clamped to an empty input.
    PngReader (const char* data, int size)
        : input { reinterpret_cast<const unsigned char*> (data), (size_t) juce::jmax (0, size), 0 }
    {
        png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning);
        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~PngReader()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    PngReader (const PngReader&) = delete;
    PngReader& operator= (const PngReader&) = delete;

    bool readInfo() noexcept
    {
        if (png == nullptr || info == nullptr)
            return false;
        // setjmp returns 0 now. It returns non-zero if a libpng error jumps back into this frame,
        // which becomes false.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_set_read_fn (png, &input, readInput);
       #ifdef PNG_IGNORE_ADLER32
        // The bytes are compiled into the program: their zlib checksums need no second look.
        png_set_option (png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
       #endif
        png_read_info (png, info);
        width = png_get_image_width (png, info);
        height = png_get_image_height (png, info);
        bitDepth = png_get_bit_depth (png, info);
        colourType = png_get_color_type (png, info);
        interlaced = png_get_interlace_type (png, info) != PNG_INTERLACE_NONE;
        return true;
    }

    /** The rows as JUCE's PNG reader asks for them: 8-bit red, green, blue and alpha. */
    bool expandToRgba() noexcept
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        if (bitDepth == 16)
            png_set_strip_16 (png);
        // Palette, low-bit-depth and tRNS images are expanded to full channels. The tRNS table
        // becomes an alpha channel.
        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS))
            png_set_expand (png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        // Adds an opaque 0xff alpha after the colour bytes where the rows have none, so every
        // image ends up 4 bytes per pixel.
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info (png, info);
        // Example: a 100-pixel-wide image must end with 400 bytes per row, or the transforms did
        // not give RGBA.
        return png_get_rowbytes (png, info) == (size_t) width * 4;
    }

    /** The rows as stored: one byte per pixel for an 8-bit palette image. */
    bool keepStoredRows() noexcept
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_read_update_info (png, info);
        // Without transforms, an 8-bit palette row has exactly width bytes; any other layout fails
        // this check.
        return png_get_rowbytes (png, info) == (size_t) width;
    }

    bool readRows (png_bytep first, size_t stride, png_uint_32 count) noexcept
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        // Row y goes to first + y * stride. A stride of 0 makes every row land in the same buffer.
        for (png_uint_32 y = 0; y < count; ++y)
            png_read_row (png, first + y * stride, nullptr);
        return true;
    }

    int getTransparentCount() const noexcept
    {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        // Returns 0 when the PNG has no tRNS chunk.
        if (png_get_tRNS (png, info, &alpha, &count, &colour) == 0)
            return 0;
        return count;
    }

    /** The palette's colours as JUCE's reader gives them: entries past the palette black,
        alpha from the transparency table (opaque past its end), premultiplied when the
        image has alpha. */
    void fillPalette (std::array<juce::PixelARGB, 256>& colours, bool premultiply) const noexcept
    {
        png_colorp palette = nullptr;
        int paletteSize = 0;
        if (png_get_PLTE (png, info, &palette, &paletteSize) == 0)
            paletteSize = 0;
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        png_color_16p colour = nullptr;
        // A tRNS chunk with no alpha table, as in grey or RGB images, is treated as no alpha
        // table.
        if (png_get_tRNS (png, info, &alpha, &alphaCount, &colour) == 0 || alpha == nullptr)
            alphaCount = 0;

        for (int i = 0; i < 256; ++i)
        {
            const png_color rgb = i < paletteSize ? palette[i] : png_color { 0, 0, 0 };
            auto& pixel = colours[(size_t) i];
            pixel.setARGB (i < alphaCount ? alpha[i] : (juce::uint8) 0xff, rgb.red, rgb.green, rgb.blue);
            if (premultiply)
                pixel.premultiply();
        }
    }

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;

private:
    PngInput input;
    png_structp png = nullptr;
    png_infop info = nullptr;
};
} // namespace

/** The palette layout's reader, left open between requests, and the indices it has read. */
struct SkinImage::Inflater
{
    Inflater (const char* data, int size, int imageWidth, int imageHeight)
        : reader (data, size),
          indices (new std::uint8_t[(size_t) imageWidth * (size_t) imageHeight]),
          width (imageWidth),
          height (imageHeight)
    {
        // A header or transform failure marks the inflater damaged, so readTo never reads from it.
        if (! reader.readInfo() || ! reader.keepStoredRows())
            damaged = true;
    }

    /** Reads on to row bottom - 1; a damaged image reads nothing more. */
    void readTo (int bottom)
    {
        if (damaged || bottom <= rowsRead)
            return;
        // Clamped to the image. Example: rowsRead 10, bottom 50, height 40 gives count 30.
        const int count = juce::jmin (bottom, height) - rowsRead;
        if (! reader.readRows (indices.get() + (size_t) rowsRead * (size_t) width, (size_t) width, (png_uint_32) count))
        {
            damaged = true; // the rows it stopped in stay empty rather than show a part of the image
            return;
        }
        rowsRead += count;
        // Counts only rows that were read in full.
        inflatedPixels += (std::int64_t) count * width;
    }

    // Once damaged, no row counts as present, even rows read before the failure.
    bool hasRow (int y) const noexcept { return ! damaged && y < rowsRead; }
    const std::uint8_t* row (int y) const noexcept { return indices.get() + (size_t) y * (size_t) width; }

    PngReader reader;
    std::unique_ptr<std::uint8_t[]> indices; // left unset below the rows read: never touched
    int width, height;
    int rowsRead = 0;
    bool damaged = false;
};

/** The rows layout's reader, left open between requests. */
struct SkinImage::RowDecoder
{
    // A single buffer for one expanded RGBA row, reused for every row.
    RowDecoder (const char* data, int size, int width) : reader (data, size), row ((size_t) width * 4)
    {
        if (! reader.readInfo() || ! reader.expandToRgba())
            damaged = true;
    }

    PngReader reader;
    std::vector<std::uint8_t> row; // one row of 8-bit red, green, blue and alpha
    int rowsRead = 0;
    bool damaged = false; // the rows from the one it stopped in on stay empty
};

//==============================================================================
SkinImage& SkinImage::get (const juce::String& resourceName)
{
    // Entries are never erased, so the reference returned stays valid for the rest of the program.
    static std::mutex registryLock;
    static std::map<juce::String, std::unique_ptr<SkinImage>> images;

    const std::lock_guard<std::mutex> scope (registryLock);
    // operator[] creates an empty slot for a new name, which is then filled.
    auto& slot = images[resourceName];
    if (slot == nullptr)
        slot = std::make_unique<SkinImage> (resourceName);
    return *slot;
}

SkinImage::SkinImage (const juce::String& name)
{
    // A name with no embedded resource leaves data null, and readHeader then makes no image.
    data = findEmbeddedResource (name.toRawUTF8(), dataSize);
    readHeader();
    // An image that could not be set up counts as complete at once, so prepareRows returns
    // straight away.
    if (! image.isValid())
        complete.store (true, std::memory_order_release);
}

SkinImage::~SkinImage() = default;

void SkinImage::readHeader()
{
    if (data == nullptr)
        return;
    // This reader is only for the header. Decoding later opens its own reader from the first byte
    // again.
    PngReader reader (data, dataSize);
    // A damaged header gives an empty image rather than a giant one.
    if (! reader.readInfo() || reader.width == 0 || reader.height == 0 || reader.width > 0x4000 || reader.height > 0x10000)
        return;

    // The format JUCE's reader picks: alpha when the PNG has an alpha channel or a
    // transparency table.
    const bool hasAlpha = (reader.colourType & PNG_COLOR_MASK_ALPHA) != 0 || reader.getTransparentCount() != 0;
    // Cleared on creation, so rows not yet decoded, or lost to damage, stay blank rather than
    // holding stale memory.
    image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) reader.width, (int) reader.height, true);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    // The pointer and strides are kept so later calls can write rows directly without new bitmap
    // access.
    pixels = bits.data;
    lineStride = bits.lineStride;
    pixelStride = bits.pixelStride;

    // Interlaced rows cannot be produced in order one by one, so these images use the whole-image
    // path.
    if (reader.interlaced)
        layout = Layout::interlaced;
    else if (reader.colourType == PNG_COLOR_TYPE_PALETTE && reader.bitDepth == 8)
        layout = Layout::palette;
    else
        layout = Layout::rows;

    if (layout == Layout::palette)
    {
        reader.fillPalette (paletteColours, image.hasAlphaChannel());
        // One ready flag per row, for the palette layout only.
        rowReady.assign ((size_t) reader.height, 0);
    }
}

void SkinImage::prepareRows (int top, int bottom)
{
    // The first check skips the lock once done. The second is needed because another thread may
    // have finished while this one waited for the lock.
    if (isComplete())
        return;
    const std::lock_guard<std::mutex> scope (lock);
    if (isComplete())
        return;

    if (layout == Layout::rows)
    {
        // Rows are decoded in order from row 0, so top is ignored. The image finishes only when
        // all rows are read or the decoder is damaged; damage leaves the remaining rows blank.
        decodeRowsTo (juce::jmin (image.getHeight(), bottom));
        if (! rowDecoder->damaged && rowDecoder->rowsRead < image.getHeight())
            return;
    }
    else if (layout == Layout::interlaced)
        decodeInterlaced();
    else
    {
        // Indices are inflated down to end, but only rows from top are coloured. Example: top 20,
        // bottom 30 inflates rows 0 to 29, colours 20 to 29 and leaves 0 to 19 for a later
        // request.
        const int end = juce::jmin (image.getHeight(), bottom);
        inflateIndicesTo (end);
        for (int y = juce::jmax (0, top); y < end; ++y)
        {
            if (rowReady[(size_t) y] != 0)
                continue;
            // A row the inflater does not hold, after damage, is marked ready but stays blank.
            if (inflater->hasRow (y))
                colourRow (y);
            rowReady[(size_t) y] = 1;
            ++rowsReady;
        }
        // Finishes only once every row has been marked ready exactly once.
        if (rowsReady < image.getHeight())
            return;
    }
    finish();
}

void SkinImage::inflateIndicesTo (int bottom)
{
    // Created on first use and kept open, so each request continues from the last row read.
    if (inflater == nullptr)
        inflater = std::make_unique<Inflater> (data, dataSize, image.getWidth(), image.getHeight());
    inflater->readTo (bottom);
}

void SkinImage::colourRow (int y)
{
    const int width = image.getWidth();
    const auto* source = inflater->row (y);
    auto* line = pixels + (size_t) y * (size_t) lineStride;
    // The palette colours are already premultiplied for an alpha image, so they are copied as they
    // are. An RGB image takes only the colour from each entry.
    if (image.hasAlphaChannel())
    {
        auto* dest = reinterpret_cast<juce::PixelARGB*> (line);
        for (int x = 0; x < width; ++x)
            dest[x] = paletteColours[source[x]];
    }
    else
    {
        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelRGB*> (line + x * pixelStride)->set (paletteColours[source[x]]);
    }
    decodedPixels += width;
}

void SkinImage::decodeRowsTo (int bottom)
{
    if (rowDecoder == nullptr)
        rowDecoder = std::make_unique<RowDecoder> (data, dataSize, image.getWidth());

    const int width = image.getWidth();
    const bool hasAlpha = image.hasAlphaChannel();
    auto& decoder = *rowDecoder;
    for (; ! decoder.damaged && decoder.rowsRead < bottom; ++decoder.rowsRead)
    {
        // Count 1 with stride 0 reads the next row into the single reused buffer.
        if (! decoder.reader.readRows (decoder.row.data(), 0, 1))
        {
            decoder.damaged = true;
            return;
        }
        const int y = decoder.rowsRead;
        // The conversion of JUCE's reader, pixel for pixel.
        const auto* source = decoder.row.data();
        auto* dest = pixels + (size_t) y * (size_t) lineStride;
        for (int x = 0; x < width; ++x, source += 4, dest += pixelStride)
        {
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (source[3], source[0], source[1], source[2]);
                // Premultiplied as JUCE's ARGB images expect.
                pixel->premultiply();
            }
            else
            {
                // The RGB image has no alpha, so 0 is passed and the alpha value is not stored.
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, source[0], source[1], source[2]);
            }
        }
        decodedPixels += width;
    }
}

void SkinImage::decodeInterlaced()
{
    const auto decoded = juce::ImageFileFormat::loadFrom (data, (size_t) dataSize);
    // If JUCE's decoder gives another format or size, nothing is copied. prepareRows still calls
    // finish, so the image stays blank.
    if (decoded.getFormat() != image.getFormat() || decoded.getBounds() != image.getBounds())
        return;
    const juce::Image::BitmapData source (decoded, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (pixels + (size_t) y * (size_t) lineStride, source.getLinePointer (y), (size_t) (image.getWidth() * pixelStride));
    decodedPixels += (std::int64_t) image.getWidth() * image.getHeight();
}

void SkinImage::finish()
{
    // The readers and row flags are no longer needed once every row is filled.
    inflater.reset();
    rowDecoder.reset();
    rowReady = {};
    // A release store, so a thread that reads the flag with acquire also sees the pixels written
    // before it.
    complete.store (true, std::memory_order_release);
}

std::int64_t SkinImage::getDecodedPixelCount() noexcept
{
    // A running total over all images since the program started.
    return decodedPixels.load();
}

std::int64_t SkinImage::getInflatedPixelCount() noexcept
{
    return inflatedPixels.load();
}

} // namespace zarvo
