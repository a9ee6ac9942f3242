/*
 * Opens the single-precision FFT library privately and binds its three entry points by name. Each
 * library instance keeps one read-only plan per size and direction. FftPlan asks the instance for
 * that shared plan when it is built, then runs it on its own buffers, and writes zeros when there
 * is no plan. Plan creation and destruction share one process-wide mutex, which getShared also
 * holds while opening the shared instance.
 */
#include "dsp/FftwLibrary.h"

#include <sfftw.h>

#include <dlfcn.h>

#include <algorithm>

namespace zarvo
{

// FftComplex pointers go straight to the library, so both layouts must match in size.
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
        // Returns null instead of trying the other isolation, so the caller chooses the fallback.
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
        // The lambda runs once, since static initialisation is thread-safe. A separate namespace
        // is tried when deep binding fails, and a null result stays null for good.
        auto library = open (Isolation::deepBind);
        if (library == nullptr)
            library = open (Isolation::separateNamespace);
        return library.release();
    }();
    return shared;
}

FftwLibrary::~FftwLibrary()
{
    // Plans are destroyed before dlclose, while destroyFn still points into loaded code.
    if (! sharedPlans.empty())
    {
        std::lock_guard<std::mutex> guard (planLock());
        for (const auto& shared : sharedPlans)
            destroyPlan (shared.plan);
    }
    if (handle != nullptr)
        ::dlclose (handle);
}

bool FftwLibrary::bind()
{
    createFn = reinterpret_cast<CreateFn> (::dlsym (handle, "fftw_create_plan"));
    destroyFn = reinterpret_cast<DestroyFn> (::dlsym (handle, "fftw_destroy_plan"));
    oneFn = reinterpret_cast<OneFn> (::dlsym (handle, "fftw_one"));
    return createFn != nullptr && destroyFn != nullptr && oneFn != nullptr;
}

void* FftwLibrary::findSymbol (const char* name) const noexcept
{
    return ::dlsym (handle, name);
}

FftwLibrary::PlanHandle FftwLibrary::createPlan (int size, bool inverse, bool threadSafe) const noexcept
{
    // FFTW_ESTIMATE plans without timing trial transforms; FFTW_THREADSAFE is added only when
    // asked for, as shared plans are.
    return createFn (size, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE | (threadSafe ? FFTW_THREADSAFE : 0));
}

FftwLibrary::PlanHandle FftwLibrary::getSharedPlan (int size, bool inverse)
{
    std::lock_guard<std::mutex> guard (planLock());
    // The list holds one entry per size and direction requested so far. A failed creation is not
    // stored, so a later request tries again.
    for (const auto& shared : sharedPlans)
        if (shared.size == size && shared.inverse == inverse)
            return shared.plan;

    PlanHandle plan = createPlan (size, inverse, true);
    if (plan != nullptr)
        sharedPlans.push_back ({ size, inverse, plan });
    return plan;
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

//==============================================================================
FftPlan::FftPlan (int n, Direction direction, FftwLibrary* lib)
    : library (lib), size (std::max (1, n)), buffers (2 * (size_t) size, FftComplex {})
{
    // Sizes below 1 become 1. Without a library the plan stays null.
    if (library != nullptr)
        plan = library->getSharedPlan (size, direction == Direction::inverse);
}

void FftPlan::execute() noexcept
{
    // Without a plan only the output is zeroed; the input keeps what was written.
    if (plan != nullptr)
        library->one (plan, getInput(), getOutput());
    else
        std::fill_n (getOutput(), size, FftComplex {});
}

} // namespace zarvo
