// Draws every image of the plug-in's skin into PNG files.
//
//   ZarvoImageGen <resource folder>            writes all images
//   ZarvoImageGen --preview <folder> [<resources>]  writes mock-ups of the window built from them
//                                                (from the written PNG files when a folder is given)

#include "ImageTable.h"
#include "PngFile.h"
#include "Preview.h"
#include "Skin.h"

#include <iostream>

namespace
{
    using namespace zarvo::imagegen;

    int writeAll (const juce::File& folder)
    {
        int failures = 0;
        for (auto& e : imageTable())
        {
            if (e.frames < 1 || e.height % e.frames != 0)
            {
                std::cerr << e.name << ": height " << e.height << " does not divide into " << e.frames << " frames\n";
                ++failures;
                continue;
            }
            // Long knob strips are written indexed: their frames then compress against each other.
            if (! writePng (renderImage (e), folder.getChildFile (e.name + ".png"), e.frames >= 128))
            {
                std::cerr << e.name << ": could not be written\n";
                ++failures;
            }
        }
        std::cout << imageTable().size() << " images written to " << folder.getFullPathName() << "\n";
        return failures == 0 ? 0 : 1;
    }

    int writePreviews (const juce::File& folder)
    {
        const auto main = Preview::mainWindow();
        // Quarters at full size, for looking at details.
        for (int q = 0; q < 4; ++q)
            writePng (main.getClippedImage ({ (q % 2) * 1000, (q / 2) * 700, 1000, 700 }),
                      folder.getChildFile ("preview-main-" + juce::String (q + 1) + ".png"));
        const bool ok = writePng (main, folder.getChildFile ("preview-main.png"))
                     && writePng (Preview::lowerPages(), folder.getChildFile ("preview-pages.png"))
                     && writePng (Preview::effectSlots(), folder.getChildFile ("preview-effects.png"))
                     && writePng (Preview::harmonicEditor(), folder.getChildFile ("preview-harmonic-editor.png"))
                     && writePng (Preview::smallParts(), folder.getChildFile ("preview-parts.png"));
        std::cout << "previews written to " << folder.getFullPathName() << "\n";
        return ok ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    if (! Skin::loadFonts())
    {
        std::cerr << "Liberation Sans not found (install fonts-liberation)\n";
        return 1;
    }
    if (argc == 2)
        return writeAll (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if ((argc == 3 || argc == 4) && juce::String (argv[1]) == "--preview")
    {
        if (argc == 4)
            Preview::useImagesFrom (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
        return writePreviews (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    }
    std::cerr << "usage: ZarvoImageGen <resource folder> | --preview <folder> [resource folder]\n";
    return 2;
}
