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

    // Plain calls into the library. createPlan and destroyPlan must be called under planLock();
    // a plan made with threadSafe set is never written while it runs.
    PlanHandle createPlan (int size, bool inverse, bool threadSafe = false) const noexcept;
    void destroyPlan (PlanHandle plan) const noexcept;
    void one (PlanHandle plan, FftComplex* in, FftComplex* out) const noexcept;

    /** The plan of one size and direction that every transform of this instance runs:
        made on the first request and kept until the instance closes (the shared instance's
        until exit), so a transform costs its buffers only. Planned read-only, so any number
        of threads may run it at once, each on its own buffers. Takes planLock(): never on
        the audio thread. Null when the library cannot plan the size. */
    PlanHandle getSharedPlan (int size, bool inverse);

    /** Address of a function inside this instance, or null (lets a test tell copies apart). */
    void* findSymbol (const char* name) const noexcept;

private:
    FftwLibrary() = default;
    bool bind();

    struct SharedPlan
    {
        int size;
        bool inverse;
        PlanHandle plan;
    };

    Isolation isolation = Isolation::deepBind;
    void* handle = nullptr;
    std::vector<SharedPlan> sharedPlans;    // guarded by planLock()

    using CreateFn = void* (*) (int, int, int);
    using DestroyFn = void (*) (void*);
    using OneFn = void (*) (void*, FftComplex*, FftComplex*);

    CreateFn createFn = nullptr;
    DestroyFn destroyFn = nullptr;
    OneFn oneFn = nullptr;
};

/** One complex transform of a fixed size and direction with its own input and output
    buffers, run by the library's shared plan of that size and direction. Creation looks
    the plan up under the process-wide planner lock (making it the first time), so it
    belongs on the message thread or in prepare; destruction only frees the buffers;
    execute() never locks or allocates.

    Transforms are unscaled: an inverse transform of a single bin k of value 1 gives
    exp(+2 pi i k n / size). When the library cannot be opened the plan is invalid and
    execute() writes zeros. */
class FftPlan
{
public:
    enum class Direction { forward, inverse };

    FftPlan (int size, Direction direction, FftwLibrary* library = FftwLibrary::getShared());

    FftPlan (const FftPlan&) = delete;
    FftPlan& operator= (const FftPlan&) = delete;

    bool isValid() const noexcept { return plan != nullptr; }
    int getSize() const noexcept { return size; }

    FftComplex* getInput() noexcept { return buffers.data(); }
    FftComplex* getOutput() noexcept { return buffers.data() + size; }

    void execute() noexcept;

private:
    FftwLibrary* library;
    int size;
    FftwLibrary::PlanHandle plan = nullptr;     // the library's, not owned
    std::vector<FftComplex> buffers;            // input, then output
};

} // namespace zarvo
