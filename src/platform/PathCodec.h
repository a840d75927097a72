#pragma once

#include <QByteArray>
#include <QString>

// Lossless text form of file paths. Names that are valid UTF-8 are plain
// UTF-8; other names are shown decoded as CP932 (replacement characters where
// that fails too) and remembered, so that encodePath gives back the bytes on
// disk for every path that decodePath or decodeFileName produced.
namespace platform {

QString decodePath(const QByteArray &rawPath);
// rawParent is the raw path of the folder that holds rawName.
QString decodeFileName(const QByteArray &rawParent, const QByteArray &rawName);
QByteArray encodePath(const QString &path);

} // namespace platform
