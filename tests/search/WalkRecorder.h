#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "search/cFindFile.h"

// Records a walk's events as lines of text, and lets a test act inside them.
//   SearchPath: "P <path> <isArchive>"
//   Find:       "F <name> <dir> <size> <attr in hex> <inArchive>"
class WalkRecorder : public cFindFile::Events {
public:
    WalkRecorder();

    void SearchPath(QString &Path, QString &isArchive) override;
    void Find(QString &strFileName, QString &strDirName, QString &lngFileSize, QString &strFTCreate,
              QString &strFTUpdate, QString &strFTAccess, qint32 &lngFileAttr, QString &inArchive) override;

    // Runs one search of root with the yield and messages recorded.
    void search(const QString &root, bool sub, qint32 kinds);

    cFindFile finder;
    QStringList events;
    QStringList messages;
    int yields = 0;
    int yieldsInFolder = 0; // since the last folder's SearchPath
    QString currentFolder;
    std::function<void()> onYield;
    std::function<void(const QString &name, const QString &dir)> onFind;
    // Times of the last Find: created, updated, accessed.
    QStringList lastTimes;
};

QString folderEvent(const QString &path, const QString &isArchive = QString());
QString findEvent(const QString &name, const QString &dir, const QString &size, qint32 attr);
