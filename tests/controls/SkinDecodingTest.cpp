/*
 * Checks that skin images decoded from embedded resources match JUCE's own loader byte for byte,
 * whether decoded whole or in bands of rows. It also checks that a tall knob strip decodes only
 * the rows asked for, that threads asking for the same rows at once end with a complete image,
 * that film strips of one name share a single decode, and that an unknown name gives an empty
 * image. SkinImage::getDecodedPixelCount is static, so each test measures its difference around
 * calls rather than its absolute value.
 */
#include "controls/FilmStrip.h"
#include "controls/SkinImage.h"
#include "core/EmbeddedImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace zarvo::test
{
namespace
{

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Format and bounds are compared first, because the row loop reads the left image's size for
    // both.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);
    // Only width × pixelStride bytes of each row are compared, so any padding past the pixels in a
    // line is ignored.
    const auto rowBytes = (size_t) (left.width * left.pixelStride);
    for (int y = 0; y < left.height; ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), rowBytes) != 0)
            return false;
    return true;
}

bool rowIsZero (const juce::Image& image, int y)
{
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    const auto* line = bits.getLinePointer (y);
    // Rows that were never decoded are expected to stay all zero bytes.
    return std::all_of (line, line + bits.width * bits.pixelStride, [] (juce::uint8 byte) { return byte == 0; });
}

// The tallest strip of the skin: a knob of many frames, the kind decoded frame by frame.
juce::String tallestImage()
{
    juce::String tallest;
    int height = 0;
    for (const auto& name : getEmbeddedResourceNames())
    {
        SkinImage image (name);
        // Only a strictly taller image replaces the choice, so among equal heights the first name
        // wins.
        if (image.getImage().getHeight() > height)
        {
            height = image.getImage().getHeight();
            tallest = name;
        }
    }
    return tallest;
}

TEST (SkinDecoding, EveryImageHoldsThePixelsOfJucesReaderWhetherDecodedWholeOrInPieces)
{
    const auto names = getEmbeddedResourceNames();
    ASSERT_FALSE (names.isEmpty());
    // A fixed seed makes the shuffled band order the same on every run.
    std::mt19937 random (7);
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto expected = loadEmbeddedImage (name);
        ASSERT_TRUE (expected.isValid());

        SkinImage whole (name);
        whole.prepareAll();
        EXPECT_TRUE (whole.isComplete());
        EXPECT_TRUE (samePixels (whole.getImage(), expected));
        // The two defaults differ (-1 and -2), so the property missing on either side fails the
        // check.
        EXPECT_EQ (whole.getImage().getProperties()->getWithDefault ("originalImageHadAlpha", -1),
                   expected.getProperties()->getWithDefault ("originalImageHadAlpha", -2));

        // Bands of rows in a shuffled order, the way frames are first drawn.
        SkinImage pieces (name);
        const int height = pieces.getImage().getHeight();
        // With a height of 100, band is 6 and the last band runs from 96 to 102, past the bottom,
        // so prepareRows is given ends beyond the image.
        const int band = std::max (1, height / 16);
        std::vector<int> tops;
        for (int top = 0; top < height; top += band)
            tops.push_back (top);
        std::shuffle (tops.begin(), tops.end(), random);
        for (int top : tops)
            pieces.prepareRows (top, top + band);
        EXPECT_TRUE (pieces.isComplete());
        EXPECT_TRUE (samePixels (pieces.getImage(), expected));
    }
}

