/*
 * Finds an icon from the file's name alone: the extension gives a MIME type, whose own icon is
 * tried before its generic one. The path must exist, but its content plays no part in the choice.
 * The first look-up that gets past that check may also set the icon theme for the whole process.
 */
#include "platform/gui/AssociatedIcon.h"

#include <QDir>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "platform/Launch.h"

namespace platform {
namespace {

// Without a desktop (the offscreen platform, a bare X server) Qt sets no
// icon theme, and the MIME icons are found in none.
void ensureIconTheme()
{
    static const bool done = [] {
        // hicolor counts as no theme, since it is the common fallback; a real theme is left alone.
        if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QStringLiteral("hicolor"))
            return true;
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = QDir(data).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons))
                paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        return true;
    }();
    Q_UNUSED(done);
}

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

std::optional<QPixmap> associatedIcon(const QString &path)
{
    if (!pathExists(path))
        return std::nullopt;
    ensureIconTheme();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileNameOf(path), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return std::nullopt;
    return icon.pixmap(AssociatedIconSize, AssociatedIconSize);
}

} // namespace platform
