#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Unpacks archive entries into a folder through the archiver plugins.
namespace Archiver {

// Shows a modal message (text, caption); set by the window, stderr in tools.
using MessageFunction = std::function<void(const QString &text, const QString &caption)>;
void setMessageBox(MessageFunction messageBox);

// Writes the entry (or every entry matching the pattern) of the archive into
// folder under its inner path; true when the plugin reported success.
bool ExtractEntries(quintptr hwnd, const QString &archivePath, const QString &entryName,
                    const QString &folder);

} // namespace Archiver
