// Runs the VST3 state's fuzz entry point over seeded mutations of states with private-data
// tails, so that every test build (and the sanitizer build in particular) fuzzes the tail's
// readers for a moment with the same inputs each time.
//
//   zarvo_vst3_state_fuzz_driver [number of inputs]      run (default 300000)
//   zarvo_vst3_state_fuzz_driver --write-seeds folder    write the seed states, e.g. as a
//                                                        starting corpus for libFuzzer

#include "FuzzDriverSupport.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern long vst3StateFuzzTailsAccepted;

namespace
{
using Bytes = std::vector<uint8_t>;

using Random = zarvo::fuzz::SeededRandom;
using namespace zarvo::fuzz;

const std::string identifier = "JUCEPrivateData";

/** Writes trees in the binary form the wrapper's tail uses. */
class TreeWriter
{
public:
    TreeWriter& name (const std::string& s)
    {
        bytes.insert (bytes.end(), s.begin(), s.end());
        bytes.push_back (0);
        return *this;
    }

    TreeWriter& count (uint32_t n)
    {
        const auto at = bytes.size();
        bytes.push_back (0);
        for (; n > 0; n >>= 8)
        {
            bytes.push_back ((uint8_t) n);
            ++bytes[at];
        }
        return *this;
    }

    /** A value: its size, its type marker and its content. */
    TreeWriter& value (uint8_t marker, const Bytes& content = {})
    {
        count ((uint32_t) content.size() + 1);
        bytes.push_back (marker);
        bytes.insert (bytes.end(), content.begin(), content.end());
        return *this;
    }

