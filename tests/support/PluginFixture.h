#pragma once

#include "plugin/Processor.h"
#include "support/PluginInstanceFixture.h"

namespace zarvo::test
{

/** A whole plug-in instance as a host creates it, for tests that work on the synthesizer's
    own parts. */
class PluginFixture : public PluginInstanceFixture<Processor>
{
};

} // namespace zarvo::test
