#pragma once

// What the deterministic fuzz drivers share: one seeded generator, so every run mutates the
// same way on every machine, and the writer of seed files for a libFuzzer corpus.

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
