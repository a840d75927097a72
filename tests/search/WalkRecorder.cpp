/*
 * Turns the callbacks of a walk into lines of text that tests can compare as a whole. The
 * constructor makes the recorder the finder's event receiver and hooks its yield and message box.
 * search() then sets the path and runs the walk, and each callback records first and calls the
 * test's own hook afterwards. Nothing is cleared between searches, so events and counters add up.
 */
#include "WalkRecorder.h"

WalkRecorder::WalkRecorder() : finder(*this)
{
    finder.setYield([this] {
        ++yields;
        ++yieldsInFolder;
        if (onYield)
            onYield();
    });
    finder.setMessageBox([this](const QString &text, const QString &) { messages.append(text); });
}

void WalkRecorder::SearchPath(QString &Path, QString &isArchive)
{
    events.append(folderEvent(Path, isArchive));
    // A path with an archive type is a file inside the current folder, so it must not restart the
    // folder's yield count.
    if (isArchive.isEmpty()) {
        currentFolder = Path;
        yieldsInFolder = 0;
    }
}

void WalkRecorder::Find(QString &strFileName, QString &strDirName, QString &lngFileSize, QString &strFTCreate,
                        QString &strFTUpdate, QString &strFTAccess, qint32 &lngFileAttr, QString &inArchive)
{
    QString line = findEvent(strFileName, strDirName, lngFileSize, lngFileAttr);
    if (!inArchive.isEmpty())
        line += u' ' + inArchive;
    events.append(line);
    lastTimes = {strFTCreate, strFTUpdate, strFTAccess};
    if (onFind)
        onFind(strFileName, strDirName);
}

void WalkRecorder::search(const QString &root, bool sub, qint32 kinds)
{
    finder.setPath(root);
    finder.Search(0, sub, kinds);
}

QString folderEvent(const QString &path, const QString &isArchive)
{
    return isArchive.isEmpty() ? QStringLiteral("P ") + path : QStringLiteral("P %1 %2").arg(path, isArchive);
}

QString findEvent(const QString &name, const QString &dir, const QString &size, qint32 attr)
{
    return QStringLiteral("F %1 %2 %3 %4").arg(name, dir, size, QString::number(attr, 16));
}
