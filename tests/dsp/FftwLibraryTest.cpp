#include "dsp/FftwLibrary.h"
#include "dsp/MathConstants.h"

#include <fftw3.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// This test process is linked with FFTW 3, as a host may be. FFTW 3 exports some of the
// same names as our FFT library (fftw_malloc, fftw_free, fftw_destroy_plan, ...), so any
// ordinary binding of ours would end up in FFTW 3 and crash on the first plan destroyed.

using namespace zarvo;

namespace
{

// Inverse transform of bin k alone (value 1): exp(+2 pi i k n / size), unscaled.
void expectSingleBinInverse (FftPlan& plan, int k)
{
    const int n = plan.getSize();
    std::fill_n (plan.getInput(), n, FftComplex {});
    plan.getInput()[k] = { 1.0f, 0.0f };
    plan.execute();
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR (plan.getOutput()[i].re, std::cos (2.0 * kPi * k * i / n), 1e-5) << i;
        ASSERT_NEAR (plan.getOutput()[i].im, std::sin (2.0 * kPi * k * i / n), 1e-5) << i;
    }
}

// FFTW 3 doing its own work in the same process.
void expectFftw3Works()
{
    const int n = 64;
    fftw_complex* buffer = fftw_alloc_complex (n);
    fftw_plan plan = fftw_plan_dft_1d (n, buffer, buffer, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i)
    {
        buffer[i][0] = std::cos (2.0 * kPi * 3 * i / n);
        buffer[i][1] = 0.0;
    }
    fftw_execute (plan);
    EXPECT_NEAR (buffer[3][0], n / 2.0, 1e-9);
    EXPECT_NEAR (buffer[4][0], 0.0, 1e-9);
    fftw_destroy_plan (plan);
    fftw_free (buffer);
}
} // namespace

TEST (FftwLibrary, SharedLibraryOpensPrivately)
{
    FftwLibrary* library = FftwLibrary::getShared();
    ASSERT_NE (library, nullptr);

#if defined (__SANITIZE_ADDRESS__)
    EXPECT_EQ (library->getIsolation(), FftwLibrary::Isolation::separateNamespace);
#else
    EXPECT_EQ (library->getIsolation(), FftwLibrary::Isolation::deepBind);
#endif

    // Our library's names are nowhere in the process's global scope...
    EXPECT_EQ (::dlsym (RTLD_DEFAULT, "fftw_create_plan"), nullptr);
    EXPECT_EQ (::dlsym (RTLD_DEFAULT, "fftw_one"), nullptr);
    // ...where FFTW 3's own fftw_destroy_plan is what an ordinary binding would find.
    void* global = ::dlsym (RTLD_DEFAULT, "fftw_destroy_plan");
    ASSERT_NE (global, nullptr);
    EXPECT_EQ (global, reinterpret_cast<void*> (&::fftw_destroy_plan));
    EXPECT_NE (library->findSymbol ("fftw_destroy_plan"), global);
}

TEST (FftwLibrary, TransformsAreUnscaledAndDirectional)
{
    FftPlan inverse (256, FftPlan::Direction::inverse);
    ASSERT_TRUE (inverse.isValid());
    for (int k : { 0, 1, 5, 128, 255 })
        expectSingleBinInverse (inverse, k);

    FftPlan forward (128, FftPlan::Direction::forward);
    ASSERT_TRUE (forward.isValid());
    for (int i = 0; i < 128; ++i)
        forward.getInput()[i] = { (float) std::cos (2.0 * kPi * 7 * i / 128), 0.0f };
    forward.execute();
    EXPECT_NEAR (forward.getOutput()[7].re, 64.0, 1e-3);
    EXPECT_NEAR (forward.getOutput()[121].re, 64.0, 1e-3);
    EXPECT_NEAR (forward.getOutput()[8].re, 0.0, 1e-3);
}

TEST (FftwLibrary, WorksInterleavedWithFftw3InOneProcess)
{
    for (int round = 0; round < 20; ++round)
    {
        expectFftw3Works();
        FftPlan plan (256, FftPlan::Direction::inverse);
        ASSERT_TRUE (plan.isValid());
        expectSingleBinInverse (plan, 1 + round);
        expectFftw3Works();
    }   // every plan destroyed here goes to our library, not to FFTW 3
}

TEST (FftwLibrary, BothIsolationsWorkBesideFftw3)
{
    for (auto isolation : { FftwLibrary::Isolation::deepBind, FftwLibrary::Isolation::separateNamespace })
    {
        auto library = FftwLibrary::open (isolation);
#if defined (__SANITIZE_ADDRESS__)
        if (isolation == FftwLibrary::Isolation::deepBind)
        {
            EXPECT_EQ (library, nullptr);   // the sanitizer runtime refuses it
            continue;
        }
#endif
        ASSERT_NE (library, nullptr);
        {
            FftPlan plan (32, FftPlan::Direction::inverse, library.get());
            ASSERT_TRUE (plan.isValid());
            expectSingleBinInverse (plan, 3);
        }
        expectFftw3Works();
    }
}

TEST (FftwLibrary, PlansCreatedAndDestroyedFromManyThreads)
{
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&failures, t] {
            for (int i = 0; i < 40; ++i)
            {
                FftPlan plan (64 << (i % 3), FftPlan::Direction::inverse);
                std::fill_n (plan.getInput(), plan.getSize(), FftComplex {});
                plan.getInput()[t + 1] = { 1.0f, 0.0f };
                plan.execute();
                if (! plan.isValid() || std::abs (plan.getOutput()[0].re - 1.0f) > 1e-5f)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}

TEST (FftwLibrary, TransformsOfOneSizeShareOnePlanAndRunItAtOnceOnTheirOwnBuffers)
{
    FftwLibrary* library = FftwLibrary::getShared();
    ASSERT_NE (library, nullptr);
    const auto inverse256 = library->getSharedPlan (256, true);
    ASSERT_NE (inverse256, nullptr);
    EXPECT_EQ (library->getSharedPlan (256, true), inverse256);
    EXPECT_NE (library->getSharedPlan (256, false), inverse256);
    EXPECT_NE (library->getSharedPlan (128, true), inverse256);

    // Eight transforms on eight threads, each with a bin of its own, all through one plan.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&failures, t] {
            FftPlan plan (256, FftPlan::Direction::inverse);
            const int k = 3 + 5 * t;
            for (int round = 0; round < 200; ++round)
            {
                std::fill_n (plan.getInput(), 256, FftComplex {});
                plan.getInput()[k] = { 1.0f, 0.0f };
                plan.execute();
                for (int i = 0; i < 256; i += 17)
                    if (std::abs (plan.getOutput()[i].re - (float) std::cos (2.0 * kPi * k * i / 256)) > 1e-5f)
                        ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}

TEST (FftwLibrary, MissingLibraryGivesSilentPlansNotCrashes)
{
    FftPlan plan (256, FftPlan::Direction::inverse, nullptr);
    EXPECT_FALSE (plan.isValid());
    plan.getInput()[1] = { 1.0f, 0.0f };
    plan.execute();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (plan.getOutput()[i].re, 0.0f);
}
