#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include "archive/ArchiverApi.h"
#include "archive/ArchiverProcedure.h"

// Unpacks archive entries into a folder through the archiver plugins.
namespace Archiver {

// Shows a modal message (text, caption): a missing or busy plugin. Each call
// takes the caller's own, as the walker does, so nothing outlives its window.
using MessageFunction = std::function<void(const QString &text, const QString &caption)>;

// What an extraction came to.
struct ExtractionResult {
    enum class Stage {
        NoProcedure, // the archive's kind has no extraction procedure; nothing shown
        Refused,     // a missing or busy plugin, its message shown
        Ran,         // the plugin's command ran and gave commandResult
    };
    Stage stage = Stage::NoProcedure;
    int commandResult = -1;
    bool succeeded() const { return stage == Stage::Ran && commandResult == ARC_COMMAND_OK; }
};

// Writes the entry (or every entry matching the pattern) of the archive into
// folder under its inner path; true when the plugin reported success.
bool ExtractEntries(quintptr hwnd, const QString &archivePath, const QString &entryName,
                    const QString &folder, const MessageFunction &messageBox);
// The same, with what became of it. Safe on any thread when messageBox is.
ExtractionResult ExtractEntry(quintptr hwnd, const QString &archivePath, const QString &entryName,
                              const QString &folder, const MessageFunction &messageBox);

// Where ExtractEntries wrote the entry inside folder: folder followed by the
// entry's inner path, when that names a file or folder below it reached
// through no link. Nothing for a name that points elsewhere ("..", an
// absolute name) or an entry that was not written.
std::optional<QString> ExtractedEntryPath(const QString &folder, const QString &entryName);

// Extracts the entry (or the pattern's entries) through the procedure's
// plugin; true when its command returned 0. folder need not exist. A held
// private folder (the work folder) is handed over through its descriptor.
bool extractWith(Procedure procedure, quintptr hwnd, const QString &archivePath, const QString &folder,
                 const QString &entryName, const MessageFunction &messageBox);
ExtractionResult extractionWith(Procedure procedure, quintptr hwnd, const QString &archivePath,
                                const QString &folder, const QString &entryName,
                                const MessageFunction &messageBox);

template <Procedure procedure>
bool extractBy(quintptr hwnd, const QString &archivePath, const QString &folder, const QString &entryName,
               const MessageFunction &messageBox)
{
    return extractWith(procedure, hwnd, archivePath, folder, entryName, messageBox);
}

// One per plugin, by the names the program calls them.
inline constexpr auto &ExtractLzh = extractBy<Procedure::Lzh>;
inline constexpr auto &ExtractZip = extractBy<Procedure::Zip>;
inline constexpr auto &ExtractCab = extractBy<Procedure::Cab>;
inline constexpr auto &ExtractArj = extractBy<Procedure::Arj>;
inline constexpr auto &ExtractTar = extractBy<Procedure::Tar>;
inline constexpr auto &ExtractRar = extractBy<Procedure::Rar>;

// The command line a procedure hands its plugin: "x", the plugin's options,
// the archive, the folder and the entry, each followed by one space.
QString BuildCommandLine(Procedure procedure, const QString &archivePath, const QString &folder,
                         const QString &entryName);
// The same line in the bytes the plugin receives: the two paths as they are
// spelt on disk, the rest UTF-8.
QByteArray EncodeCommandLine(Procedure procedure, const QString &archivePath,
                             const QString &folder, const QString &entryName);

} // namespace Archiver
