/*
 * Builds the Japanese texts for a missing or busy archiver plugin, mostly as two lines: the
 * trouble first, then what is needed or what to do.
 */
#include "archive/ArchiverMessages.h"

#include "archive/ArchiverLibrary.h"

namespace ArchiverMessages {
namespace {

QString twoLines(const QString &what, const QString &todo)
{
    return what + QStringLiteral("\r\n") + todo;
}

QString missingLine(const QString &dllName)
{
    return dllName + QStringLiteral("がありません。");
}

} // namespace

QString ErrorCaption()
{
    return QStringLiteral("エラー");
}

QString MissingForListing(const QString &dllName)
{
    return twoLines(missingLine(dllName),
                    QStringLiteral("このアーカイブの内容を見るためには") + dllName
                        + QStringLiteral("が必要です。"));
}

// Differs from the listing text only in its second line, which names extraction as the work that
// needs the plugin.
QString MissingForExtraction(const QString &dllName)
{
    return twoLines(missingLine(dllName), QStringLiteral("この解凍作業を行うためには") + dllName
                                              + QStringLiteral("が必要です。"));
}

QString Busy(const QString &dllName)
{
    return twoLines(dllName + QStringLiteral("は他の作業を実行中です。"),
                    QStringLiteral("しばらくたってからやり直してみてください。"));
}

// The listing text with BZ2LIB.DLL as the name in both lines.
QString Bz2LibMissing()
{
    return MissingForListing(QString::fromLatin1(ArchiverDlls::Bz2Lib));
}

} // namespace ArchiverMessages
