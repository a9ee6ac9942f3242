#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace zarvo::imagegen
{

bool writePng (const juce::Image& image, const juce::File& file)
{
    const int w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
            {
                opaque = false;
                break;
            }

    const int channels = opaque ? 3 : 4;
    std::vector<png_byte> rows ((size_t) w * (size_t) h * (size_t) channels);
    for (int y = 0; y < h; ++y)
    {
        auto* out = rows.data() + (size_t) y * (size_t) w * (size_t) channels;
        for (int x = 0; x < w; ++x)
        {
            const auto c = pixels.getPixelColour (x, y); // un-premultiplied
            *out++ = c.getRed();
            *out++ = c.getGreen();
            *out++ = c.getBlue();
            if (! opaque)
                *out++ = c.getAlpha();
        }
    }

    file.getParentDirectory().createDirectory();
    FILE* fp = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (fp == nullptr)
        return false;

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }

    png_init_io (png, fp);
    png_set_compression_level (png, 9);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
        png_write_row (png, rows.data() + (size_t) y * (size_t) w * (size_t) channels);
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return std::fclose (fp) == 0;
}

} // namespace zarvo::imagegen
