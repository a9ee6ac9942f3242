#pragma once

#include "StripPainters.h"

namespace zarvo::imagegen
{

/** Painters for the backgrounds: the main window, the pages, the panels and the effect slots. */
namespace PanelPainters
{
    /** Step column of the glitch and arpeggiator pages: four groups of four steps. */
    int stepX (int step);

    FramePainter mainBackground();
    FramePainter harmonicEditorBackground();
    FramePainter glitchPage();
    FramePainter arpPage();
    FramePainter effectsPage();
    FramePainter matrixPage();
    FramePainter lfoPanel (bool vibrato);
    FramePainter msegPanel (bool steps);
    /** Ten frames, one per effect panel variant, for slot column 1, 2 or 3. */
    FramePainter effectSlots (int column);
    FramePainter effectOrderTiles();
    FramePainter pageTabs();
}

} // namespace zarvo::imagegen
