#pragma once

// What the deterministic fuzz drivers share: one seeded generator, so every run mutates the
// same way on every machine, the byte mutations every input form takes, the loop that feeds
// mutated seeds to an entry point, and the writer of seed files for a libFuzzer corpus.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zarvo::fuzz
{

/** SplitMix64: small, fast and the same on every machine. */
class SeededRandom
{
public:
    explicit SeededRandom (uint64_t seed) : state (seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** 0 .. n - 1 (0 when n is 0). */
    size_t below (size_t n) { return n == 0 ? 0 : (size_t) (next() % n); }

private:
    uint64_t state;
};

using FuzzBytes = std::vector<uint8_t>;

/** n bytes drawn from the generator. */
inline FuzzBytes randomBytes (SeededRandom& random, size_t n)
{
    FuzzBytes b (n);
    for (auto& x : b)
        x = (uint8_t) random.next();
    return b;
}

// The mutations every driver applies, each to the bytes from `from` on (the bytes before it
// stay as they are).

/** One bit flipped. */
inline void flipBit (FuzzBytes& b, SeededRandom& random, size_t from = 0)
{
    const size_t span = b.size() - from;
    if (span > 0)
        b[from + random.below (span)] ^= (uint8_t) (1u << random.below (8));
}

/** One byte replaced by a random one. */
inline void replaceByte (FuzzBytes& b, SeededRandom& random, size_t from = 0)
{
    const size_t span = b.size() - from;
    if (span > 0)
        b[from + random.below (span)] = (uint8_t) random.next();
}

/** Cut off at a random length. */
inline void truncateAtRandom (FuzzBytes& b, SeededRandom& random, size_t from = 0)
{
    b.resize (from + random.below (b.size() - from + 1));
}

/** A run of 1 to longest bytes erased. */
inline void eraseRun (FuzzBytes& b, SeededRandom& random, size_t longest, size_t from = 0)
{
    const size_t span = b.size() - from;
    if (span > 0)
    {
        const size_t at = from + random.below (span);
        b.erase (b.begin() + (std::ptrdiff_t) at,
                 b.begin() + (std::ptrdiff_t) (at + 1 + random.below (std::min<size_t> (longest, b.size() - at))));
    }
}

/** 1 to most random bytes inserted anywhere. */
inline void insertRandomBytes (FuzzBytes& b, SeededRandom& random, size_t most)
{
    const auto extra = randomBytes (random, 1 + random.below (most));
    b.insert (b.begin() + (std::ptrdiff_t) random.below (b.size() + 1), extra.begin(), extra.end());
}

/** bytes written over the input from at on, as far as the input reaches. */
inline void overwrite (FuzzBytes& b, size_t at, const FuzzBytes& bytes)
{
    for (size_t i = 0; i < bytes.size() && at + i < b.size(); ++i)
        b[at + i] = bytes[i];
}

/** Runs numInputs copies of random seeds, each mutated 1 to mostMutations times (a third of
    them up to mostMutationsOften times). */
template <typename Mutate, typename Run>
void runMutatedSeeds (const std::vector<FuzzBytes>& seeds, long numInputs, SeededRandom& random,
                      size_t mostMutationsOften, size_t mostMutations, Mutate&& mutate, Run&& run)
{
    for (long i = 0; i < numInputs; ++i)
    {
        FuzzBytes input = seeds[random.below (seeds.size())];
        const size_t numMutations = 1 + random.below (random.below (3) == 0 ? mostMutationsOften : mostMutations);
        for (size_t m = 0; m < numMutations; ++m)
            mutate (input, random);
        run (input);
    }
}

/** Writes each seed as folder/seed-i plus the extension; 0 on success, 1 when a write failed. */
inline int writeSeedFiles (const std::vector<std::vector<uint8_t>>& seeds, const std::string& folder,
                           const std::string& extension)
{
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream out (folder + "/seed-" + std::to_string (i) + extension, std::ios::binary);
        out.write (reinterpret_cast<const char*> (seeds[i].data()), (std::streamsize) seeds[i].size());
        if (! out)
            return 1;
    }
    return 0;
}

} // namespace zarvo::fuzz
