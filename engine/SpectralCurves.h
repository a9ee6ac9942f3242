#pragma once

#include "dsp/LookupTable.h"

namespace zarvo
{

/*  The constant curves of the spectral effects, built when the library loads (see
    LookupTable), so no effect ever builds one on the audio thread.

    The three gain curves are monotone cubic curves through fixed points, drawn in decibels
    (their values span decades) and so never overshooting a point: each rises or falls
    steadily from one point to the next, and turns only at a point that is a peak or a dip. */

namespace tableEntries
{
double screamCurve (int index);
double noise (int index);
double wahCurve (int index);
double notchCurve (int index);
} // namespace tableEntries

/** The Screamer's resonance over 0..1, read at entry (int) (x * 100003): from 0.00206 at 0
    through 0.0242 (0.25), 0.1327 (0.5), 0.5968 (0.75) and 0.7960 (0.8) to its peak 0.881 at
    0.85, then down through 0.7724 (0.9) and 0.4271 (0.95) to 0.1696 at 1. */
using ScreamCurve = LookupTable<100004, tableEntries::screamCurve, TableRead::nearest, 100003>;

/** Fixed white noise, uniform over -1..1, read at entry (int) (x * 88199). The same values
    in every process and on every platform: each entry is a hash of its index. */
using NoiseTable = LookupTable<88200, tableEntries::noise, TableRead::nearest, 88199>;

/** Gain per 20000 / 8192 Hz bin (read by index): a resonant band-pass, 0 at bin 0, 0.00098
    at 100, 0.0061 at 200, 0.42 at 400, its peak 0.975 at 500, 0.90 at 700, 0.34 at 1000, a
    dip of 0.058 at 2000, rising to 0.14 at 8000 and staying there. */
using WahCurve = LookupTable<8192, tableEntries::wahCurve>;

/** Gain per 20000 / 8192 Hz bin (read by index): 0 at bin 0, 1 from bin 1 to 100, then down
    through 0.41 (150) and 0.093 (200) to 0.002 at 400, a dip of 0.0006 at 700, 0.002 at
    1000, up through 0.033 (2000) and 0.31 (3000) to a peak of 0.74 at 4000, and down through
    0.21 (6000) to 0.0006 at 8000, where it stays. */
using NotchCurve = LookupTable<8192, tableEntries::notchCurve>;

extern const ScreamCurve kScreamCurve;
extern const NoiseTable kNoiseTable;
extern const WahCurve kWahCurve;
extern const NotchCurve kNotchCurve;

} // namespace zarvo
