#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// Where the archiver plugins are looked for. Needs no application object.
namespace platform {

// The running program's folder, ending with "/"; empty when it cannot be read.
QString programFolder();

// In order: the program's folder, its installed plugin folder
// (<prefix>/lib/vemo-search/archivers beside <prefix>/bin), the build tree's
// archivers/ when the program runs from a build tree, then each folder of
// LD_LIBRARY_PATH. Every folder ends with "/".
QStringList pluginSearchFolders();

// The regular file in folder whose name equals fileName ignoring case (an
// exact match wins), as a full path; nothing when there is none.
std::optional<QString> findFileIgnoringCase(const QString &folder, const QString &fileName);

} // namespace platform
