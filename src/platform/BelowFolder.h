#pragma once

#include <optional>

#include <QString>

namespace platform {

// The path of what lies at innerPath ("/" between folders) below folder, when
// it stays below it: no ".." and no absolute name, no link on the way or at
// the end, and a file or folder there now. Nothing otherwise. Empty and "."
// components are dropped, as the archiver plugins drop them when writing.
// A held private folder is entered through its descriptor, not by its name.
std::optional<QString> resolveBelowFolder(const QString &folder, const QString &innerPath);

} // namespace platform
