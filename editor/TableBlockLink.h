#pragma once

#include "engine/HarmonicTable.h"

namespace zarvo
{

class DataBlock;

/*  How a harmonic editor panel moves its working table in and out of a table data block. Both
    directions check the size: a block that does not hold exactly the table's flat form is
    neither read nor written. */

/** Loads the block's content, as its shared copy holds it, into the table; false (the table
    unchanged) when the block is missing, of another size or without a shared copy. */
bool loadTableFromBlock (HarmonicTable& table, const DataBlock* block);

/** Writes the table's flat form into the block and posts the block's change notification;
    false (nothing written) when the block is missing or of another size. */
bool writeTableToBlock (const HarmonicTable& table, DataBlock* block);

} // namespace zarvo
