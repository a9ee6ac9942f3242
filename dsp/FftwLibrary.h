#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace zarvo
{

/** One single-precision complex value, laid out as the FFT library expects it. */
struct FftComplex
{
    float re, im;
};

/** The single-precision FFT library (FFTW 2), opened at run time and kept apart from any
    other FFTW the host process may have loaded.

    FFTW 3 exports several of the same names (fftw_malloc, fftw_free, fftw_destroy_plan,
    ...). Linked the ordinary way, our calls and the library's own internal calls would bind
    to whichever copy the host loaded first, and destroying one of our plans through FFTW 3
    crashes. So the library is opened privately and reached only through the function
    pointers held here:
    - deepBind: dlopen with RTLD_LOCAL | RTLD_DEEPBIND, so the library resolves its own
      names inside itself first and exports nothing to the process;
    - separateNamespace: dlmopen into a link-map namespace of its own, for builds whose
      runtime refuses RTLD_DEEPBIND (the address sanitizer).
    The shared instance tries them in that order.

    The planner is not thread-safe: plans are created and destroyed only under planLock(),
    and never on the audio thread. Running a plan (one) is safe from any thread. */
class FftwLibrary
{
public:
    enum class Isolation { deepBind, separateNamespace };

    using PlanHandle = void*;

    /** The process-wide instance, opened on first use; null when the library is missing. */
    static FftwLibrary* getShared();

    /** Opens a private instance (for tests); null on failure. */
    static std::unique_ptr<FftwLibrary> open (Isolation isolation);

    ~FftwLibrary();

    /** Every plan creation and destruction, by any instance, goes through this one lock. */
    static std::mutex& planLock();

    Isolation getIsolation() const noexcept { return isolation; }

    // Plain calls into the library. createPlan and destroyPlan must be called under planLock().
    PlanHandle createPlan (int size, bool inverse) const noexcept;
    void destroyPlan (PlanHandle plan) const noexcept;
    void one (PlanHandle plan, FftComplex* in, FftComplex* out) const noexcept;
    FftComplex* allocate (int count) const noexcept;
    void release (FftComplex* buffer) const noexcept;

    /** Address of a function inside this instance, or null (lets a test tell copies apart). */
    void* findSymbol (const char* name) const noexcept;

private:
    FftwLibrary() = default;
    bool bind();

    Isolation isolation = Isolation::deepBind;
    void* handle = nullptr;

    using CreateFn = void* (*) (int, int, int);
    using DestroyFn = void (*) (void*);
    using OneFn = void (*) (void*, FftComplex*, FftComplex*);
    using MallocFn = void* (*) (size_t);
    using FreeFn = void (*) (void*);

    CreateFn createFn = nullptr;
    DestroyFn destroyFn = nullptr;
    OneFn oneFn = nullptr;
    MallocFn mallocFn = nullptr;
    FreeFn freeFn = nullptr;
};

/** One complex transform of a fixed size and direction with its own input and output
    buffers. Creation and destruction take the process-wide planner lock, so they belong on
    the message thread or in prepare; execute() never locks or allocates.

    Transforms are unscaled: an inverse transform of a single bin k of value 1 gives
    exp(+2 pi i k n / size). When the library cannot be opened the plan is invalid and
    execute() writes zeros. */
class FftPlan
{
public:
    enum class Direction { forward, inverse };

    FftPlan (int size, Direction direction, FftwLibrary* library = FftwLibrary::getShared());
    ~FftPlan();

    FftPlan (const FftPlan&) = delete;
    FftPlan& operator= (const FftPlan&) = delete;

    bool isValid() const noexcept { return plan != nullptr; }
    int getSize() const noexcept { return size; }

    FftComplex* getInput() noexcept { return input; }
    FftComplex* getOutput() noexcept { return output; }

    void execute() noexcept;

private:
    void releaseBuffers() noexcept;

    FftwLibrary* library;
    int size;
    FftwLibrary::PlanHandle plan = nullptr;
    FftComplex* input = nullptr;
    FftComplex* output = nullptr;

    // Used in place of the library's buffers when it could not be opened, so callers
    // always have somewhere to write.
    std::vector<FftComplex> fallback;
};

} // namespace zarvo
