// The extraction command lines.
#include "archive/Archiver.h"

#include <QList>

#include "archive/ArchiveKinds.h"
#include "util/FileOperation.h"
#include "platform/PathCodec.h"

namespace Archiver {
namespace {

// The verb and the options go as they are; the rest through QuoteIfNeeded.
enum class PartKind { Verbatim, Path, Name };

struct Part {
    QString text;
    PartKind kind;
};

QList<Part> commandLineParts(Procedure procedure, const QString &archivePath,
                             const QString &folder, const QString &entryName)
{
    QList<Part> parts{{QStringLiteral("x"), PartKind::Verbatim}};
    if (const char *options = ArchiveKind::rowForProcedure(procedure).extractionOptions)
        parts.append({QString::fromLatin1(options), PartKind::Verbatim});
    parts.append({archivePath, PartKind::Path});
    parts.append({FileOperation::AddBackslash(folder), PartKind::Path});
    parts.append({entryName, PartKind::Name});
    return parts;
}

QString partText(const Part &part)
{
    return part.kind == PartKind::Verbatim ? part.text : FileOperation::QuoteIfNeeded(part.text);
}

// QuoteIfNeeded's rule on the bytes the plugin reads: a name on disk that is
// not UTF-8 may hold a quote, space or comma that its shown text lacks.
QByteArray quotedBytes(const QByteArray &raw)
{
    if (raw.contains('"'))
        return '"' + QByteArray(raw).replace("\"", "\"\"") + '"';
    if (raw.contains(' ') || raw.contains(','))
        return '"' + raw + '"';
    return raw;
}

QByteArray encodePart(const Part &part)
{
    switch (part.kind) {
    case PartKind::Verbatim:
        return part.text.toUtf8();
    case PartKind::Path:
        return quotedBytes(platform::encodePath(part.text));
    case PartKind::Name:
        return quotedBytes(part.text.toUtf8());
    }
    return {};
}

} // namespace

QString BuildCommandLine(Procedure procedure, const QString &archivePath, const QString &folder,
                         const QString &entryName)
{
    QString line;
    for (const Part &part : commandLineParts(procedure, archivePath, folder, entryName))
        line += partText(part) + u' ';
    return line;
}

QByteArray EncodeCommandLine(Procedure procedure, const QString &archivePath,
                             const QString &folder, const QString &entryName)
{
    QByteArray line;
    for (const Part &part : commandLineParts(procedure, archivePath, folder, entryName))
        line += encodePart(part) + ' ';
    return line;
}

} // namespace Archiver
