#pragma once

// Zarvo builds for x86-64, whose baseline includes SSE2: the signal code calls SSE2
// intrinsics where they pay, directly, with no guard and no scalar body beside them (such a
// body is never compiled, so it would never be tested). Every file that uses them includes
// this header, so a build for a processor without SSE2 stops here with this reason.
#if ! defined(__SSE2__)
 #error "Zarvo's signal code needs SSE2, the baseline of x86-64"
#endif

#include <emmintrin.h>
