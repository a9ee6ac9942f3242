#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fuzz entry points for every path by which outside XML reaches the plug-in: the host
// chunk, preset files, MIDI-map files and the settings file. Each runs in one plug-in
// instance (with a temporary home folder of its own) and checks what the path promises.
// Built with libFuzzer (one program per target, tools/fuzz-state.sh) and run over seeded
// mutations by the deterministic driver in every test build.
//
// An input's first byte says how the rest becomes the bytes the path reads: bit 0 wraps
// the rest into the chunk form as its XML text (so mutations work on the text itself), and
// for the compressed files bit 1 compresses the result as a preset is compressed.
namespace zarvo::fuzz
{
    using Bytes = std::vector<uint8_t>;

    struct Target
    {
        const char* name;
        int (*run) (const uint8_t* data, size_t size);
        /** Valid inputs, built from what the plug-in itself writes. */
        std::vector<Bytes> (*seeds)();
    };

    int hostChunk (const uint8_t* data, size_t size);
    int presetFile (const uint8_t* data, size_t size);
    int midiMapFile (const uint8_t* data, size_t size);
    int settingsFile (const uint8_t* data, size_t size);

    /** The four targets, by name. */
    const std::vector<Target>& allTargets();

    /** How many inputs so far were read (loaded) and refused, over all targets. */
    long inputsLoaded();
    long inputsRefused();
}
