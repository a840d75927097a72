#include "platform/PathCodec.h"

#include <atomic>
#include <mutex>


#include <QHash>

#include "platform/Cp932.h"
#include "platform/PosixFiles.h"

namespace platform {
namespace {

// Raw parent path -> (shown name -> raw name) for every name that is not UTF-8.
struct NameRegistry {
    std::mutex mutex;
    QHash<QByteArray, QHash<QString, QByteArray>> names;
    std::atomic<bool> inUse{false};
};

NameRegistry &registry()
{
    // Never destroyed: a read-ahead worker still reading as the program
    // ends may yet use it.
    static NameRegistry &instance = *new NameRegistry;
    return instance;
}

// One spelling per folder, so that "a//b/" and "a/b" find the same names.
QByteArray normalizedParent(const QByteArray &rawParent)
{
    QByteArray parent;
    parent.reserve(rawParent.size());
    for (char c : rawParent) {
        if (c == '/' && parent.endsWith('/'))
            continue;
        parent.append(c);
    }
    if (parent.size() > 1 && parent.endsWith('/'))
        parent.chop(1);
    return parent;
}

QByteArray joinRaw(const QByteArray &parent, const QByteArray &name)
{
    if (parent.isEmpty())
        return name;
    return parent.endsWith('/') ? parent + name : parent + '/' + name;
}

// A shown name must not be taken by another raw name in the same folder, nor
// be the UTF-8 name of an entry there, or encodePath could not tell them apart.
bool shownNameIsFree(const QHash<QString, QByteArray> &folder, const QByteArray &parent,
                     const QString &shown, const QByteArray &rawName)
{
    const auto taken = folder.constFind(shown);
    if (taken != folder.constEnd())
        return *taken == rawName;
    const QByteArray plain = shown.toUtf8();
    return plain == rawName || !rawEntryExists(joinRaw(parent, plain), FollowLinks::No);
}

QString withMark(const QString &shown, int marks)
{
    const QString mark(marks, QChar::ReplacementCharacter);
    const qsizetype dot = shown.lastIndexOf(u'.');
    if (dot <= 0)
        return shown + mark;
    return shown.left(dot) + mark + shown.mid(dot);
}

QString registerName(const QByteArray &rawParent, const QByteArray &rawName, const QString &decoded)
{
    const QByteArray parent = normalizedParent(rawParent);
    NameRegistry &names = registry();
    std::lock_guard lock(names.mutex);
    QHash<QString, QByteArray> &folder = names.names[parent];
    QString shown = decoded;
    for (int marks = 1; !shownNameIsFree(folder, parent, shown, rawName); ++marks)
        shown = withMark(decoded, marks);
    folder.insert(shown, rawName);
    names.inUse.store(true, std::memory_order_release);
    return shown;
}

QByteArray rawNameOf(const QByteArray &rawParent, const QString &name)
{
    NameRegistry &names = registry();
    std::lock_guard lock(names.mutex);
    const auto folder = names.names.constFind(rawParent);
    if (folder != names.names.constEnd()) {
        const auto raw = folder->constFind(name);
        if (raw != folder->constEnd())
            return *raw;
    }
    return name.toUtf8();
}

// A UTF-8 name whose text an earlier name of another spelling already shows
// (the UTF-8 file was made after that one was listed).
bool isShownByAnother(const QByteArray &rawParent, const QString &name, const QByteArray &rawName)
{
    NameRegistry &names = registry();
    std::lock_guard lock(names.mutex);
    const auto folder = names.names.constFind(normalizedParent(rawParent));
    if (folder == names.names.constEnd())
        return false;
    const auto raw = folder->constFind(name);
    return raw != folder->constEnd() && *raw != rawName;
}

} // namespace

QString decodeFileName(const QByteArray &rawParent, const QByteArray &rawName)
{
    if (!rawName.isValidUtf8())
        return registerName(rawParent, rawName, decodeCp932(rawName));
    QString name = QString::fromUtf8(rawName);
    if (registry().inUse.load(std::memory_order_acquire) && isShownByAnother(rawParent, name, rawName))
        return registerName(rawParent, rawName, name);
    return name;
}

QString decodePath(const QByteArray &rawPath)
{
    // With names remembered, a UTF-8 component may need a mark too.
    if (!registry().inUse.load(std::memory_order_acquire) && rawPath.isValidUtf8())
        return QString::fromUtf8(rawPath);
    const QList<QByteArray> parts = rawPath.split('/');
    QString path;
    QByteArray rawParent;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            path.append(u'/');
            rawParent.append('/');
        }
        path.append(decodeFileName(rawParent, parts[i]));
        rawParent.append(parts[i]);
    }
    return path;
}

QByteArray encodePath(const QString &path)
{
    if (!registry().inUse.load(std::memory_order_acquire))
        return path.toUtf8();
    const QList<QStringView> parts = QStringView(path).split(u'/');
    QByteArray raw;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            raw.append('/');
        if (parts[i].isEmpty())
            continue;
        raw.append(rawNameOf(normalizedParent(raw), parts[i].toString()));
    }
    return raw;
}

} // namespace platform
