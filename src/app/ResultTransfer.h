#pragma once

#include <QList>
#include <QString>

class QMimeData;
struct ResultItem;

// What leaves the result list for other programs: the clipboard's texts and
// the dragged rows.
namespace ResultTransfer {

// The items' full paths (ResultOpening::FullPath), one per line.
QString PathsText(const QList<ResultItem> &items);
// Their names as the list shows them, one per line.
QString NamesText(const QList<ResultItem> &items);
// text/uri-list of the items on disk (file:// URIs percent-encoded from the
// bytes their names have on disk, so a name that is not UTF-8 arrives as it
// is; an archive entry has no file to point to) and text/plain of every
// item's full path as the list shows it. pathItems are the same items in
// the lossless path form. The caller owns the result.
QMimeData *MimeData(const QList<ResultItem> &shownItems, const QList<ResultItem> &pathItems);

} // namespace ResultTransfer
