/*
 * Undoes a parameter gesture by swapping the kept normalised value with the parameter's current
 * one, so a second perform redoes what the first undid.
 */
#include "core/ParameterUndoItem.h"

#include "core/IEditorLink.h"
#include "core/ParameterManager.h"

namespace zarvo
{

ParameterUndoItem::ParameterUndoItem (ParameterManager& o, int32_t index, float normalisedValue)
    : IUndoItem ("ParameterUndoItem"), owner (o), parameterIndex (index), storedValue (normalisedValue)
{
}

void ParameterUndoItem::perform()
{
    if (parameterIndex < 0 || parameterIndex >= owner.getNumParameters())
        return;

    auto* parameter = owner.getParameter (parameterIndex);
    // The current value is read before the set, so after the swap the item holds the value the
    // next perform restores.
    const float current = parameter->getNormalisedValue (false, false);
    parameter->setValue (parameter->denormalise (storedValue));
    storedValue = current;

    // Show the user what was undone.
    if (auto* editor = owner.getOpenEditor())
        editor->showParameterInStatusBar (parameter);
}

} // namespace zarvo
