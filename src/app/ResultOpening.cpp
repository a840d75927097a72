/*
 * Decides how to open one result by testing it in a fixed order: folder, archive entry, ordinary
 * file and, last, LZH archive. The size text marks a folder, a non-empty tag marks an archive
 * entry, and the extension is looked at only when neither applies.
 */
#include "app/ResultOpening.h"

#include "archive/Archiver.h"
#include "util/FileOperation.h"
#include "app/MainModule.h"
#include "app/findlist/ResultRows.h"
#include "util/VemoModule.h"

namespace ResultOpening {

void OpenResult(quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox)
{
    const QString &workFolder = MainModule::WorkFolder();
    const QString fullPath = item.text[1] + item.text[0];
    if (item.text[2] == FileOperation::FolderSizeText()) {
        FileOperation::OpenFolderWindow(fullPath);
    } else if (!item.tag.isEmpty()) {
        Archiver::ExtractEntries(hwnd, item.text[1], item.text[0], workFolder, messageBox);
        // Only what the extraction could have written inside the work folder.
        if (const auto extracted = Archiver::ExtractedEntryPath(workFolder, item.text[0]))
            FileOperation::ShellOpen(*extracted, QString());
    } else if (FileOperation::GetExtension(fullPath) != QStringLiteral("LZH")) {
        FileOperation::ShellOpen(fullPath, QString());
    } else {
        // Leftovers of earlier extractions would otherwise show up among this archive's files in
        // the window opened below.
        VemoModule::DeleteFolder(workFolder);
        Archiver::ExtractLzh(hwnd, fullPath, workFolder, QStringLiteral("*.*"), messageBox);
        FileOperation::OpenFolderWindow(workFolder);
    }
}

} // namespace ResultOpening
