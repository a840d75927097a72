#include "app/ResultOpening.h"

#include "app/EntryExtraction.h"
#include "app/ResultSteps.h"
#include "archive/ArchiverMessages.h"
#include "search/ResultItem.h"
#include "util/FileOperation.h"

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

void openFile(const QString &path, const Archiver::MessageFunction &messageBox)
{
    reportUnopened(FileOperation::ShellOpen(path, QString()), path, messageBox);
}

void openFolder(const QString &path, const Archiver::MessageFunction &messageBox)
{
    reportUnopened(FileOperation::OpenFolderWindow(path), path, messageBox);
}

using OpenFunction = void (*)(const QString &, const Archiver::MessageFunction &);

// Opens what an extraction gave, or says why there is nothing to open.
EntryExtraction::Done openOrSayWhy(const Archiver::MessageFunction &messageBox, OpenFunction open)
{
    return [messageBox, open](const std::optional<QString> &extracted, const QString &failure) {
        if (extracted)
            open(*extracted, messageBox);
        else if (!failure.isEmpty())
            messageBox(failure, ArchiverMessages::ErrorCaption());
    };
}

QString folderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

// Extracts an archive entry into the work folder off the window's thread,
// then opens the copy with the desktop's program; a failed extraction opens
// nothing and says why in a message box.
void extractAndOpen(const Opener &opener, const ResultItem &item)
{
    EntryExtraction::Add(opener.steps, opener.hwnd, item, opener.messageBox, openOrSayWhy(opener.messageBox, &openFile));
    opener.steps.run();
}

} // namespace

void OpenResult(const Opener &opener, const ResultItem &item)
{
    const QString fullPath = item.text[1] + item.text[0];
    const Archiver::MessageFunction messageBox = opener.messageBox;
    if (item.text[2] == FileOperation::FolderSizeText()) {
        opener.steps.add([fullPath, messageBox] { openFolder(fullPath, messageBox); });
    } else if (!item.tag.isEmpty()) {
        extractAndOpen(opener, item);
        return;
    } else if (FileOperation::GetExtension(fullPath) != QStringLiteral("LZH")) {
        opener.steps.add([fullPath, messageBox] { openFile(fullPath, messageBox); });
    } else {
        EntryExtraction::AddWholeLzh(opener.steps, opener.hwnd, fullPath, messageBox, openOrSayWhy(messageBox, &openFolder));
    }
    opener.steps.run();
}

QString ContainingFolder(const ResultItem &item)
{
    // An archive entry's folder column holds the archive's own path.
    return item.tag.isEmpty() ? item.text[1] : folderOfPath(item.text[1]);
}

void OpenContainingFolder(const ResultItem &item, const Archiver::MessageFunction &messageBox)
{
    openFolder(ContainingFolder(item), messageBox);
}

QString FullPath(const ResultItem &item)
{
    if (item.tag.isEmpty())
        return item.text[1] + item.text[0];
    return item.text[1] + u'/' + item.text[0];
}

} // namespace ResultOpening
