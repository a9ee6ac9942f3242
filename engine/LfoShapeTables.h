#pragma once

#include "dsp/LookupTables.h"

namespace zarvo
{

/*  The LFO shapes: one period in entries 0..4095 and entry 4096 equal to entry 0, read by
    phase between entries (int) (phase * 4095) and the next. The triangle is the shared
    kTriangleTable. Built when the library loads (see LookupTable). */

namespace lfoShapeEntries
{
double sine (int index);
double saw (int index);
double square (int index);
double fade (int index);
} // namespace lfoShapeEntries

template <double (*Entry) (int)>
using LfoShapeTable = LookupTable<4097, Entry, TableRead::interpolated, 4095>;

/** sin (2 pi i / 4096). */
using LfoSineTable = LfoShapeTable<lfoShapeEntries::sine>;

/** A falling ramp from 1 to -1 whose jump passes through 0 over two entries: 0 at entry 0,
    about 0.5 at entry 1, 1 - i/2048 from entry 2 to 4094, about -0.5 at entry 4095. */
using LfoSawTable = LfoShapeTable<lfoShapeEntries::saw>;

/** A square wave (+1 in the first half, -1 in the second) with softened edges: each half is
    the negative of the other, so it holds odd harmonics only. It crosses zero about 2.5
    entries before each half starts (0.0279 at entry 0, 0.657 at 64, 0.9998 at 512). */
using LfoSquareTable = LfoShapeTable<lfoShapeEntries::square>;

/** One cycle of a quick rise and a slow fall: -1 at entry 0, the peak 1 at entry 670, 0.7481
    at 2048, back to -1 at 4096. */
using LfoFadeTable = LfoShapeTable<lfoShapeEntries::fade>;

extern const LfoSineTable kLfoSineTable;
extern const LfoSawTable kLfoSawTable;
extern const LfoSquareTable kLfoSquareTable;
extern const LfoFadeTable kLfoFadeTable;

} // namespace zarvo
