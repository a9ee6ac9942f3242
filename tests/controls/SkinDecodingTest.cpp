#include "controls/FilmStrip.h"
#include "core/EmbeddedImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zarvo::test
{
namespace
{

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (left.width * left.pixelStride);
    for (int y = 0; y < left.height; ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), rowBytes) != 0)
            return false;
    return true;
}

TEST (SkinDecoding, TheSkinDecodedSideBySideHoldsThePixelsOfOneDecodeAtATimeAndIsKept)
{
    decodeWholeSkin();

    const auto names = getEmbeddedResourceNames();
    ASSERT_FALSE (names.isEmpty());
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto shared = loadSharedSkinImage (name);
        ASSERT_TRUE (shared.isValid());
        EXPECT_TRUE (samePixels (shared, loadEmbeddedImage (name)));

        // Later strips and a second call share these pixels: nothing is decoded again.
        decodeWholeSkin();
        EXPECT_EQ (loadSharedSkinImage (name).getPixelData(), shared.getPixelData());
        EXPECT_EQ (FilmStrip (name, 1).getImage().getPixelData(), shared.getPixelData());
    }
}

} // namespace
} // namespace zarvo::test
