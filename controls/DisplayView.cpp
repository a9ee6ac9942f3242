/*
 * Registers the view as a listener on parameters and blocks and records each one, so that the
 * destructor can remove it from every one of them.
 */
#include "controls/DisplayView.h"

#include "core/BaseParameter.h"
#include "core/DataBlock.h"

namespace zarvo
{

DisplayView::~DisplayView()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
    for (auto* block : blocks)
        block->removeListener (this);
}

void DisplayView::listenTo (BaseParameter& parameter)
{
    parameter.addListener (this);
    parameters.push_back (&parameter);
}

void DisplayView::listenTo (DataBlock& block)
{
    block.addListener (this);
    blocks.push_back (&block);
}

} // namespace zarvo
