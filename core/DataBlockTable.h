#pragma once

namespace zarvo
{

class BaseProcessor;

/** Adds the synthesizer's data blocks to the engine core, one of each type; each takes its
    default content from the engine's fillDefaultBlock(). */
void addDataBlockTable (BaseProcessor& processor);

} // namespace zarvo
