#pragma once

#include <cstdio>
#include <cstdlib>

// The sanitizer build holds every kept read, every KeptReads value and the standing matrix
// routing against a fresh one.
#ifndef ZARVO_CHECK_KEPT_READS
 #define ZARVO_CHECK_KEPT_READS 0
#endif

namespace zarvo
{

#if ZARVO_CHECK_KEPT_READS
/** A kept read differs from a fresh one while no write is under way: something it depends
    on changed without moving its change stamps. Stops the program where it happened. */
[[noreturn, gnu::noinline, gnu::cold]] inline void keptReadWentStale() noexcept
{
    std::fputs ("A kept parameter read differs from a fresh read: its change stamps did not move\n", stderr);
    std::abort();
}
#endif

} // namespace zarvo
