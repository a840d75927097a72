#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include "platform/FileAttributes.h"
#include "search/FolderNode.h"

struct SearchCriteria;

// One entry as the walk reports it, in numbers and bytes: its texts are made
// only by whoever shows or writes them (FoundEntryTexts below). Valid for the
// length of the event that hands it over.
struct FoundEntry {
    enum class Verdict : qint8 { Unknown, Passes, Fails };

    // The folder walked, or for an entry inside an archive, the archive.
    const FolderNode *folder = nullptr;
    // On disk, the name's bytes; inside an archive, the entry's name as the
    // archiver gives it (UTF-8), inner folders included.
    QByteArrayView rawName;
    quint64 size = 0;
    // Local wall-clock seconds since 1970-01-01 00:00:00.
    qint64 created = 0;
    qint64 written = 0;
    qint64 accessed = 0;
    qint32 attributes = 0;
    // False when the walk read only the entry's kind (no size, no times).
    bool described = true;
    // The archive's extension, upper-cased (the tag); null on disk.
    const QString *archiveKind = nullptr;

    // What the walk decided ahead, for the criteria judgedBy and the
    // contained text decidedFor (null when nothing was decided): the size,
    // date, attribute and name tests together, and the contained text.
    const SearchCriteria *judgedBy = nullptr;
    Verdict cheapTests = Verdict::Unknown;
    const QString *decidedFor = nullptr;
    Verdict content = Verdict::Unknown;
    // The open folder of an entry on disk, -1 when there is none.
    int folderFd = -1;

    bool inArchive() const { return archiveKind && !archiveKind->isEmpty(); }
    // A folder on disk, which the list shows with the size "<Dir>".
    bool isFolderOnDisk() const { return !inArchive() && (attributes & FileAttribute::Directory); }
};

// The texts of a found entry, as the walk's text events and the result list
// have always given them.
namespace FoundEntryTexts {

// "<Dir>" for a folder on disk, the byte count in decimal digits, or empty
// for an entry read by its kind alone.
QString sizeText(const FoundEntry &entry);
// "yyyy/mm/dd hh:nn:ss", or empty for an entry read by its kind alone.
QString dateText(const FoundEntry &entry, qint64 seconds);
// The name as a user reads it.
QString shownName(const FoundEntry &entry);
// The name in the lossless path form; for an archive entry, its name.
QString nameText(const FoundEntry &entry, const QByteArray &rawFolder);

} // namespace FoundEntryTexts
