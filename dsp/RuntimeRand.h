#pragma once

namespace zarvo
{

/** The program's random numbers: 0 … 32767, the sequence of the C runtime the sound was
    designed with (state · 214013 + 2531011, bits 16–30 of the state), so every "rand() /
    32767" in the sound keeps its range and spread on every platform.

    Each thread has its own state, starting as an unseeded runtime starts (state 1), so no
    thread ever waits for another. Safe on the audio thread: no lock, no allocation (the state
    lives in the thread's static TLS block, also when the library is loaded at run time). */
int runtimeRand() noexcept;

/** The largest value runtimeRand returns. */
constexpr int kRuntimeRandMax = 32767;

} // namespace zarvo
