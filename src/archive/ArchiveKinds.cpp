/*
 * Looks up rows of the archive table: by extension or kind bit with a scan that gives nullptr when
 * no row fits, by procedure with a direct index.
 */
#include "archive/ArchiveKinds.h"

#include <iterator>

namespace ArchiveKind {
namespace {

constexpr bool rowsInProcedureOrder()
{
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].procedure != static_cast<Archiver::Procedure>(i))
            return false;
    }
    return true;
}
static_assert(rowsInProcedureOrder(), "rowForProcedure indexes the rows by procedure");

} // namespace

const Row *rowForExtension(const QString &extension)
{
    for (const Row &row : rows) {
        if (holdsExtension(row.extensions, extension))
            return &row;
    }
    return nullptr;
}

const Row *rowForKind(qint32 kind)
{
    for (const Row &row : rows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

const Row &rowForProcedure(Archiver::Procedure procedure)
{
    // The index is used unchecked, so every Procedure enumerator needs a row at its own position.
    return rows[static_cast<size_t>(procedure)];
}

} // namespace ArchiveKind
