#pragma once

namespace zarvo
{

class ParameterManager;

/** Registers the synthesizer's whole parameter table with the manager. The parameters are
    named by their enums in core/ParameterIds.h; the table itself (plugin/ParameterTable.cpp,
    part of the synthesizer's assembly) gives each its identity, name, group, range, default
    and host index, and the read groups the engine keeps its reads by. Declared here so that
    an engine core of any layer, such as a test's, can carry the table without reaching the
    assembly's headers. */
void addParameterTable (ParameterManager& manager);

} // namespace zarvo
