#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "util/TextDecode.h"

namespace VemoModule {
void DeleteFolder(const QString &folder);
// The whole content of a regular, non-hidden file as text; empty when not found.
QString ReadWholeFile(const QString &path);
// For the viewer: the text of a regular, non-hidden file in whichever
// Japanese encoding it is written in, and that encoding; of a longer file
// only its first maxBytes, cut where a character ends. Empty when not found.
DecodedText ReadWholeFileHead(const QString &path, qint64 maxBytes);
// The content of a regular file when it holds at most maxBytes; nothing when
// it is not found, cannot be read or is longer.
std::optional<QByteArray> ReadFileBytes(const QString &path, qint64 maxBytes);
}
