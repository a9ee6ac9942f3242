#include "controls/FilmStrip.h"

#include "core/EmbeddedImages.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

namespace zarvo
{

namespace
{
/** Decoding the whole skin takes longer than opening a window should: the pixels stay
    decoded for every later window of the process. */
std::map<juce::String, juce::Image>& decodedSkin()
{
    static std::map<juce::String, juce::Image> decoded;
    return decoded;
}

int embeddedSize (const juce::String& resourceName)
{
    int size = 0;
    findEmbeddedResource (resourceName.toRawUTF8(), size);
    return size;
}
} // namespace

juce::Image loadSharedSkinImage (const juce::String& resourceName)
{
    auto& decoded = decodedSkin();
    auto found = decoded.find (resourceName);
    if (found == decoded.end())
        found = decoded.emplace (resourceName, loadEmbeddedImage (resourceName)).first;
    return found->second;
}

void decodeWholeSkin()
{
    auto& decoded = decodedSkin();
    std::vector<std::pair<int, juce::String>> bySize;
    for (const auto& name : getEmbeddedResourceNames())
        if (decoded.find (name) == decoded.end())
            bySize.emplace_back (embeddedSize (name), name);
    if (bySize.empty())
        return;

    // The largest first, so no thread is left alone with a big one at the end.
    std::sort (bySize.begin(), bySize.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    // Each image is decoded by exactly one thread into its own slot; the map is filled on this
    // thread once they are all joined.
    std::vector<juce::Image> images (bySize.size());
    std::atomic<size_t> next { 0 };
    const auto decodeSome = [&]
    {
        for (size_t i = next++; i < bySize.size(); i = next++)
            images[i] = loadEmbeddedImage (bySize[i].second);
    };

    std::vector<std::thread> helpers;
    const int helperCount = juce::jlimit (0, 7, juce::SystemStats::getNumCpus() - 1);
    for (int i = 0; i < helperCount; ++i)
    {
        try
        {
            helpers.emplace_back (decodeSome);
        }
        catch (const std::system_error&)
        {
            break; // no more threads to be had: this one decodes the rest
        }
    }
    decodeSome();
    for (auto& helper : helpers)
        helper.join();

    for (size_t i = 0; i < bySize.size(); ++i)
        decoded.emplace (bySize[i].second, images[i]);
}

FilmStrip::FilmStrip (const juce::String& name, int frames)
    : FilmStrip (loadSharedSkinImage (name), name, frames)
{
}

FilmStrip::FilmStrip (const juce::Image& source, const juce::String& name, int frames)
    : image (source), resourceName (name), frameCount (juce::jmax (1, frames))
{
    if (image.isValid())
    {
        frameWidth = image.getWidth();
        frameHeight = image.getHeight() / frameCount;
    }
}

FilmStrip FilmStrip::fromImage (const juce::Image& source, int frames)
{
    return FilmStrip (source, {}, frames);
}

juce::Image FilmStrip::getFrame (int index) const
{
    if (! image.isValid())
        return {};
    return image.getClippedImage ({ 0, index * frameHeight, frameWidth, frameHeight });
}

std::unique_ptr<FilmStrip> FilmStrip::createFrameStrip (int index) const
{
    return std::make_unique<FilmStrip> (fromImage (getFrame (index)));
}

void FilmStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> area) const
{
    if (! image.isValid() || frameHeight <= 0 || area.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const int frame = clampFrame (index);
    // Every widget is one frame in size, so this is a plain copy of the frame.
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight);
}

} // namespace zarvo