    Bytes bytes;
};

Bytes littleEndian (uint64_t v, size_t numBytes)
{
    Bytes b;
    for (size_t i = 0; i < numBytes; ++i)
        b.push_back ((uint8_t) (v >> (8 * i)));
    return b;
}

Bytes bypassTree (bool bypassed)
{
    TreeWriter w;
    w.name (identifier).count (1).name ("Bypass").value (bypassed ? 2 : 3).count (0);
    return w.bytes;
}

/** Every kind of value, children with properties of their own, and an array in an array. */
Bytes richTree()
{
    TreeWriter inner;
    inner.count (2).value (2).value (9);
    TreeWriter array;
    array.count (3).value (1, littleEndian (7, 4));
    array.count ((uint32_t) inner.bytes.size() + 1);
    array.bytes.push_back (7);
    array.bytes.insert (array.bytes.end(), inner.bytes.begin(), inner.bytes.end());
    array.value (6, littleEndian (1ull << 40, 8));

    TreeWriter w;
    w.name (identifier).count (7);
    w.name ("Bypass").value (1, littleEndian (1, 4));
    w.name ("n").value (4, littleEndian (0x3FE0000000000000ull, 8)); // 0.5
    w.name ("s").value (5, { 't', 'e', 'x', 't' });
    w.name ("b").value (8, { 1, 2, 3, 4, 5 });
    w.name ("a").value (7, array.bytes);
    w.name ("v").count (0);
    w.name ("Bypass").value (3);
    w.count (2);
    w.name ("child").count (1).name ("x").value (3).count (0);
    w.name ("other").count (0).count (1).name ("grandchild").count (0).count (0);
    return w.bytes;
}

/** A root with a chain of children `depth` deep. */
Bytes nestedTree (int depth)
{
    TreeWriter w;
    w.name (identifier).count (0).count (depth > 0 ? 1 : 0);
    for (int i = 1; i <= depth; ++i)
        w.name ("c").count (0).count (i < depth ? 1 : 0);
    return w.bytes;
}

/** A state: the plug-in's bytes, then the tail (zero padding, tree, size, identifier). */
Bytes stateWithTail (const Bytes& pluginState, const Bytes& tree)
{
    Bytes state = pluginState;
    const Bytes padding (8, 0);
    const auto size = littleEndian (tree.size(), 8);
    state.insert (state.end(), padding.begin(), padding.end());
    state.insert (state.end(), tree.begin(), tree.end());
    state.insert (state.end(), size.begin(), size.end());
    state.insert (state.end(), identifier.begin(), identifier.end());
    return state;
}

std::vector<Bytes> makeSeeds()
{
    const Bytes pluginState { 'V', 'C', '2', '!', 0, 0, 0, 12, '<', 'z', 'a', 'r', 'v', 'o', '/', '>', 0, 1, 2, 3 };
    return {
        bypassTree (true),
        richTree(),
        stateWithTail (pluginState, bypassTree (true)),
        stateWithTail (pluginState, bypassTree (false)),
        stateWithTail (pluginState, richTree()),
        stateWithTail ({}, bypassTree (true)),
        stateWithTail (pluginState, nestedTree (8)), // as deep as the reader goes
        stateWithTail (pluginState, nestedTree (9)), // one level too deep
        stateWithTail (pluginState, {}),
        pluginState,
    };
}

void mutate (Bytes& b, Random& random)
{
    // Counts and sizes in the tree's compressed form, and in the tail's 64-bit size field.
    static const Bytes compressedCounts[] = {
        { 0 }, { 1, 1 }, { 1, 0xff }, { 2, 0xff, 0xff }, { 4, 0xff, 0xff, 0xff, 0x7f }, { 4, 0, 0, 0, 0x80 },
        { 4, 0xff, 0xff, 0xff, 0xff }, { 5, 1, 1, 1, 1, 1 }, { 0x81, 1 }, { 0x7f }
    };
    const size_t numCounts = sizeof (compressedCounts) / sizeof (compressedCounts[0]);

    auto tailSizeField = [&b] { return b.size() >= 23 ? b.size() - 23 : 0; };

    switch (random.below (9))
    {
        case 0:
            flipBit (b, random);
            break;
        case 1:
            replaceByte (b, random);
            break;
        case 2:
            overwrite (b, random.below (b.size() + 1), compressedCounts[random.below (numCounts)]);
            break;
        case 3:
        {
            // The tail's size field: near the truth, or far from it.
            uint64_t size = 0;
            for (size_t i = 0; i < 8 && tailSizeField() + i < b.size(); ++i)
                size |= (uint64_t) b[tailSizeField() + i] << (8 * i);
            static const uint64_t far[] = { 0, 0x7fffffff, 0xffffffffull, ~0ull, 1ull << 63 };
            const auto value = random.below (2) == 0 ? size + random.below (17) - 8 : far[random.below (5)];
            overwrite (b, tailSizeField(), littleEndian (value, 8));
            break;
        }
        case 4:
            truncateAtRandom (b, random);
            break;
        case 5:
            insertRandomBytes (b, random, 8);
            break;
        case 6:
            eraseRun (b, random, 8);
            break;
        case 7:
        {
            // A value marker, valid or not.
            if (! b.empty())
                b[random.below (b.size())] = (uint8_t) random.below (11);
            break;
        }
        default:
            overwrite (b, random.below (b.size() + 1), Bytes (identifier.begin(), identifier.end()));
            break;
    }
}

int writeSeeds (const std::string& folder)
{
    return zarvo::fuzz::writeSeedFiles (makeSeeds(), folder, ".state");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--write-seeds")
        return writeSeeds (argv[2]);

    const long numInputs = argc > 1 ? std::strtol (argv[1], nullptr, 10) : 300000;
    const auto seeds = makeSeeds();
    Random random (20261213);

    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput (seed.data(), seed.size());

    // Every well-formed seed tree is accepted (two bare, five in states), the one nested a
    // level too deep is not: otherwise the mutations below would mostly test refusals.
    const long seedsAccepted = vst3StateFuzzTailsAccepted;
    if (seedsAccepted != 7)
    {
        std::fprintf (stderr, "%ld seed trees accepted instead of 7\n", seedsAccepted);
        return 1;
    }

    runMutatedSeeds (seeds, numInputs, random, 8, 3, mutate,
                     [] (const Bytes& input) { LLVMFuzzerTestOneInput (input.data(), input.size()); });

    std::printf ("%ld seeds (%ld tails accepted), %ld mutated VST3 states read, %ld tails accepted\n",
                 (long) seeds.size(), seedsAccepted, numInputs, vst3StateFuzzTailsAccepted - seedsAccepted);
    return 0;
}
