#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace VemoModule {
void DeleteFolder(const QString &folder);
// The whole content of a regular, non-hidden file as text; empty when not found.
QString ReadWholeFile(const QString &path);
// As ReadWholeFile, but of a longer file only the text of its first maxBytes,
// cut where a character ends.
QString ReadWholeFileHead(const QString &path, qint64 maxBytes);
// The content of a regular file when it holds at most maxBytes; nothing when
// it is not found, cannot be read or is longer.
std::optional<QByteArray> ReadFileBytes(const QString &path, qint64 maxBytes);
}
