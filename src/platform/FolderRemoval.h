#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace platform {

// Removes the folder with everything below it. A folder that is itself a
// link is left alone (a trailing "/" does not make it followed); links inside
// are removed, never followed, and no other file system mounted inside is
// entered. Failures are skipped quietly.
// A private folder held by this copy (PrivateFolder) is emptied through
// its descriptor instead: it stays for the run.
void removeFolderTree(const QString &folder);

// Removes everything in the folder open as folderFd, as removeFolderTree does.
void removeFolderContents(int folderFd);

// The names in the folder open as folderFd, "." and ".." left out.
std::vector<QByteArray> folderNames(int folderFd);

} // namespace platform
