#include "dsp/FftwLibrary.h"

#include <sfftw.h>

#include <dlfcn.h>

#include <algorithm>

namespace zarvo
{

static_assert (sizeof (FftComplex) == sizeof (fftw_complex), "complex layout differs from the library's");
static_assert (sizeof (fftw_real) == sizeof (float), "the single-precision library is required");

namespace
{
constexpr const char* libraryName = "libsfftw.so.2";

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
// Both sanitizers' runtimes refuse RTLD_DEEPBIND.
constexpr bool deepBindAllowed = false;
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
constexpr bool deepBindAllowed = false;
 #else
constexpr bool deepBindAllowed = true;
 #endif
#else
constexpr bool deepBindAllowed = true;
#endif
} // namespace

std::mutex& FftwLibrary::planLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<FftwLibrary> FftwLibrary::open (Isolation isolation)
{
    std::unique_ptr<FftwLibrary> library (new FftwLibrary());
    library->isolation = isolation;

    if (isolation == Isolation::deepBind)
    {
        if (! deepBindAllowed)
            return {};
        library->handle = ::dlopen (libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    }
    else
    {
        library->handle = ::dlmopen (LM_ID_NEWLM, libraryName, RTLD_NOW | RTLD_LOCAL);
    }

    if (library->handle == nullptr || ! library->bind())
        return {};

    return library;
}

FftwLibrary* FftwLibrary::getShared()
{
    // Opened once; never closed, because plans of any instance may live until exit.
    static FftwLibrary* const shared = [] {
        std::lock_guard<std::mutex> guard (planLock());
        auto library = open (Isolation::deepBind);
        if (library == nullptr)
            library = open (Isolation::separateNamespace);
        return library.release();
    }();
    return shared;
}

FftwLibrary::~FftwLibrary()
{
    if (handle != nullptr)
        ::dlclose (handle);
}

bool FftwLibrary::bind()
{
    createFn = reinterpret_cast<CreateFn> (::dlsym (handle, "fftw_create_plan"));
    destroyFn = reinterpret_cast<DestroyFn> (::dlsym (handle, "fftw_destroy_plan"));
    oneFn = reinterpret_cast<OneFn> (::dlsym (handle, "fftw_one"));
    mallocFn = reinterpret_cast<MallocFn> (::dlsym (handle, "fftw_malloc"));
    freeFn = reinterpret_cast<FreeFn> (::dlsym (handle, "fftw_free"));
    return createFn != nullptr && destroyFn != nullptr && oneFn != nullptr
        && mallocFn != nullptr && freeFn != nullptr;
}

void* FftwLibrary::findSymbol (const char* name) const noexcept
{
    return ::dlsym (handle, name);
}

FftwLibrary::PlanHandle FftwLibrary::createPlan (int size, bool inverse) const noexcept
{
    return createFn (size, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
}

void FftwLibrary::destroyPlan (PlanHandle plan) const noexcept
{
    if (plan != nullptr)
        destroyFn (plan);
}

void FftwLibrary::one (PlanHandle plan, FftComplex* in, FftComplex* out) const noexcept
{
    oneFn (plan, in, out);
}

FftComplex* FftwLibrary::allocate (int count) const noexcept
{
    return static_cast<FftComplex*> (mallocFn ((size_t) count * sizeof (FftComplex)));
}

void FftwLibrary::release (FftComplex* buffer) const noexcept
{
    if (buffer != nullptr)
        freeFn (buffer);
}

//==============================================================================
FftPlan::FftPlan (int n, Direction direction, FftwLibrary* lib)
    : library (lib), size (std::max (1, n))
{
    if (library != nullptr)
    {
        std::lock_guard<std::mutex> guard (FftwLibrary::planLock());
        input = library->allocate (size);
        output = library->allocate (size);

        if (input != nullptr && output != nullptr)
            plan = library->createPlan (size, direction == Direction::inverse);

        if (plan == nullptr)
            releaseBuffers();
    }

    if (plan == nullptr)
    {
        fallback.assign (2 * (size_t) size, FftComplex {});
        input = fallback.data();
        output = fallback.data() + size;
        return;
    }

    std::fill_n (input, size, FftComplex {});
    std::fill_n (output, size, FftComplex {});
}

void FftPlan::releaseBuffers() noexcept
{
    if (library != nullptr && fallback.empty())
    {
        library->release (input);
        library->release (output);
    }
    input = output = nullptr;
}

FftPlan::~FftPlan()
{
    if (library == nullptr || plan == nullptr)
        return;

    std::lock_guard<std::mutex> guard (FftwLibrary::planLock());
    library->destroyPlan (plan);
    releaseBuffers();
}

void FftPlan::execute() noexcept
{
    if (plan != nullptr)
        library->one (plan, input, output);
    else
        std::fill_n (output, size, FftComplex {});
}

} // namespace zarvo
