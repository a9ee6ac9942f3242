/*
 * Writes a juce::Image to a PNG file through libpng, either as 8-bit RGB or RGBA or as an indexed
 * image with at most 256 palette entries. writePng reads every pixel un-premultiplied into an Rgba
 * quadruple and scans alpha to choose RGB over RGBA. In palette mode it counts distinct colours in
 * a histogram, builds the palette by median cut (buildPalette), refines it with k-means
 * (refinePalette) only when there were more than 256 colours, and maps each distinct colour once
 * to its nearest entry. All rows are packed into one buffer before the file is opened and written
 * row by row.
 */
#include "PngFile.h"

#include <png.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace zarvo::imagegen
{

namespace
{
    using Rgba = std::array<int, 4>;

    // One median-cut cell: distinct colours with their pixel counts, split in two until there are
    // enough cells.
    struct Box
    {
        std::vector<std::pair<Rgba, std::uint64_t>> colours; // colour and pixel count
        // Returns the channel with the widest min-to-max spread and writes that spread to range;
        // ties keep the earlier channel because of the strict comparison. Example: colours
        // (10,200,0,255) and (50,180,0,255) give spreads 40, 20, 0, 0, so it returns 0 with range
        // 40.
        int longestChannel (int& range) const
        {
            int best = 0;
            range = -1;
            for (int c = 0; c < 4; ++c)
            {
                int lo = 255, hi = 0;
                for (auto& [col, n] : colours)
                {
                    lo = std::min (lo, col[(size_t) c]);
                    hi = std::max (hi, col[(size_t) c]);
                }
                if (hi - lo > range)
                {
                    range = hi - lo;
                    best = c;
                }
            }
            return best;
        }
    };

    /** Median cut over the image's colours, weighted by pixel count: at most 256 entries. */
    std::vector<Rgba> buildPalette (const std::map<Rgba, std::uint64_t>& histogram)
    {
        std::vector<Rgba> palette;
        // With 256 or fewer distinct colours each one becomes its own entry, so every pixel maps
        // back exactly.
        if (histogram.size() <= 256)
        {
            for (auto& [col, n] : histogram)
                palette.push_back (col);
            return palette;
        }
        std::vector<Box> boxes (1);
        for (auto& entry : histogram)
            boxes[0].colours.push_back (entry);

        // Grows one box per pass until there are 256 boxes or nothing can be split.
        while (boxes.size() < 256)
        {
            // Split the box whose colours spread the furthest, weighted by how many pixels it covers.
            size_t pick = 0;
            double pickScore = -1.0;
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                if (boxes[i].colours.size() < 2)
                    continue;
                int range = 0;
                boxes[i].longestChannel (range);
                // Splitting by spread and variety (not by pixel count) keeps small, distinct
                // details such as a knob's pointer in colours of their own.
                const double score = (double) range * std::sqrt ((double) boxes[i].colours.size());
                if (score > pickScore)
                {
                    pickScore = score;
                    pick = i;
                }
            }
            // pickScore stays negative only when every box holds a single colour, so no further
            // split is possible.
            if (pickScore < 0.0)
                break;
            int range = 0;
            const int channel = boxes[pick].longestChannel (range);
            auto& cols = boxes[pick].colours;
            // Ties on the chosen channel fall back to comparing whole colours, so the order, and
            // with it the split, is the same on every run.
            std::sort (cols.begin(), cols.end(), [channel] (const auto& a, const auto& b)
            {
                return a.first[(size_t) channel] != b.first[(size_t) channel] ? a.first[(size_t) channel] < b.first[(size_t) channel]
                                                                              : a.first < b.first;
            });
            std::uint64_t total = 0, running = 0;
            for (auto& [col, n] : cols)
                total += n;
            // The split lands at the pixel-weighted median and keeps at least one colour on each
            // side. Example: counts 5, 1, 1, 1 (total 8) reach 10 ≥ 8 at i = 0, so the lower box
            // keeps the first colour and the upper box takes the other three.
            size_t split = 1;
            for (size_t i = 0; i + 1 < cols.size(); ++i)
            {
                running += cols[i].second;
                if (running * 2 >= total)
                {
                    split = i + 1;
                    break;
                }
            }
            // The upper half is appended as a new box, and the lower half stays in place.
            Box upper;
            upper.colours.assign (cols.begin() + (std::ptrdiff_t) split, cols.end());
            cols.resize (split);
            boxes.push_back (std::move (upper));
        }

        // Each entry is its box's pixel-weighted mean; weight is never zero because every split
        // leaves both boxes non-empty and every count is at least one.
        for (auto& box : boxes)
        {
            double sum[4] = {};
            double weight = 0.0;
            for (auto& [col, n] : box.colours)
            {
                for (int c = 0; c < 4; ++c)
                    sum[c] += (double) col[(size_t) c] * (double) n;
                weight += (double) n;
            }
            Rgba mean {};
            for (int c = 0; c < 4; ++c)
                mean[(size_t) c] = (int) std::lround (sum[c] / weight);
            palette.push_back (mean);
        }
        return palette;
    }

    // Declared ahead because refinePalette calls it before its definition.
    int nearest (const std::vector<Rgba>& palette, const Rgba& col);

    /** A few rounds of k-means over the distinct colours, weighted by pixel count. */
    void refinePalette (std::vector<Rgba>& palette, const std::map<Rgba, std::uint64_t>& histogram)
    {
        // Six fixed rounds: each distinct colour is assigned to its nearest entry, then each entry
        // moves to the weighted mean of its colours. An entry with no colours keeps its old value.
        for (int round = 0; round < 6; ++round)
        {
            std::vector<std::array<double, 5>> sums (palette.size(), std::array<double, 5> {});
            for (auto& [col, n] : histogram)
            {
                auto& sum = sums[(size_t) nearest (palette, col)];
                for (int c = 0; c < 4; ++c)
                    sum[(size_t) c] += (double) col[(size_t) c] * (double) n;
                sum[4] += (double) n;
            }
            for (size_t i = 0; i < palette.size(); ++i)
                if (sums[i][4] > 0.0)
                    for (int c = 0; c < 4; ++c)
                        palette[i][(size_t) c] = (int) std::lround (sums[i][(size_t) c] / sums[i][4]);
        }
    }

    int nearest (const std::vector<Rgba>& palette, const Rgba& col)
    {
        int best = 0;
        long bestDistance = -1;
        for (size_t i = 0; i < palette.size(); ++i)
        {
            long d = 0;
            for (int c = 0; c < 4; ++c)
            {
                const long diff = palette[i][(size_t) c] - col[(size_t) c];
                // Alpha error counts double. Example: being 10 off in alpha adds 200, while being
                // 10 off in red adds 100.
                d += diff * diff * (c == 3 ? 2 : 1);
            }
            // On equal distances the lower index wins.
            if (bestDistance < 0 || d < bestDistance)
            {
                bestDistance = d;
                best = (int) i;
            }
        }
        return best;
    }
}

