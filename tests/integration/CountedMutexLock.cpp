// Mutex locks, counted for the plug-in the integration tests load as a shared library.
//
// The plug-in's calls to pthread_mutex_lock bind to the first definition in the process,
// which is this program's: it counts the call on threads that run a LockCounter and locks
// through the next definition (the sanitizer's, or the C library's).

#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t locks = 0;

using LockFunction = int (*) (pthread_mutex_t*);

LockFunction nextLock() noexcept
{
    static const auto next = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return next;
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    return nextLock() (mutex);
}

namespace zarvo::test
{

LockCounter::LockCounter()
{
    locks = 0;
    counting = true;
}

LockCounter::~LockCounter()
{
    counting = false;
}

std::size_t LockCounter::count() const
{
    return locks;
}

} // namespace zarvo::test
