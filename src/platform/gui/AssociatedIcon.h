#pragma once

#include <optional>

#include <QPixmap>
#include <QString>

// The icon that the desktop shows for a file: the icon theme's icon of the
// MIME type its name gives.
namespace platform {

constexpr int AssociatedIconSize = 32;

// The icon at 32 × 32; nothing when the file does not exist or the theme
// knows no icon for its type.
std::optional<QPixmap> associatedIcon(const QString &path);

} // namespace platform
