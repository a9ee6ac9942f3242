/*
 * Keeps owned undo and redo steps in two vectors, oldest at the front. Adding a step drops the
 * oldest steps beyond the step limit and discards the redo list. Undo and redo call perform on the
 * newest item and move it to the other list, so one perform must both apply and reverse a step.
 * After each change, the oldest steps are trimmed until the memory limit is met, sparing the step
 * just moved.
 */
#include "core/UndoStack.h"

namespace zarvo
{

// A step limit of 0 is raised to 1, so add always keeps the new item.
UndoStack::UndoStack (size_t stepLimit_, size_t memoryLimit_)
    : stepLimit (stepLimit_ > 0 ? stepLimit_ : 1), memoryLimit (memoryLimit_)
{
}

UndoStack::~UndoStack()
{
    clear();
}

void UndoStack::clear()
{
    redoList.clear();
    undoList.clear();
}

void UndoStack::add (std::unique_ptr<IUndoItem> item)
{
    if (item == nullptr)
        return;

    // Room is made before the push: with a limit of 3 and three steps, the oldest is erased,
    // leaving 3 after the push.
    while (undoList.size() >= stepLimit)
        undoList.erase (undoList.begin());

    const auto* added = item.get();
    undoList.push_back (std::move (item));
    // A new step makes any undone steps unreachable, so they are freed.
    redoList.clear();
    trimToMemoryLimit (added);
}

void UndoStack::undo()
{
    if (undoList.empty())
        return;

    auto item = std::move (undoList.back());
    undoList.pop_back();
    // The same perform serves undo and redo, so each call must reverse what the previous one did.
    item->perform();
    const auto* moved = item.get();
    redoList.push_back (std::move (item));
    trimToMemoryLimit (moved); // a whole-state step may have grown in the exchange
}

void UndoStack::redo()
{
    if (redoList.empty())
        return;

    auto item = std::move (redoList.back());
    redoList.pop_back();
    item->perform();
    const auto* moved = item.get();
    undoList.push_back (std::move (item));
    trimToMemoryLimit (moved);
}

size_t UndoStack::getSizeInBytes() const
{
    size_t total = 0;
    for (auto& i : undoList)
        total += i->getSizeInBytes();
    for (auto& i : redoList)
        total += i->getSizeInBytes();
    return total;
}

void UndoStack::trimToMemoryLimit (const IUndoItem* keep)
{
    size_t total = getSizeInBytes();

    auto dropFront = [&] (std::vector<std::unique_ptr<IUndoItem>>& list)
    {
        // Trimming stops at keep, so the step just moved survives even if it alone exceeds the
        // limit.
        while (total > memoryLimit && ! list.empty() && list.front().get() != keep)
        {
            total -= list.front()->getSizeInBytes();
            list.erase (list.begin());
        }
    };

    // Undo steps are dropped first; after an undo, keep sits in the redo list, so the undo list
    // can be emptied before any redo step is dropped.
    dropFront (undoList);
    dropFront (redoList);
}

} // namespace zarvo
