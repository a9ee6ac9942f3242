#include "controls/FilmStrip.h"

#include "core/EmbeddedImages.h"

#include <map>

namespace zarvo
{

juce::Image loadSharedSkinImage (const juce::String& resourceName)
{
    // Decoding the whole skin takes longer than opening a window should: the pixels stay
    // decoded for every later window of the process.
    static std::map<juce::String, juce::Image> decoded;

    auto found = decoded.find (resourceName);
    if (found == decoded.end())
        found = decoded.emplace (resourceName, loadEmbeddedImage (resourceName)).first;
    return found->second;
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
