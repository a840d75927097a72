#include "app/ResultOpening.h"

#include "archive/Archiver.h"
#include "util/FileOperation.h"
#include "app/MainModule.h"
#include "app/findlist/ResultRows.h"
#include "util/VemoModule.h"

namespace ResultOpening {
namespace {

// The desktop's silence would leave a double-click doing nothing at all.
void reportUnopened(int code, const QString &path, const Archiver::MessageFunction &messageBox)
{
    if (FileOperation::ShellStarted(code) || !messageBox)
        return;
    const QString name = FileOperation::GetFileName(path).isEmpty() ? path : FileOperation::GetFileName(path);
    messageBox(code == FileOperation::ShellFileNotFound ? QStringLiteral("「%1」が見つかりません。").arg(name)
                                         : QStringLiteral("「%1」を開くプログラムが見つかりません。").arg(name),
               QStringLiteral("エラー"));
}

QString folderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

} // namespace

void OpenResult(quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox)
{
    const QString &workFolder = MainModule::WorkFolder();
    const QString fullPath = item.text[1] + item.text[0];
    if (item.text[2] == FileOperation::FolderSizeText()) {
        reportUnopened(FileOperation::OpenFolderWindow(fullPath), fullPath, messageBox);
    } else if (!item.tag.isEmpty()) {
        Archiver::ExtractEntries(hwnd, item.text[1], item.text[0], workFolder, messageBox);
        // Only what the extraction could have written inside the work folder.
        if (const auto extracted = Archiver::ExtractedEntryPath(workFolder, item.text[0]))
            reportUnopened(FileOperation::ShellOpen(*extracted, QString()), *extracted, messageBox);
    } else if (FileOperation::GetExtension(fullPath) != QStringLiteral("LZH")) {
        reportUnopened(FileOperation::ShellOpen(fullPath, QString()), fullPath, messageBox);
    } else {
        VemoModule::DeleteFolder(workFolder);
        Archiver::ExtractLzh(hwnd, fullPath, workFolder, QStringLiteral("*.*"), messageBox);
        reportUnopened(FileOperation::OpenFolderWindow(workFolder), workFolder, messageBox);
    }
}

QString ContainingFolder(const ResultItem &item)
{
    // An archive entry's folder column holds the archive's own path.
    return item.tag.isEmpty() ? item.text[1] : folderOfPath(item.text[1]);
}

void OpenContainingFolder(const ResultItem &item, const Archiver::MessageFunction &messageBox)
{
    const QString folder = ContainingFolder(item);
    reportUnopened(FileOperation::OpenFolderWindow(folder), folder, messageBox);
}

QString FullPath(const ResultItem &item)
{
    if (item.tag.isEmpty())
        return item.text[1] + item.text[0];
    return item.text[1] + u'/' + item.text[0];
}

} // namespace ResultOpening
