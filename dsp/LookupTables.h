#pragma once

#include "dsp/LookupTable.h"

namespace zarvo
{

/*  Constant curves shared by the oscillators, spectral effects, modulators, filters and
    editor commands, built when the library loads (see LookupTable). Lookups by position
    limit the position to 0..1, and a position that is not a number reads the start of the
    table. */

namespace tableEntries
{
double logCurve (int index);
double expCurve (int index);
double powerCurve (int index);
double sine (int index);
double triangle (int index);
double fade (int index);
} // namespace tableEntries

/** log10 (1 + (10^2.5 - 1) x) / 2.5 over 0..1, rising steeply from 0 to 1; read by position
    as entry (int) (x * 100002), without interpolation. */
using LogCurve = LookupTable<100003, tableEntries::logCurve, TableRead::nearest, 100002>;

/** (10^(2.5 x) - 1) / (10^2.5 - 1) over 0..1, the inverse of the log curve: the harmonic
    editor draws a bar up to height y by storing this magnitude. Read by position as entry
    (int) (x * 100002), without interpolation. */
using ExpCurve = LookupTable<100003, tableEntries::expCurve, TableRead::nearest, 100002>;

/** x * 100^(x - 1) over 0..1, rising slowly from 0 to 1 (the last three entries are 1); read
    by position as entry (int) (x * 100002), without interpolation. */
using PowerCurve = LookupTable<100004, tableEntries::powerCurve, TableRead::nearest, 100002>;

/** One sine cycle over entries 0..1023 (entry 1024 is 0); read by position t, sin (2 pi t) is
    interpolated between entries (int) (t * 1023) and the next. */
using SineTable = LookupTable<1025, tableEntries::sine, TableRead::interpolated, 1023>;

/** A triangle of period 4096: 0 at entry 0, 1 at 1024, 0 at 2048, -1 at 3072, 0 at 4096.
    Read by position, one cycle is interpolated over entries 0..4095. */
using TriangleTable = LookupTable<4097, tableEntries::triangle, TableRead::interpolated, 4095>;

/** A cross-fade weight by position: a raised-cosine-like rise from 0 to 1 over entries 0..48,
    then 1 up to entry 4096; read by position x between entries (int) (x * 4095) and the next,
    so every position from 48/4095 on weighs 1. */
using FadeCurve = LookupTable<4097, tableEntries::fade, TableRead::interpolated, 4095>;

extern const LogCurve kLogCurve;
extern const ExpCurve kExpCurve;
extern const PowerCurve kPowerCurve;
extern const SineTable kSineTable;
extern const TriangleTable kTriangleTable;
extern const FadeCurve kFadeCurve;

} // namespace zarvo
