#pragma once

#include <cstddef>

namespace zarvo::test
{

/** Counts heap allocations made on this thread while an instance is alive. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;
};

} // namespace zarvo::test
