#pragma once

namespace juce
{
class Component;
}

namespace zarvo
{

/** What the pieces inside a harmonic editor panel (the bar control, the frame strip, the edit
    commands) ask of the panel that holds them. Every change of the panel's working table is
    bracketed by beginEdit and endEdit, which the concrete panels turn into an undo step and a
    write-back to their data block. Message thread only. */
class IHarmonicEditor
{
public:
    virtual ~IHarmonicEditor() = default;

    /** Opens the edit menu for the component the user right-clicked. */
    virtual void showEditMenu (juce::Component* source) = 0;
    /** The frame strip's selection changed. */
    virtual void frameSelected() = 0;
    /** Called before every change of the working table. */
    virtual void beginEdit() = 0;
    /** Called after a change of the working table. */
    virtual void endEdit() = 0;
    /** Reloads the working table and repaints. */
    virtual void refresh() = 0;
};

} // namespace zarvo
