#pragma once

#include <cstddef>

namespace zarvo::test
{

/** Counts the mutexes locked on this thread while an instance is alive, the plug-in's own
    among them (CountedMutexLock.cpp). */
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();

    std::size_t count() const;
};

} // namespace zarvo::test
