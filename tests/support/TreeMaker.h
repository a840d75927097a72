#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Fixture makers that work on raw path bytes, so that tests can make names
// that are not valid UTF-8 the way other systems leave them on disk.
namespace testsupport {

bool writeRawFile(const QByteArray &rawPath, QByteArrayView content);
bool makeRawFolder(const QByteArray &rawPath);
bool makeFifo(const QByteArray &rawPath);
// A file of the given length whose bytes are all zero except the tail, which
// ends it; it takes no disk space beyond the tail.
bool makeSparseFile(const QByteArray &rawPath, qint64 size, QByteArrayView tail);
bool rawPathExists(const QByteArray &rawPath);
// The raw names in a folder, "." and ".." left out.
QList<QByteArray> rawNamesIn(const QByteArray &rawFolder);

// Makes base followed by "/" and rawPart on disk: base and every folder on
// the way, and the last name as a file when asFile (and rawPart does not end
// with "/"), else as a folder; gives the whole path. Failures are left for
// the caller to see in what is there.
QByteArray makeRawPathBelow(const QByteArray &base, const QByteArray &rawPart, bool asFile);

// Removes a tree whatever its names; Qt cannot remove names that are not UTF-8.
void removeRawTree(const QByteArray &rawPath);
// Removes a tree whatever its names and its depth: GNU rm walks by
// descriptor, past PATH_MAX, where nftw and QTemporaryDir stop.
void removeTreeOfAnyDepth(const QString &path);

// A temporary folder that is removed with everything in it, names that are
// not UTF-8 included.
class RawTempDir {
public:
    RawTempDir() { m_dir.setAutoRemove(false); }
    ~RawTempDir() { removeRawTree(raw()); }
    RawTempDir(const RawTempDir &) = delete;
    RawTempDir &operator=(const RawTempDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QByteArray raw() const { return m_dir.path().toUtf8(); }

private:
    QTemporaryDir m_dir;
};

// Runs body in a forked child that has dropped root for "nobody" and gives
// its result (0..255), or -1 when the child could not drop root or died.
int runAsNobody(const std::function<int()> &body);

} // namespace testsupport
