#pragma once

namespace zarvo
{

class BaseProcessor;

/** Adds the synthesizer's data blocks to the engine core, one of each type; each takes its
    default content from the engine's fillDefaultBlock(). The table itself is part of the
    synthesizer's assembly (plugin/DataBlockTable.cpp); declared here for the same reason as
    addParameterTable. */
void addDataBlockTable (BaseProcessor& processor);

} // namespace zarvo
