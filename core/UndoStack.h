#pragma once

#include "core/IUndoItem.h"

#include <memory>
#include <vector>

namespace zarvo
{

/** The undo history: at most 200 steps with a redo list behind them.

    Besides the step count the history bounds the memory its steps hold (undo and redo lists
    together), because a step of a whole preset can carry a long noise sample: the oldest
    steps are dropped until the total fits. The newest step is always kept. Message thread
    only. */
class UndoStack
{
public:
    static constexpr size_t defaultStepLimit = 200;
    static constexpr size_t defaultMemoryLimit = 64 * 1024 * 1024;

    explicit UndoStack (size_t stepLimit = defaultStepLimit, size_t memoryLimit = defaultMemoryLimit);
    ~UndoStack();

    /** Takes ownership of a new step and empties the redo list. */
    void add (std::unique_ptr<IUndoItem> item);
    void undo();
    void redo();

    size_t getNumUndoSteps() const noexcept { return undoList.size(); }
    size_t getNumRedoSteps() const noexcept { return redoList.size(); }
    size_t getStepLimit() const noexcept { return stepLimit; }
    size_t getMemoryLimit() const noexcept { return memoryLimit; }
    /** The memory the steps of both lists hold now. */
    size_t getSizeInBytes() const;

    void clear();

private:
    /** Drops the oldest steps (undo list first, then the redo step farthest from the current
        state) until the total fits, never the given step. */
    void trimToMemoryLimit (const IUndoItem* keep);

    size_t stepLimit, memoryLimit;
    std::vector<std::unique_ptr<IUndoItem>> undoList, redoList; // oldest first

    JUCE_DECLARE_NON_COPYABLE (UndoStack)
};

} // namespace zarvo
