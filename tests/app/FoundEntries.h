#pragma once

#include "app/findlist/FindListModel.h"
#include "platform/FileAttributes.h"
#include "search/FolderNode.h"
#include "search/FoundEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <deque>
#include <map>

// Entries as the walk reports them, for the result list's tests: a folder
// given by its path becomes a chain of folder records below "/" (a path
// without the final "/" ends in an archive), names are bytes.
class FoundEntries {
public:
    struct Row {
        Row(QByteArray name = {}, QByteArray folder = "/data/", quint64 size = 1,
            qint32 attributes = FileAttribute::Archive, QString created = QStringLiteral("2020/01/01 00:00:00"),
            QString written = QStringLiteral("2021/01/01 00:00:00"),
            QString accessed = QStringLiteral("2022/01/01 00:00:00"))
            : name(std::move(name)), folder(std::move(folder)), size(size), attributes(attributes),
              created(std::move(created)), written(std::move(written)), accessed(std::move(accessed))
        {
        }

        QByteArray name;
        QByteArray folder;
        quint64 size;
        qint32 attributes;
        QString created;
        QString written;
        QString accessed;
        QString tag; // an archive's extension; the folder is then the archive
        bool described = true;
    };

    // Seconds since 1970 of a "yyyy/mm/dd hh:nn:ss" text, read as the clock.
    static qint64 secondsOf(const QString &date)
    {
        const QStringList parts = date.split(u' ');
        const QStringList day = parts.value(0).split(u'/');
        const QStringList time = parts.value(1).split(u':');
        // The date texts count years as astronomers do (year 0 before 1); QDate has none.
        const int year = day.value(0).toInt();
        const QDateTime at(QDate(year <= 0 ? year - 1 : year, day.value(1).toInt(), day.value(2).toInt()),
                           QTime(time.value(0).toInt(), time.value(1).toInt(), time.value(2).toInt()), Qt::UTC);
        return at.toSecsSinceEpoch();
    }

    // Valid while this object lives.
    FoundEntry entry(const Row &row)
    {
        FoundEntry found;
        found.folder = folderOf(row.folder).get();
        m_names.push_back(row.name);
        found.rawName = m_names.back();
        found.size = row.size;
        found.attributes = row.attributes;
        found.created = secondsOf(row.created);
        found.written = secondsOf(row.written);
        found.accessed = secondsOf(row.accessed);
        found.described = row.described;
        if (!row.tag.isEmpty()) {
            m_tags.push_back(row.tag);
            found.archiveKind = &m_tags.back();
        }
        return found;
    }

    void add(FindListModel &model, const Row &row) { model.addEntry(entry(row)); }

    FolderNode::Ptr folderOf(const QByteArray &path)
    {
        FolderNode::Ptr &known = m_folders[path];
        if (known)
            return known;
        if (path == "/")
            return known = FolderNode::top("/", QStringLiteral("/"));
        const bool archive = !path.endsWith('/');
        const QByteArray trimmed = archive ? path : path.chopped(1);
        const qsizetype slash = trimmed.lastIndexOf('/');
        known = FolderNode::child(folderOf(trimmed.left(slash + 1)), trimmed.mid(slash + 1),
                                  archive ? FolderNode::Kind::Archive : FolderNode::Kind::Folder);
        return known;
    }

private:
    std::map<QByteArray, FolderNode::Ptr> m_folders;
    std::deque<QByteArray> m_names;
    std::deque<QString> m_tags;
};
