/*
 * Composes the Japanese texts for archives that cannot be listed or extracted. Apart from the
 * caption, each public text is two sentences joined by twoLines: the first says what went wrong,
 * the second why or what is needed. The private helpers hold the sentences that several messages
 * share or that depend on the command result. No state is kept, so a text depends on its arguments
 * alone.
 */
#include "archive/ArchiverMessages.h"

#include "archive/ArchiverApi.h"
#include "archive/ArchiverLibrary.h"

namespace ArchiverMessages {
namespace {

QString twoLines(const QString &what, const QString &todo)
{
    return what + QStringLiteral("\r\n") + todo;
}

QString notExtractedLine(const QString &entryName)
{
    return entryName + QStringLiteral("を展開できませんでした。");
}

// ARC_BAD_COMMAND_LINE, ARC_COMMAND_OK and values outside the enum, such as the -1 an
// ExtractionResult starts with, share the general failure text.
QString commandFailure(int commandResult)
{
    switch (commandResult) {
    case ARC_CANNOT_OPEN_ARCHIVE:
        return QStringLiteral("アーカイブを開けません。壊れていないか確かめてください。");
    case ARC_NO_MATCHING_ENTRY:
        return QStringLiteral("アーカイブの中に展開できるこのファイルがありません。");
    case ARC_WRITE_FAILED:
        return QStringLiteral("作業フォルダに書き込めませんでした。ディスクの空きを確かめてください。");
    case ARC_BYTE_LIMIT_EXCEEDED:
        return QStringLiteral("展開するデータが大きすぎます。");
    case ARC_OUT_OF_MEMORY:
        return QStringLiteral("メモリが足りません。");
    default:
        return QStringLiteral("解凍作業に失敗しました。");
    }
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

QString Bz2LibMissing()
{
    return MissingForListing(QString::fromLatin1(ArchiverDlls::Bz2Lib));
}

// commandResult counts only when commandCalled is true: true with 5 says the data is too large,
// while false blames the kind of archive whatever the number.
QString ExtractionFailed(const QString &entryName, bool commandCalled, int commandResult)
{
    return twoLines(notExtractedLine(entryName), commandCalled ? commandFailure(commandResult)
                                                               : QStringLiteral("この種類のアーカイブは展開できません。"));
}

QString NoWorkFolder(const QString &entryName)
{
    return twoLines(notExtractedLine(entryName), QStringLiteral("作業フォルダを用意できません。"));
}

} // namespace ArchiverMessages