TEST (SkinDecoding, AKnobStripDecodesOnlyTheFramesAskedFor)
{
    const auto name = tallestImage();
    SkinImage strip (name);
    const int width = strip.getImage().getWidth();
    const int frameHeight = width; // the knobs' frames are square
    // Frames are square, so at least 100 frames are required for frame 50 and both its neighbours
    // to exist.
    ASSERT_GE (strip.getImage().getHeight(), 100 * frameHeight) << name;

    const auto before = SkinImage::getDecodedPixelCount();
    strip.prepareRows (50 * frameHeight, 51 * frameHeight);
    strip.prepareRows (50 * frameHeight, 51 * frameHeight); // already there: nothing more
    // The count must rise by exactly one frame's pixels: the second call finds the rows already
    // decoded.
    EXPECT_EQ (SkinImage::getDecodedPixelCount() - before, (std::int64_t) width * frameHeight);
    EXPECT_FALSE (strip.isComplete());
    // The middle rows of frames 49 and 51 stay untouched, so decoding did not spill into the
    // neighbouring frames.
    EXPECT_TRUE (rowIsZero (strip.getImage(), 49 * frameHeight + frameHeight / 2));
    EXPECT_TRUE (rowIsZero (strip.getImage(), 51 * frameHeight + frameHeight / 2));

    const auto expected = loadEmbeddedImage (name);
    const juce::Rectangle<int> frame (0, 50 * frameHeight, width, frameHeight);
    EXPECT_TRUE (samePixels (strip.getImage().getClippedImage (frame).createCopy(), expected.getClippedImage (frame).createCopy()));
}

TEST (SkinDecoding, ThreadsAskingForTheSameImageAtOnceGetItsPixels)
{
    const auto name = tallestImage();
    SkinImage strip (name);
    const int height = strip.getImage().getHeight();
    const int frameHeight = strip.getImage().getWidth();

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&strip, height, frameHeight, t]
        {
            // Each thread walks the frames from another starting point.
            const int frames = height / frameHeight;
            for (int i = 0; i < frames; ++i)
            {
                // Thread t starts a quarter of the way further along and steps 7 frames at a time;
                // with 128 frames, thread 1 visits 32, 39, 46 and so on.
                const int frame = (i * 7 + t * frames / 4) % frames;
                strip.prepareRows (frame * frameHeight, (frame + 1) * frameHeight);
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE (strip.isComplete());
    EXPECT_TRUE (samePixels (strip.getImage(), loadEmbeddedImage (name)));
}

TEST (SkinDecoding, StripsOfOneNameShareOneDecodeAndFrameStripsDecodeWhenDrawn)
{
    const auto name = tallestImage();
    const FilmStrip first (name, 256);
    const FilmStrip second (name, 256);
    // get returns one object per name, which is what lets both strips share a decode.
    EXPECT_EQ (&SkinImage::get (name), &SkinImage::get (name));

    const auto frameFromFirst = first.getFrame (3);
    const auto decoded = SkinImage::getDecodedPixelCount();
    const auto frameFromSecond = second.getFrame (3);
    // The second strip finds frame 3 already decoded, so the counter does not move.
    EXPECT_EQ (SkinImage::getDecodedPixelCount(), decoded); // shown once, shared after
    EXPECT_TRUE (samePixels (frameFromFirst.createCopy(), frameFromSecond.createCopy()));

    // A frame strip cut from an undecoded frame decodes nothing until it is drawn, then shows
    // exactly that frame.
    const auto frameStrip = second.createFrameStrip (200);
    EXPECT_EQ (SkinImage::getDecodedPixelCount(), decoded);
    juce::Image drawn (juce::Image::ARGB, first.getFrameWidth(), first.getFrameHeight(), true);
    {
        juce::Graphics g (drawn);
        // Frame 0 of the frame strip is frame 200 of the source, and it is decoded only now, on
        // drawing.
        frameStrip->drawFrame (g, 0, drawn.getBounds());
    }
    const auto expected = loadEmbeddedImage (name).getClippedImage (
        { 0, 200 * first.getFrameHeight(), first.getFrameWidth(), first.getFrameHeight() }).createCopy();
    EXPECT_TRUE (samePixels (drawn, expected));
}

TEST (SkinDecoding, AnUnknownNameGivesAnEmptyStripThatDrawsNothing)
{
    SkinImage unknown ("no_such_image_png");
    EXPECT_FALSE (unknown.getImage().isValid());
    // An unknown name counts as complete, and prepareRows on it must simply return.
    EXPECT_TRUE (unknown.isComplete());
    unknown.prepareRows (0, 10);

    const FilmStrip strip ("no_such_image_png", 4);
    EXPECT_EQ (strip.getFrameWidth(), 0);
    EXPECT_EQ (strip.getFrameHeight(), 0);
    EXPECT_FALSE (strip.getFrame (0).isValid());
    EXPECT_FALSE (strip.createFrameStrip (1)->getImage().isValid());
}

} // namespace
} // namespace zarvo::test
