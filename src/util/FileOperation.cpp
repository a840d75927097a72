#include "util/FileOperation.h"

namespace FileOperation {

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

} // namespace FileOperation
