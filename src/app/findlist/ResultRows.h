#pragma once

#include "search/FoundEntry.h"
#include "search/ResultItem.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// The rows of the result list in arrival order, kept as numbers and bytes: a
// row holds its name's bytes, its folder as a number in the table of folder
// records it shares with the other rows of that folder, its size, times,
// attributes and tag. Its texts are made when they are shown. Rows once
// appended do not change or move until clear(): another thread may read them
// (but not folders() or the texts) while more are appended.
class ResultRows {
public:
    using RowId = quint32;
    using FolderId = quint32;
    static constexpr int ColumnCount = 7;
    static constexpr int NameColumn = 0;
    static constexpr int FolderColumn = 1;
    static constexpr int SizeColumn = 2;
    static constexpr int AttributeColumn = 3;
    static constexpr int FirstDateColumn = 4;
    static constexpr int DateCount = 3;

    ResultRows();
    ~ResultRows();
    ResultRows(const ResultRows &) = delete;
    ResultRows &operator=(const ResultRows &) = delete;

    RowId append(const FoundEntry &entry);
    void clear();
    RowId size() const { return m_size; }

    static bool isDateColumn(int column) { return column >= FirstDateColumn && column < FirstDateColumn + DateCount; }

    // What a row is.
    QByteArrayView rawName(RowId id) const
    {
        const Row &r = row(id);
        return QByteArrayView(m_names[r.name / NameBlock].get() + r.name % NameBlock, r.nameLength);
    }
    FolderId folderId(RowId id) const { return row(id).folder; }
    const FolderNode &folder(RowId id) const { return *m_folders[row(id).folder]; }
    const std::vector<FolderNode::Ptr> &folders() const { return m_folders; }
    quint64 byteCount(RowId id) const { return row(id).size; }
    // Seconds of the date column's time.
    qint64 time(RowId id, int column) const { return row(id).times[column - FirstDateColumn]; }
    qint32 attributes(RowId id) const { return row(id).attributes; }
    bool inArchive(RowId id) const { return row(id).flags & InArchive; }
    bool isFolderOnDisk(RowId id) const { return row(id).flags & FolderOnDisk; }
    bool described(RowId id) const { return row(id).flags & Described; }
    // The name's bytes are UTF-8 and show as such.
    bool nameIsUtf8(RowId id) const { return row(id).flags & NameIsUtf8; }
    const QString &tag(RowId id) const { return m_tags[row(id).tag]; }

    // The texts as the list shows them.
    QString text(RowId id, int column) const;
    QString nameText(RowId id) const;
    QString folderText(FolderId folder) const;
    QString sizeText(RowId id) const;
    ResultItem item(RowId id) const;
    // Name and folder in the lossless path form, for opening.
    ResultItem pathItem(RowId id) const;
    // The folder's bytes followed by the name's: the entry on disk, or the
    // archive followed by the entry's inner name.
    QByteArray rawFullPath(RowId id) const;

private:
    enum Flag : quint8 { InArchive = 1, FolderOnDisk = 2, Described = 4, NameIsUtf8 = 8 };
    struct Row {
        FolderId folder;
        quint32 name; // offset into the name blocks
        quint64 size;
        qint64 times[DateCount];
        qint32 attributes;
        quint16 nameLength;
        quint8 tag;
        quint8 flags;
    };

    Row &row(RowId id) { return m_blocks[id / BlockSize][id % BlockSize]; }
    const Row &row(RowId id) const { return m_blocks[id / BlockSize][id % BlockSize]; }
    quint32 storeName(QByteArrayView name);
    FolderId folderIdOf(const FolderNode *folder);
    quint8 tagOf(const QString *tag);

    // Fixed blocks, so growth never moves rows or names: a single vector's
    // reallocation would briefly hold every row twice. The tables of blocks
    // are reserved whole, so that they never move either and a thread that
    // reads rows already written (the column widths' follower) may go on
    // while more are added.
    static constexpr RowId BlockSize = 4096;
    static constexpr size_t MaxBlocks = (size_t(1) << 32) / BlockSize;
    static constexpr quint32 NameBlock = 1 << 20;
    static constexpr size_t MaxNameBlocks = (size_t(1) << 32) / NameBlock;
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    RowId m_size = 0;
    std::vector<std::unique_ptr<char[]>> m_names;
    quint32 m_namesUsed = 0; // bytes of the last block in use
    std::vector<FolderNode::Ptr> m_folders;
    std::vector<QString> m_tags;
    // Neighbouring rows share folders, or are in a folder's subfolders.
    mutable FolderTextCache m_folderTexts;
};
