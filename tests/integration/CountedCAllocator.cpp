// The C allocator, counted for the plug-in the integration tests load as a shared library.
//
// The unit test programs reach their own code's calls to malloc, calloc and realloc by
// linking with --wrap (support/AllocationCounter.cpp), which cannot reach a library loaded
// at run time. The plug-in's calls bind to the first definition in the process, which is this
// program's: so the program defines the three functions, each counting the call through
// AllocationCounter.cpp's __wrap_ forms, and takes the allocator itself (the sanitizer's, or
// the C library's) from the next definition, as its __real_ forms.

#include <dlfcn.h>

#include <cstddef>

extern "C"
{
void* __wrap_malloc (std::size_t);
void* __wrap_calloc (std::size_t, std::size_t);
void* __wrap_realloc (void*, std::size_t);
}

namespace
{
template <typename Function>
Function nextDefinition (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C"
{
void* __real_malloc (std::size_t size)
{
    static const auto next = nextDefinition<void* (*) (std::size_t)> ("malloc");
    return next (size);
}

void* __real_calloc (std::size_t count, std::size_t size)
{
    static const auto next = nextDefinition<void* (*) (std::size_t, std::size_t)> ("calloc");
    return next (count, size);
}

void* __real_realloc (void* p, std::size_t size)
{
    static const auto next = nextDefinition<void* (*) (void*, std::size_t)> ("realloc");
    return next (p, size);
}

void* malloc (std::size_t size) { return __wrap_malloc (size); }
void* calloc (std::size_t count, std::size_t size) { return __wrap_calloc (count, size); }
void* realloc (void* p, std::size_t size) { return __wrap_realloc (p, size); }
}
