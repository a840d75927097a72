/*
 * Extracts archive entries by handing a command line to the plugin that fits the archive's
 * extension. ExtractEntries picks the table row, and extractWith loads that plugin, makes sure it
 * can work now and runs the command. A check that fails in extractWith is reported through the
 * caller's message function and ends in false before anything is run.
 */
#include "archive/Archiver.h"

#include "archive/ArchiveKinds.h"
#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverMessages.h"
#include "platform/BelowFolder.h"
#include "archive/DllSearch.h"
#include "util/FileOperation.h"

namespace Archiver {
namespace {

constexpr uint32_t outputBufferSize = 1024;

void showMessage(const MessageFunction &messageBox, const QString &text)
{
    // An empty function is allowed: the text is dropped, where calling it would throw, and the
    // caller still gets its false.
    if (messageBox)
        messageBox(text, ArchiverMessages::ErrorCaption());
}

// True only for the Tar procedure with a BZ2 archive whose helper library is not on the search
// path; a TGZ or GZ archive needs no search.
bool bz2SupportMissing(Procedure procedure, const QString &archivePath)
{
    if (procedure != Procedure::Tar || FileOperation::GetExtension(archivePath) != u"BZ2")
        return false;
    QString folder;
    return !FindOnSearchPath(QString::fromLatin1(ArchiverDlls::Bz2Lib), folder);
}

} // namespace

bool extractWith(Procedure procedure, quintptr hwnd, const QString &archivePath,
                 const QString &folder, const QString &entryName, const MessageFunction &messageBox)
{
    const ArchiverDll &dll = ArchiveKind::rowForProcedure(procedure).dll;
    const QString dllName = QString::fromLatin1(dll.fileName);
    const auto library = ArchiverLibrary::find(dll);
    if (!library) {
        showMessage(messageBox, ArchiverMessages::MissingForExtraction(dllName));
        return false;
    }
    if (library->GetRunning() != 0) {
        showMessage(messageBox, ArchiverMessages::Busy(dllName));
        return false;
    }
    if (bz2SupportMissing(procedure, archivePath)) {
        showMessage(messageBox, ArchiverMessages::Bz2LibMissing());
        return false;
    }
    const QByteArray line = EncodeCommandLine(procedure, archivePath, folder, entryName);
    // The plugin needs room for its text output, which is dropped here; only the return code
    // decides the result.
    QByteArray output(outputBufferSize, '\0');
    return library->Command(hwnd, line, output.data(), outputBufferSize) == 0;
}

bool ExtractEntries(quintptr hwnd, const QString &archivePath, const QString &entryName,
                    const QString &folder, const MessageFunction &messageBox)
{
    const ArchiveKind::Row *row = ArchiveKind::rowForExtension(FileOperation::GetExtension(archivePath));
    // An extension outside the table ends in false with no message.
    if (!row)
        return false;
    return extractWith(row->procedure, hwnd, archivePath, folder, entryName, messageBox);
}

std::optional<QString> ExtractedEntryPath(const QString &folder, const QString &entryName)
{
    return platform::resolveBelowFolder(folder, FileOperation::SwapSeparators(entryName, true));
}

} // namespace Archiver
