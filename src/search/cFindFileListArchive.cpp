#include "cFindFile.h"

#include "FileOperation.h"

// Archive listing arrives with the archiver plugins; until then every file
// handed here is announced and skipped.
void cFindFile::ListArchive(quintptr hwnd, QString A, qint32 kinds)
{
    Q_UNUSED(hwnd);
    Q_UNUSED(kinds);
    QString E = FileOperation::GetExtension(A);
    m_events.SearchPath(A, E);
}
