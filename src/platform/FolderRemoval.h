#pragma once

#include <QString>

namespace platform {

// Removes the folder with everything below it. A folder that is itself a
// link is left alone (a trailing "/" does not make it followed); links inside
// are removed, never followed, and no other file system mounted inside is
// entered. Failures are skipped quietly.
void removeFolderTree(const QString &folder);

} // namespace platform
