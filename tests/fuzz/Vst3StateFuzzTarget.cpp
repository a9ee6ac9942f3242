// Feeds arbitrary bytes, as the state a host hands to the VST3 plug-in, to the readers the
// patched wrapper runs on it before anything else: the split at the private-data tail and the
// bounded reader of the tail's tree (and that reader alone on the whole input). Checks what they promise: the parts lie inside the data
// and account for all of it, a damaged tail leaves nothing to load, and a tree the reader
// accepts fills its bytes exactly (so no shorter piece of it is accepted too). Built with
// libFuzzer by tools/fuzz-vst3-state.sh, and run by the deterministic driver in every test build.

#include "platform/vst3/JucePrivateStateTail.h"

#include <cstdio>
#include <cstdlib>

/** How many tails the reader accepted, so the driver can show that its inputs reach it. */
long vst3StateFuzzTailsAccepted = 0;

namespace
{
void fail (const char* what)
{
    std::fprintf (stderr, "VST3 state reader broke its promise: %s\n", what);
    std::abort();
}

void checkTree (const char* tree, std::size_t size)
{
    const auto bypass = zarvo::vst3::PrivateDataReader::readBypass (tree, size);
    if (! bypass.has_value())
        return;

    ++vst3StateFuzzTailsAccepted;
    if (size > 0 && zarvo::vst3::PrivateDataReader::readBypass (tree, size - 1).has_value())
        fail ("a tree was accepted together with a shorter piece of it");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* bytes, size_t size)
{
    constexpr std::size_t tailFrame = sizeof (zarvo::vst3::privateDataIdentifier) - 1 + 2 * sizeof (std::uint64_t);
    const auto* data = reinterpret_cast<const char*> (bytes);

    // The reader on its own, on the whole input: the seeds include bare trees for it.
    checkTree (data, size);

    const auto parts = zarvo::vst3::splitPrivateDataTail (data, size);

    if (parts.damaged)
    {
        if (parts.pluginStateSize != 0 || parts.tree != nullptr)
            fail ("a damaged tail left something to load");
        return 0;
    }

    if (parts.tree == nullptr)
    {
        if (parts.treeSize != 0 || parts.pluginStateSize > size)
            fail ("a state without a tree has parts that do not fit");
        if (parts.pluginStateSize != size && parts.pluginStateSize + tailFrame != size)
            fail ("an empty tail does not account for the whole state");
        return 0;
    }

    if (parts.tree < data || parts.treeSize == 0 || parts.treeSize > size
         || (std::size_t) (parts.tree - data) != parts.pluginStateSize + sizeof (std::uint64_t)
         || parts.pluginStateSize + parts.treeSize + tailFrame != size)
        fail ("the parts do not lie inside the state");

    checkTree (parts.tree, parts.treeSize);
    return 0;
}
