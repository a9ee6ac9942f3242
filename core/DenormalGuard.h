#pragma once

#include "dsp/Sse2.h"

namespace zarvo
{

/** For the lifetime of the guard, tiny values are flushed to zero by the processor (flush to
    zero and denormals are zero, with the denormal and underflow exceptions masked), so the
    signal paths never slow down on denormal numbers. The previous state is restored after.
    Not juce::ScopedNoDenormals, which sets only the flush bits: in a host that unmasked the
    denormal or underflow exception, our tiny values would trap. */
class DenormalGuard
{
public:
    DenormalGuard() noexcept
    {
        saved = _mm_getcsr();
        _mm_setcsr (saved | flushToZero | denormalsAreZero | denormalMask | underflowMask);
    }

    ~DenormalGuard()
    {
        _mm_setcsr (saved);
    }

    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

private:
    static constexpr unsigned int flushToZero = 0x8000;
    static constexpr unsigned int denormalsAreZero = 0x0040;
    static constexpr unsigned int denormalMask = 0x0100;
    static constexpr unsigned int underflowMask = 0x0800;
    unsigned int saved = 0;
};

} // namespace zarvo
