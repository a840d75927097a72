/*
 * Extracts archive entries by running a command line through the plugin that handles the archive's
 * kind. ExtractEntry picks the kind from the file's extension, and ExtractEntries reduces its
 * result to a bool. Both end in extractionWith, which makes its checks before it builds and runs
 * the command. ExtractedEntryPath works out separately where an entry lies below the target
 * folder.
 */
#include "archive/Archiver.h"

#include "archive/ArchiveKinds.h"
#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverMessages.h"
#include "platform/BelowFolder.h"
#include "archive/DllSearch.h"
#include "util/FileOperation.h"
#include "platform/PathCodec.h"
#include "platform/HeldFolders.h"

namespace Archiver {
namespace {

// Serves both as the buffer's size and as the size told to the plugin, so the two cannot drift
// apart.
constexpr uint32_t outputBufferSize = 1024;

void showMessage(const MessageFunction &messageBox, const QString &text)
{
    if (messageBox)
        messageBox(text, ArchiverMessages::ErrorCaption());
}

bool bz2SupportMissing(Procedure procedure, const QString &archivePath)
{
    // Of the TAR kind's extensions only BZ2 is tested; a GZ file returns false before the search
    // path is looked at.
    if (procedure != Procedure::Tar || FileOperation::GetExtension(archivePath) != u"BZ2")
        return false;
    QString folder;
    return !FindOnSearchPath(QString::fromLatin1(ArchiverDlls::Bz2Lib), folder);
}

} // namespace

ExtractionResult extractionWith(Procedure procedure, quintptr hwnd, const QString &archivePath,
                                const QString &folder, const QString &entryName,
                                const MessageFunction &messageBox)
{
    const ArchiverDll &dll = ArchiveKind::rowForProcedure(procedure).dll;
    const QString dllName = QString::fromLatin1(dll.fileName);
    ExtractionResult result;
    // Stays Refused through each check below and turns to Ran just before the command, so a caller
    // can tell a command that failed from one that never started.
    result.stage = ExtractionResult::Stage::Refused;
    const auto library = ArchiverLibrary::find(dll);
    if (!library) {
        showMessage(messageBox, ArchiverMessages::MissingForExtraction(dllName));
        return result;
    }
    // Asked before the command, so a plugin already at work is reported as busy and not called
    // again.
    if (library->GetRunning() != 0) {
        showMessage(messageBox, ArchiverMessages::Busy(dllName));
        return result;
    }
    if (bz2SupportMissing(procedure, archivePath)) {
        showMessage(messageBox, ArchiverMessages::Bz2LibMissing());
        return result;
    }
    // Held open until the command has returned.
    const auto route = platform::routeThroughHeldFolder(platform::encodePath(folder));
    // The plugin gets the route's path in place of the folder's; without a route the folder is
    // used as given. The route must stay in scope until Command returns.
    const QString target = route ? platform::decodePath(route->path) : folder;
    const QByteArray line = EncodeCommandLine(procedure, archivePath, target, entryName);
    QByteArray output(outputBufferSize, '\0');
    result.stage = ExtractionResult::Stage::Ran;
    result.commandResult = library->Command(hwnd, line, output.data(), outputBufferSize);
    return result;
}

bool extractWith(Procedure procedure, quintptr hwnd, const QString &archivePath,
                 const QString &folder, const QString &entryName, const MessageFunction &messageBox)
{
    return extractionWith(procedure, hwnd, archivePath, folder, entryName, messageBox).succeeded();
}

ExtractionResult ExtractEntry(quintptr hwnd, const QString &archivePath, const QString &entryName,
                              const QString &folder, const MessageFunction &messageBox)
{
    const ArchiveKind::Row *row = ArchiveKind::rowForExtension(FileOperation::GetExtension(archivePath));
    // A file whose extension belongs to no archive kind yields a default result, and no message is
    // shown.
    if (!row)
        return {};
    return extractionWith(row->procedure, hwnd, archivePath, folder, entryName, messageBox);
}

bool ExtractEntries(quintptr hwnd, const QString &archivePath, const QString &entryName,
                    const QString &folder, const MessageFunction &messageBox)
{
    return ExtractEntry(hwnd, archivePath, entryName, folder, messageBox).succeeded();
}

std::optional<QString> ExtractedEntryPath(const QString &folder, const QString &entryName)
{
    // The entry's separators are converted before the path is resolved against the folder. The
    // result can be empty, so callers must test it before use.
    return platform::resolveBelowFolder(folder, FileOperation::SwapSeparators(entryName, true));
}

} // namespace Archiver
