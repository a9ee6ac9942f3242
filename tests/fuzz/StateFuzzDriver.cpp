// Runs the state fuzz targets over seeded mutations of valid inputs, so that every test
// build (the sanitizer build in particular) fuzzes the XML and state readers for a few
// seconds with the same inputs each time.
//
//   zarvo_state_fuzz_driver [inputs per target]        run every target (default 400)
//   zarvo_state_fuzz_driver --write-seeds TARGET DIR   write a target's valid inputs, e.g. as
//                                                      a starting corpus for libFuzzer

#include "FuzzDriverSupport.h"
#include "StateFuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace zarvo::fuzz;

namespace
{
using Random = zarvo::fuzz::SeededRandom;

/** Pieces of markup that the XML readers have had trouble with, or must refuse. */
const char* const tokens[] = {
    "<", ">", "/>", "</", "\"", "'", "&", ";", "=", "?>", "<?a?>", "<?xml version=\"1.0\"?>", "<!", "<!--", "]]>",
    "&amp;", "&LT;", "&#x", "&#x1;", "&#0;", "&#65534;", "&#xD800;", "&#1114112;", "&#12345678901234;",
    "\xef\xbf\xbf", "\xf3\xb0\x80\x81", "\xc3", "\x01", "\r\n", "\t", "<a>", "</a>", "<a/>", "<a v=\"/>\">",
    "<parameters>", "</parameters>", "<blocks>", "<midimap>", "<controller cc=\"7\" parameter=\"\"/>",
    "<property name=\"guiSize\" value=\"9\"/>", "value=\"nan\"", "value=\"1e39\"", "size=\"4294967295\"",
    "data=\"999999999.AAAA\"", "vendor=\"1263294030\"", "id=\"1517442671\"", "<plugin vendor=\"1263294030\" id=\"1517442671\">",
};

void mutate (Bytes& b, Random& random)
{
    const auto insertAt = [&b] (size_t at, const std::string& piece)
    {
        b.insert (b.begin() + (std::ptrdiff_t) at, piece.begin(), piece.end());
    };
    // The first byte chooses the input's form: it changes only now and then.
    const size_t from = b.size() > 1 && random.below (50) != 0 ? 1 : 0;
    const size_t span = b.size() - from;

    switch (random.below (9))
    {
        case 0:
            flipBit (b, random, from);
            break;
        case 1:
            replaceByte (b, random, from);
            break;
        case 2:
        case 3:
            insertAt (from + random.below (span + 1), tokens[random.below (sizeof (tokens) / sizeof (tokens[0]))]);
            break;
        case 4:
            truncateAtRandom (b, random, from);
            break;
        case 5:
            eraseRun (b, random, 64, from);
            break;
        case 6:
            if (span > 0)
            {
                // A copy of a stretch of the input somewhere else: repeated or nested elements.
                const size_t at = from + random.below (span);
                const size_t count = 1 + random.below (std::min<size_t> (256, b.size() - at));
                const Bytes piece (b.begin() + (std::ptrdiff_t) at, b.begin() + (std::ptrdiff_t) (at + count));
                b.insert (b.begin() + (std::ptrdiff_t) (from + random.below (span + 1)), piece.begin(), piece.end());
            }
            break;
        case 7:
        {
            // Deep nesting, now and then hidden behind slashes in values.
            const std::string open = random.below (2) == 0 ? "<a>" : "<a v=\"/>\">";
            std::string deep;
            const size_t depth = 20 + random.below (3000);
            for (size_t i = 0; i < depth; ++i)
                deep += open;
            for (size_t i = 0; i < depth; ++i)
                deep += "</a>";
            insertAt (from + random.below (span + 1), deep);
            break;
        }
        default:
            if (span > 0)
            {
                // A digit changed inside a number, where values and sizes live.
                const size_t at = from + random.below (span);
                if (b[at] >= '0' && b[at] <= '9')
                    b[at] = (uint8_t) ('0' + random.below (10));
                else
                    b.insert (b.begin() + (std::ptrdiff_t) at, (uint8_t) ('0' + random.below (10)));
            }
            break;
    }
}

const Target* findTarget (const std::string& name)
{
    for (const auto& target : allTargets())
        if (name == target.name)
            return &target;
    return nullptr;
}

int writeSeeds (const std::string& name, const std::string& folder)
{
    const auto* target = findTarget (name);
    if (target == nullptr)
    {
        std::fprintf (stderr, "no fuzz target named %s\n", name.c_str());
        return 2;
    }
    return zarvo::fuzz::writeSeedFiles (target->seeds(), folder, "");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::string (argv[1]) == "--write-seeds")
        return writeSeeds (argv[2], argv[3]);

    const long numInputs = argc > 1 ? std::strtol (argv[1], nullptr, 10) : 400;
    Random random (20261213);
    for (const auto& target : allTargets())
    {
        const long loadedBefore = inputsLoaded(), refusedBefore = inputsRefused();
        const auto seeds = target.seeds();
        for (const auto& seed : seeds)
            target.run (seed.data(), seed.size());
        if (inputsLoaded() - loadedBefore != (long) seeds.size())
        {
            std::fprintf (stderr, "%s: a valid seed did not load\n", target.name);
            return 1;
        }

        for (long i = 0; i < numInputs; ++i)
        {
            // Mostly the small seeds: mutations of a whole state take far longer to read.
            Bytes input = seeds[random.below (4) == 0 ? random.below (seeds.size()) : 0];
            const size_t numMutations = 1 + random.below (random.below (3) == 0 ? 10 : 3);
            for (size_t m = 0; m < numMutations; ++m)
                mutate (input, random);
            target.run (input.data(), input.size());
        }
        std::printf ("%s: %ld mutated inputs, %ld loaded, %ld refused\n", target.name, numInputs,
                     inputsLoaded() - loadedBefore - (long) seeds.size(), inputsRefused() - refusedBefore);
    }
    return 0;
}
