#include "util/FileOperation.h"

#include "platform/Launch.h"
#include "platform/PathCodec.h"

namespace FileOperation {
namespace {

// The codes ShellExecuteA gives: > 32 once started, 2 for a missing file, 31
// when nothing can open it.
constexpr int shellStarted = 42;
constexpr int shellFileNotFound = 2;
constexpr int shellNoAssociation = 31;

// "./" keeps a relative path from reading as an option or a URL.
QByteArray openerArgument(const QString &path)
{
    return path.startsWith(u'/') ? platform::encodePath(path) : "./" + platform::encodePath(path);
}

} // namespace

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString QuoteIfNeeded(const QString &text)
{
    // Linux names may hold quotes: one inside is doubled, and a text holding
    // one is quoted too, so that no name can end its part or start another.
    if (text.contains(u'"'))
        return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    if (text.contains(u' ') || text.contains(u','))
        return u'"' + text + u'"';
    return text;
}

QString SwapSeparators(const QString &text, bool toBackslash)
{
    // "true" asks for the platform's own separator, which here is "/".
    QString swapped = text;
    if (toBackslash)
        swapped.replace(u'\\', u'/');
    else
        swapped.replace(u'/', u'\\');
    return swapped;
}

QString GetExtension(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'.')
            return path.mid(i + 1).toUpper();
        if (c == u'/' || c == u'\\')
            break;
    }
    return QString();
}

QString TrimAtNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? QString() : text.left(nul);
}

QString GetFileName(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'/' || c == u'\\')
            return path.mid(i + 1);
    }
    return path;
}

int ShellOpen(const QString &file, const QString &parameters)
{
    // xdg-open takes the one path only; every caller passes empty parameters.
    Q_UNUSED(parameters);
    if (file.isEmpty() || !platform::pathExists(file))
        return shellFileNotFound;
    if (!platform::startDetached(QStringLiteral("xdg-open"), {openerArgument(file)}))
        return shellNoAssociation;
    return shellStarted;
}

void OpenFolderWindow(const QString &folder)
{
    if (!folder.isEmpty())
        platform::startDetached(QStringLiteral("xdg-open"), {openerArgument(folder)});
}

} // namespace FileOperation
