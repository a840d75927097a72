#include "platform/FileTypeRegistry.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace platform {
namespace {

// Larger than any type's own file in the database.
constexpr qint64 MaxTypeFileBytes = 256 * 1024;

// The type's Japanese comment from its file in the shared MIME database
// (mime/TYPE.xml), which holds every language's; the program is Japanese
// whatever the locale it runs in. Empty where the type has none.
QString japaneseCommentInFile(const QString &typeName)
{
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/") + typeName + QStringLiteral(".xml"));
    QFile file(path);
    if (path.isEmpty() || file.size() > MaxTypeFileBytes || !file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("comment")
            && xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("ja"))
            return xml.readElementText();
    }
    return QString();
}

QString japaneseComment(const QMimeType &type)
{
    static QHash<QString, QString> known;
    const auto found = known.constFind(type.name());
    if (found != known.constEnd())
        return *found;
    QString comment = japaneseCommentInFile(type.name());
    if (comment.isEmpty())
        comment = type.comment();
    known.insert(type.name(), comment);
    return comment;
}

std::optional<QString> typeOfExtensionKey(const QMimeDatabase &types, const QString &keyName)
{
    // Only the name is matched, never a file's content.
    const QMimeType type = types.mimeTypeForFile(QStringLiteral("x") + keyName, QMimeDatabase::MatchExtension);
    // An extension that matches nothing comes back as the valid default type, so isValid() alone
    // would not catch it.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

std::optional<QString> descriptionOfTypeKey(const QMimeDatabase &types, const QString &keyName)
{
    const QMimeType type = types.mimeTypeForName(keyName.toLower());
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return japaneseComment(type);
}

} // namespace

std::optional<QString> fileClassesDefault(const QString &keyName)
{
    if (keyName.isEmpty())
        return std::nullopt;
    const QMimeDatabase types;
    if (keyName.startsWith(u'.'))
        return typeOfExtensionKey(types, keyName);
    return descriptionOfTypeKey(types, keyName);
}

} // namespace platform
