/*
 * Leads widgets back to their window. MainComponent tags itself with a fixed component ID.
 * findMainComponent walks up the parents to that ID before casting, and findProcessor asks the
 * editor it finds for the engine.
 */
#include "controls/EditorLookups.h"

namespace zarvo
{

MainComponent::MainComponent (IControlEditor& owner) : editor (owner)
{
    setComponentID (componentId);
}

IControlEditor* findMainComponent (const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The walk stops at the first ancestor with the ID; if that one is not a MainComponent, the
    // result is null even when a real one lies further up.
    for (auto* ancestor = component->getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        if (ancestor->getComponentID() == MainComponent::componentId)
        {
            auto* main = dynamic_cast<const MainComponent*> (ancestor);
            return main != nullptr ? &main->getEditor() : nullptr;
        }
    }
    return nullptr;
}

BaseProcessor* findProcessor (const juce::Component* component)
{
    auto* editor = findMainComponent (component);
    return editor != nullptr ? editor->getProcessor() : nullptr;
}

} // namespace zarvo
