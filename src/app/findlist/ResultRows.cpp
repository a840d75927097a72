/*
 * Packs each found entry into a fixed-size row and makes its texts only when asked. append hands
 * the name, folder and tag to storeName, folderIdOf and tagOf, which return the small numbers the
 * row keeps. The text methods go back from those numbers to the name blocks, folder records and
 * tag table, so these must live as long as the rows and are cleared together with them.
 */
#include "app/findlist/ResultRows.h"

#include <algorithm>
#include <cstring>

#include "platform/PathCodec.h"
#include "util/FileOperation.h"

ResultRows::ResultRows()
{
    // Tag 0 is the empty text, the tag of every entry on disk.
    m_tags.emplace_back();
    m_blocks.reserve(MaxBlocks);
    m_names.reserve(MaxNameBlocks);
}

ResultRows::~ResultRows() = default;

ResultRows::RowId ResultRows::append(const FoundEntry &entry)
{
    // Rows 0 to 4095 fill the first block; row 4096 opens the second.
    if (m_size % BlockSize == 0)
        m_blocks.push_back(std::make_unique<Row[]>(BlockSize));
    const RowId id = m_size;
    Row &r = row(id);
    // The length field has 16 bits, so at most 65,535 bytes are kept. The copy, the length and the
    // UTF-8 test all use the cut name.
    const QByteArrayView name = entry.rawName.first(std::min<qsizetype>(entry.rawName.size(), 0xFFFF));
    r.folder = folderIdOf(entry.folder);
    r.name = storeName(name);
    r.nameLength = quint16(name.size());
    r.size = entry.size;
    r.times[0] = entry.created;
    r.times[1] = entry.written;
    r.times[2] = entry.accessed;
    r.attributes = entry.attributes;
    r.tag = tagOf(entry.archiveKind);
    r.flags = (entry.inArchive() ? InArchive : 0) | (entry.isFolderOnDisk() ? FolderOnDisk : 0)
        | (entry.described ? Described : 0) | (name.isValidUtf8() ? NameIsUtf8 : 0);
    ++m_size;
    return id;
}

quint32 ResultRows::storeName(QByteArrayView name)
{
    // A name never spans two blocks; the rest of a block too full for it stays unused. With
    // 1,048,570 bytes used, a 10-byte name goes to offset 1,048,576, which rawName splits into
    // block 1, byte 0.
    if (m_names.empty() || m_namesUsed + quint32(name.size()) > NameBlock) {
        m_names.push_back(std::make_unique<char[]>(NameBlock));
        m_namesUsed = 0;
    }
    char *at = m_names.back().get() + m_namesUsed;
    std::memcpy(at, name.data(), size_t(name.size()));
    const quint32 offset = quint32(m_names.size() - 1) * NameBlock + m_namesUsed;
    m_namesUsed += quint32(name.size());
    return offset;
}

// The entries of a folder arrive together, so the last folder is almost
// always the one asked for.
ResultRows::FolderId ResultRows::folderIdOf(const FolderNode *folder)
{
    // Only the last folder is compared, so one that comes back later gets a second number. The
    // shared pointer kept here holds the record alive for its rows.
    if (m_folders.empty() || m_folders.back().get() != folder)
        m_folders.push_back(folder->shared_from_this());
    return FolderId(m_folders.size() - 1);
}

quint8 ResultRows::tagOf(const QString *tag)
{
    if (!tag || tag->isEmpty())
        return 0;
    const auto known = std::find(m_tags.begin(), m_tags.end(), *tag);
    if (known != m_tags.end())
        return quint8(known - m_tags.begin());
    // The tags are the archive extensions of one table, far fewer than this.
    Q_ASSERT(m_tags.size() < 0xFF);
    m_tags.push_back(*tag);
    return quint8(m_tags.size() - 1);
}

void ResultRows::clear()
{
    // Clearing keeps the capacity reserved in the constructor, so the block tables still do not
    // move when filled again.
    m_blocks.clear();
    m_size = 0;
    m_names.clear();
    m_namesUsed = 0;
    m_folders.clear();
    // Keeps the empty text at index 0, which tagOf returns without a search.
    m_tags.resize(1);
    m_folderTexts.clear();
}

QString ResultRows::nameText(RowId id) const
{
    const QByteArrayView raw = rawName(id);
    // Names inside archives are read as UTF-8 even when invalid, with replacement characters for
    // bad bytes.
    if (nameIsUtf8(id) || inArchive(id))
        return QString::fromUtf8(raw);
    return platform::shownFileName(raw);
}

QString ResultRows::folderText(FolderId folder) const
{
    return m_folderTexts.shownPath(*m_folders[folder]);
}

QString ResultRows::sizeText(RowId id) const
{
    if (isFolderOnDisk(id))
        return FileOperation::FolderSizeText();
    // An empty text, so that an unknown size does not show as zero.
    if (!described(id))
        return QString();
    return FileOperation::FormatSize(byteCount(id));
}

QString ResultRows::text(RowId id, int column) const
{
    switch (column) {
    case NameColumn:
        return nameText(id);
    case FolderColumn:
        return folderText(folderId(id));
    case SizeColumn:
        return sizeText(id);
    case AttributeColumn:
        return FileOperation::FormatAttributes(attributes(id));
    default:
        // The date columns 4 to 6 end up here; time() takes column 5 to times[1], the written
        // time.
        return described(id) ? FileOperation::FormatDateText(time(id, column)) : QString();
    }
}

ResultItem ResultRows::item(RowId id) const
{
    ResultItem item;
    for (int column = 0; column < ColumnCount; ++column)
        item.text[column] = text(id, column);
    item.tag = tag(id);
    return item;
}

ResultItem ResultRows::pathItem(RowId id) const
{
    ResultItem item = this->item(id);
    const FolderNode &where = folder(id);
    item.text[FolderColumn] = where.pathText();
    // For an entry inside an archive the name stays as shown; only its folder text is replaced.
    if (!inArchive(id))
        item.text[NameColumn] = platform::decodeFileName(where.rawPath(), rawName(id).toByteArray());
    return item;
}

QByteArray ResultRows::rawFullPath(RowId id) const
{
    // The two parts are joined without adding a separator.
    return folder(id).rawPath() + rawName(id).toByteArray();
}
