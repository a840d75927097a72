#pragma once

#include <optional>

#include <QString>

// The desktop's file types in the shape of the Windows file-class keys, over
// the shared MIME database: the key ".EXT" names the MIME type that the
// extension gives, and the key named after a MIME type holds its description
// in Japanese (in English where the database has no Japanese one).
namespace platform {

// The default value of the named key; nothing when there is no such key.
// Key names are not case-sensitive. Unknown extensions, the empty key and
// the catch-all type application/octet-stream count as missing keys.
std::optional<QString> fileClassesDefault(const QString &keyName);

} // namespace platform
