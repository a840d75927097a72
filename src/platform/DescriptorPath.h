#pragma once

#include <QByteArray>

namespace platform {

// A path that names rawName inside the folder open as folderFd, however long
// the folder's own path: /proc/self/fd/N/NAME, for calls that take a path
// (the archiver plugins). Empty when /proc is not there to resolve it.
QByteArray pathThroughDescriptor(int folderFd, const QByteArray &rawName);

} // namespace platform
