#pragma once

#include "controls/FilmStrip.h"
#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo
{

/** The effect chain as a strip of nine tiles in processing order. Dragging a tile sideways
    moves its effect to another place in the chain; pressing one selects it. The listener (the
    window) is told after every press, every drag step (also when the order stayed) and every
    release, and reads the order back item by item.

    Item ids are effect kinds; an item's position is its effect's place in the chain. The
    control's own value is not used. Message thread only. */
class OrderControl : public juce::Component,
                     public UIControl
{
public:
    static constexpr int numItems = 9;
    /** A drag moves the tile only once the mouse went further than this many pixels. */
    static constexpr int dragThreshold = 5;

    /** One tile: its column of the strip image, the normal look above the selected one. */
    class Item : public juce::Component
    {
    public:
        Item (OrderControl& owner, int id, const juce::Image& column);

        int getId() const noexcept { return id; }
        int getPosition() const noexcept { return position; }
        bool isSelected() const noexcept { return selected; }

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        friend class OrderControl;

        OrderControl& owner;
        int id = 0;
        int position = -1;
        bool placed = true; // false while a short order left it out
        std::unique_ptr<FilmStrip> tile;
        bool selected = false;
        int xAtMouseDown = 0;
    };

    /** tiles: one frame nine tiles wide, each tile two rows high (normal, selected). Items
        start in id order with item 0 selected, at (26, 84), a tile row in size. */
    explicit OrderControl (const FilmStrip* tiles, UICOntrolListener* listener = nullptr);

    /** Position of item id = order[id]; items beyond the list get -1 and wait just left of
        the strip. Positions are taken as they are, also when they repeat or lie beyond the
        chain (those tiles are drawn in the end slots, so each stays in reach); nobody is
        told. */
    void setOrder (const std::vector<int32_t>& order);

    Item* getItemById (int id) const noexcept;
    /** The first item at that position, or null. */
    Item* getItemAtPosition (int position) const noexcept;
    Item* getSelectedItem() const noexcept;
    /** Selects that item alone and brings it to the front (an unknown id selects none). */
    void selectItem (int id);

    /** Whether the positions are 0 .. 8, each once. */
    bool hasCompleteOrder() const noexcept;
    /** The item ids first to last in the chain: by position, equal positions by id. For a
        complete order this is the inverse of the positions; for any other it is the order
        the effects are heard in when they started in id order. */
    std::array<int, numItems> getChain() const noexcept;

    /** The width of one tile's slot in the strip. */
    int getSlotWidth() const noexcept;

    // The items' mouse events.
    void itemPressed (Item& item);
    void itemDragged (Item& item);
    void dragEnded();

    /** Every item into its slot; the dragged one stays under the mouse, inside the strip. */
    void layoutItems (Item* dragged);

    void paint (juce::Graphics&) override {}

private:
    int getFrameWidth() const noexcept { return tiles != nullptr ? tiles->getFrameWidth() : 0; }

    const FilmStrip* tiles = nullptr;
    std::vector<std::unique_ptr<Item>> items;
};

} // namespace zarvo
