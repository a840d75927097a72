#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

#include "platform/LocalTime.h"

namespace platform {
class DirListing;
}

// Walks a folder tree (and, on request, archives) and reports every entry by
// event. Runs on the caller's thread and yields once per directory entry.
class cFindFile {
public:
    struct Events {
        virtual ~Events() = default;
        virtual void SearchPath(QString &Path, QString &isArchive) = 0;
        virtual void Find(QString &strFileName, QString &strDirName, QString &lngFileSize,
                          QString &strFTCreate, QString &strFTUpdate, QString &strFTAccess,
                          qint32 &lngFileAttr, QString &inArchive) = 0;
    };
    // Lets pending window events run; called once per directory entry read.
    using YieldFunction = std::function<void()>;
    // Shows a modal message (text, caption); the walk goes on when it returns.
    using MessageFunction = std::function<void(const QString &text, const QString &caption)>;

    explicit cFindFile(Events &events);

    void setPath(const QString &strNewPath);
    const QString &Path() const { return m_path; }
    void setCancel(bool bolCancel) { m_cancel = bolCancel; }
    bool Cancel() const { return m_cancel; }

    void setYield(YieldFunction yield) { m_yield = std::move(yield); }
    void setMessageBox(MessageFunction messageBox) { m_messageBox = std::move(messageBox); }

    void Search(quintptr hwnd, bool SearchSub, qint32 SearchArchive);

private:
    struct FolderEntry;
    struct FolderLocation;
    using FolderList = std::vector<FolderEntry>;

    void WalkFolder(quintptr hwnd, QString &P, bool sub, qint32 kinds, const FolderLocation &location);
    // The folder the walk has open where an archive lies, so that the archive
    // is opened through it rather than by a path that may pass PATH_MAX.
    struct ArchiveFolder {
        int fd = -1;
        QString path;
    };
    void ListArchive(quintptr hwnd, QString A, qint32 kinds, const ArchiveFolder &folder);

    bool ReadFolder(platform::DirListing &listing, const QByteArray &rawP, FolderList &subfolders,
                    FolderList &files);
    bool ReportEntries(QString &P, FolderList &entries, bool folders);
    bool WalkSubfolders(quintptr hwnd, QString &P, const QString &readPath, int folderFd,
                        const QByteArray &rawP, FolderList &subfolders, qint32 kinds);
    bool ListArchives(quintptr hwnd, const QString &P, const ArchiveFolder &folder, const FolderList &files,
                      qint32 kinds);
    bool YieldAndTestCancel();

    Events &m_events;
    QString m_path;
    volatile bool m_cancel = false;
    platform::LocalTimeConverter m_localTime;
    YieldFunction m_yield;
    MessageFunction m_messageBox;
};
