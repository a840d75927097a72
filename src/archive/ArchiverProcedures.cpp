/*
 * Pairs an extraction procedure with its plugin and option text.
 */
#include "archive/ArchiverProcedures.h"

namespace Archiver {

const ProcedureRow &procedureRow(Procedure procedure)
{
    // The enum value is the index, so rows must keep the enum's order.
    static const ProcedureRow rows[] = {
        {ArchiverDlls::Unlha, "-a1 -c0 -jc1"},
        {ArchiverDlls::UnZip, "-s -V -i -C"},
        {ArchiverDlls::Cab, ""},
        {ArchiverDlls::Unarj, ""},
        {ArchiverDlls::Tar, nullptr},
        {ArchiverDlls::Unrar, "-u"},
    };
    return rows[static_cast<int>(procedure)];
}

} // namespace Archiver
