#pragma once

#include "archive/Archiver.h"
#include "archive/ArchiverLibrary.h"

namespace Archiver {

// What one extraction procedure hands to which plugin.
struct ProcedureRow {
    ArchiverDll dll;
    // nullptr: the line has no option part at all (TAR32.DLL).
    const char *options;
};

const ProcedureRow &procedureRow(Procedure procedure);

} // namespace Archiver