bool writePng (const juce::Image& image, const juce::File& file, bool palette)
{
    const int w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // The break leaves only the inner loop; the outer condition then stops the scan at the first
    // non-opaque pixel.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
            {
                opaque = false;
                break;
            }

    std::vector<Rgba> colours ((size_t) w * (size_t) h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = pixels.getPixelColour (x, y); // un-premultiplied
            // Every fully transparent pixel becomes the same key, so hidden colour differences
            // don't use up palette entries.
            colours[(size_t) y * (size_t) w + (size_t) x] = c.getAlpha() == 0 ? Rgba { 0, 0, 0, 0 }
                                                                                : Rgba { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
        }

    std::vector<Rgba> paletteColours;
    std::vector<png_byte> indices;
    if (palette)
    {
        std::map<Rgba, std::uint64_t> histogram;
        for (auto& c : colours)
            ++histogram[c];
        paletteColours = buildPalette (histogram);
        // Refinement is only needed when median cut has averaged colours together.
        if (histogram.size() > 256)
            refinePalette (paletteColours, histogram);
        // nearest runs once per distinct colour rather than once per pixel, and lookup then serves
        // every pixel.
        std::map<Rgba, png_byte> lookup;
        for (auto& [col, n] : histogram)
            lookup[col] = (png_byte) nearest (paletteColours, col);
        indices.reserve (colours.size());
        for (auto& c : colours)
            indices.push_back (lookup[c]);
    }

    // Bytes per pixel: 1 for a palette index, 3 for RGB, 4 for RGBA.
    const int channels = palette ? 1 : (opaque ? 3 : 4);
    std::vector<png_byte> rows ((size_t) w * (size_t) h * (size_t) channels);
    for (int y = 0; y < h; ++y)
    {
        auto* out = rows.data() + (size_t) y * (size_t) w * (size_t) channels;
        for (int x = 0; x < w; ++x)
        {
            const size_t i = (size_t) y * (size_t) w + (size_t) x;
            if (palette)
            {
                *out++ = indices[i];
                continue;
            }
            const auto& c = colours[i];
            *out++ = (png_byte) c[0];
            *out++ = (png_byte) c[1];
            *out++ = (png_byte) c[2];
            if (! opaque)
                *out++ = (png_byte) c[3];
        }
    }

    // The result is not checked here; a directory that cannot be made shows up as an fopen
    // failure.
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
    // libpng reports errors by jumping back here, so both the libpng structures and the file are
    // released before returning false.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (fp);
        return false;
    }

    png_init_io (png, fp);
    // Maximum compression with adaptive filtering for RGB and RGBA; palette mode replaces the
    // filter choice below.
    png_set_compression_level (png, 9);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    const int colourType = palette ? PNG_COLOR_TYPE_PALETTE : (opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, colourType,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    if (palette)
    {
        // Indexed rows compress best unfiltered.
        png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        for (auto& c : paletteColours)
        {
            plte.push_back ({ (png_byte) c[0], (png_byte) c[1], (png_byte) c[2] });
            // tRNS holds one alpha per palette entry in the same order as PLTE, which lets indexed
            // pixels keep their transparency.
            trns.push_back ((png_byte) c[3]);
        }
        png_set_PLTE (png, info, plte.data(), (int) plte.size());
        png_set_tRNS (png, info, trns.data(), (int) trns.size(), nullptr);
    }
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
        png_write_row (png, rows.data() + (size_t) y * (size_t) w * (size_t) channels);
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // Success also requires fclose to succeed, since buffered data is only flushed at close.
    return std::fclose (fp) == 0;
}

} // namespace zarvo::imagegen
