#pragma once

#include <QByteArray>

namespace platform {

enum class DesktopOpenResult { Started, NothingOpensIt };

// Hands the file or folder at the raw path to the desktop's default
// application for it (GIO's lookup, which takes any name bytes), without
// waiting for it. A relative path is taken from the current folder.
DesktopOpenResult openWithDesktop(const QByteArray &rawPath);

// The file:// URI of a raw path: every byte outside the unreserved set
// percent-encoded, so a name that is not UTF-8 keeps its bytes.
QByteArray fileUri(const QByteArray &rawPath);

} // namespace platform
