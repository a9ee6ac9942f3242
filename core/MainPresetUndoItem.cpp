/*
 * Holds a whole-state snapshot taken when made; perform loads it and keeps the state it replaced,
 * so a second perform restores it.
 */
#include "core/MainPresetUndoItem.h"

#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"

namespace zarvo
{

MainPresetUndoItem::MainPresetUndoItem (BaseProcessor& o) : owner (o)
{
    owner.getState (state);
}

void MainPresetUndoItem::perform()
{
    juce::MemoryBlock current;
    owner.getState (current);
    owner.setState (state.getData(), (int) state.getSize());
    owner.getWrapper().updateHostDisplay();
    state.swapWith (current);
}

} // namespace zarvo
