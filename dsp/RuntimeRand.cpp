#include "dsp/RuntimeRand.h"

#include <cstdint>

namespace zarvo
{

namespace
{
    // Initial-exec: a plain thread_local in a library opened with dlopen is reached through
    // __tls_get_addr, which allocates the thread's block on first use.
    __attribute__ ((tls_model ("initial-exec"))) thread_local uint32_t randState = 1;
}

int runtimeRand() noexcept
{
    randState = randState * 214013u + 2531011u;
    return (int) ((randState >> 16) & 0x7fffu);
}

} // namespace zarvo
