/*
 * Looks keys up in the MIME database: a key with a leading dot yields a type name, which can be
 * passed back as a key to get that type's description.
 */
#include "platform/FileTypeRegistry.h"

#include <QMimeDatabase>

namespace platform {
namespace {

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
    return type.comment();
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
