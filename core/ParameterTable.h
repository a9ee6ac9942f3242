#pragma once

namespace zarvo
{

class ParameterManager;

/** Registers the synthesizer's whole parameter table with the manager. Every layer's engine
    core may carry it: the parameters are named by their enums in core/ParameterIds.h, and
    this is where they get their identity, name, group, range, default and host index. */
void addParameterTable (ParameterManager& manager);

} // namespace zarvo
