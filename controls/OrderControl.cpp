/*
 * Shows the effect chain as nine tile components cut from one strip frame, and lets the user
 * reorder them by dragging. Each Item keeps a fixed id and a position, which is its place in the
 * chain or -1 when left out. An item's mouse handlers call into the owner, which renumbers
 * positions, lays tiles out in slots of getSlotWidth pixels and tells its listener. Positions come
 * in through setOrder and go out through getChain and the items' getters.
 */
#include "controls/OrderControl.h"

#include <algorithm>
#include <cstdlib>

namespace zarvo
{

// Every item starts at the position equal to its id, so a new control shows the chain in id order.
OrderControl::Item::Item (OrderControl& o, int itemId, const juce::Image& column)
    : owner (o), id (itemId), position (itemId), tile (std::make_unique<FilmStrip> (FilmStrip::fromImage (column)))
{
}

void OrderControl::Item::paint (juce::Graphics& g)
{
    const auto& image = tile->getImage();
    if (! image.isValid())
        return;
    // The tile holds two rows of equal height: the top one is drawn normally and the bottom one
    // when selected, stretched to the item's bounds.
    const int half = image.getHeight() / 2;
    g.drawImage (image.getClippedImage ({ 0, selected ? half : 0, image.getWidth(), half }),
                 getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void OrderControl::Item::mouseDown (const juce::MouseEvent&)
{
    // The item moves during the drag, so the drag offset is added to this x from the press.
    xAtMouseDown = getX();
    owner.itemPressed (*this);
}

void OrderControl::Item::mouseDrag (const juce::MouseEvent& event)
{
    // Both points are in this item's coordinates of the moment, so their difference is how
    // far the mouse went since the press, wherever the item has moved to.
    const int dx = juce::roundToInt (event.position.x - event.mouseDownPosition.x);
    // Moves within dragThreshold leave the tile in place, so a slightly shaky click only selects;
    // itemDragged is still called and still reports.
    if (std::abs (dx) > dragThreshold)
        setTopLeftPosition (xAtMouseDown + dx, getY());
    owner.itemDragged (*this);
}

void OrderControl::Item::mouseUp (const juce::MouseEvent&)
{
    owner.dragEnded();
}

//==============================================================================
OrderControl::OrderControl (const FilmStrip* tileStrip, UICOntrolListener* listener) : tiles (tileStrip)
{
    const juce::Image image = tiles != nullptr ? tiles->getFrame (0) : juce::Image();
    const int frameWidth = getFrameWidth();
    // Each tile's frame is two rows high, so an item is half a frame tall.
    const int itemHeight = tiles != nullptr ? tiles->getFrameHeight() / 2 : 0;

    for (int k = 0; k < numItems; ++k)
    {
        // Column k of frame 0: in a 900 pixel wide frame, column 3 starts at 300 and is 100 wide.
        const juce::Rectangle<int> column (k * image.getWidth() / numItems, 0, image.getWidth() / numItems, image.getHeight());
        auto item = std::make_unique<Item> (*this, k, image.isValid() ? image.getClippedImage (column) : juce::Image());
        item->setBounds (k * frameWidth / numItems, 0, frameWidth / numItems, itemHeight);
        addAndMakeVisible (*item);
        items.push_back (std::move (item));
    }
    selectItem (0);
    setBounds (26, 84, frameWidth, itemHeight);
    addListener (listener);
}

int OrderControl::getSlotWidth() const noexcept
{
    // A strip without an image still divides by something.
    return juce::jmax (1, getFrameWidth() / numItems);
}

void OrderControl::setOrder (const std::vector<int32_t>& order)
{
    if (items.empty())
        return;
    bool changed = false;
    for (auto& item : items)
    {
        // When the order is shorter than the item list, the remaining ids get position -1 and
        // layoutItems parks them one slot left of the strip.
        const bool placed = (size_t) item->id < order.size();
        const int position = placed ? (int) order[(size_t) item->id] : -1;
        changed = changed || position != item->position || placed != item->placed;
        item->position = position;
        item->placed = placed;
    }
    // Layout runs only when a position or placed flag differs, so repeating the current order
    // moves nothing.
    if (changed)
        layoutItems (nullptr);
}

OrderControl::Item* OrderControl::getItemById (int id) const noexcept
{
    for (const auto& item : items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

OrderControl::Item* OrderControl::getItemAtPosition (int position) const noexcept
{
    for (const auto& item : items)
        if (item->position == position)
            return item.get();
    return nullptr;
}

OrderControl::Item* OrderControl::getSelectedItem() const noexcept
{
    for (const auto& item : items)
        if (item->selected)
            return item.get();
    return nullptr;
}

void OrderControl::selectItem (int id)
{
    for (auto& item : items)
    {
        item->selected = item->id == id;
        item->repaint();
    }
    // The selected tile comes to the front so it stays above its neighbours while dragged across
    // them; false leaves keyboard focus where it is.
    if (auto* item = getItemById (id))
        item->toFront (false);
}

bool OrderControl::hasCompleteOrder() const noexcept
{
    std::array<bool, numItems> taken {};
    for (const auto& item : items)
    {
        // A position outside 0 .. 8, or one taken twice, fails at once; the size check then rules
        // out fewer than nine items.
        if (item->position < 0 || item->position >= numItems || taken[(size_t) item->position])
            return false;
        taken[(size_t) item->position] = true;
    }
    return items.size() == (size_t) numItems;
}

std::array<int, OrderControl::numItems> OrderControl::getChain() const noexcept
{
    std::array<int, numItems> chain {};
    for (int k = 0; k < numItems; ++k)
        chain[(size_t) k] = k;
    auto positionOf = [this] (int id) { return (size_t) id < items.size() ? items[(size_t) id]->position : 0; };
    // Ids start in ascending order and the sort is stable, so equal positions keep id order. With
    // positions 2, 0, 1 for ids 0, 1, 2, the chain begins 1, 2, 0.
    std::stable_sort (chain.begin(), chain.end(), [&] (int a, int b) { return positionOf (a) < positionOf (b); });
    return chain;
}

//==============================================================================
void OrderControl::itemPressed (Item& item)
{
    selectItem (item.id);
    sendChange();
}

void OrderControl::itemDragged (Item& item)
{
    const int count = (int) items.size();
    const int slot = getSlotWidth();

    // The tile's centre decides its slot.
    int p = (slot / 2 + item.getX()) / slot;
    p = p < 0 ? 0 : juce::jmin (p, count - 1);

    const int old = item.position;
    // First the positions after the old one shift down to close the gap, never below 0; then those
    // from p on shift up to open one. Moving a tile from 2 to 5 in 0 .. 8: positions 3, 4, 5
    // become 2, 3, 4, positions 6 .. 8 stay, and the tile takes 5.
    for (auto& other : items)
        if (other->position > old && other->position > 0)
            --other->position;
    for (auto& other : items)
        if (other->position >= p && other->position < count)
            ++other->position;
    // This overwrites whatever the loops did to the dragged item itself.
    item.position = p;
    item.placed = true;

    layoutItems (&item);
    sendChange();
}

void OrderControl::dragEnded()
{
    // With no dragged item, every tile snaps to its slot, including the one just released.
    layoutItems (nullptr);
    sendChange();
}

void OrderControl::layoutItems (Item* dragged)
{
    const int slot = getSlotWidth();
    for (auto& item : items)
    {
        if (item.get() == dragged)
            continue;
        // With slot 100, position 3 gives x 300. Positions past either end are drawn in the end
        // slots, and unplaced items at -slot.
        const int x = item->placed ? juce::jlimit (0, numItems - 1, item->position) * slot : -slot;
        item->setTopLeftPosition (x, item->getY());
    }
    if (dragged != nullptr)
        dragged->setTopLeftPosition (juce::jlimit (0, juce::jmax (0, getWidth() - dragged->getWidth()), dragged->getX()), dragged->getY());
}

} // namespace zarvo
