#include "app/ResultOpening.h"

#include "app/EntryExtraction.h"
#include "app/ResultSteps.h"
#include "archive/ArchiverMessages.h"
#include "search/ResultItem.h"
#include "util/FileOperation.h"

namespace ResultOpening {
namespace {

// Opens what an extraction gave, or says why there is nothing to open.
EntryExtraction::Done openOrSayWhy(const Archiver::MessageFunction &messageBox, void (*open)(const QString &))
{
    return [messageBox, open](const std::optional<QString> &extracted, const QString &failure) {
        if (extracted)
            open(*extracted);
        else if (!failure.isEmpty())
            messageBox(failure, ArchiverMessages::ErrorCaption());
    };
}

void openFile(const QString &path)
{
    FileOperation::ShellOpen(path, QString());
}

} // namespace

void OpenResult(const Opener &opener, const ResultItem &item)
{
    const QString fullPath = item.text[1] + item.text[0];
    if (item.text[2] == FileOperation::FolderSizeText()) {
        opener.steps.add([fullPath] { FileOperation::OpenFolderWindow(fullPath); });
    } else if (!item.tag.isEmpty()) {
        ExtractAndOpen(opener, item);
        return;
    } else if (FileOperation::GetExtension(fullPath) != QStringLiteral("LZH")) {
        opener.steps.add([fullPath] { openFile(fullPath); });
    } else {
        EntryExtraction::AddWholeLzh(opener.steps, opener.hwnd, fullPath, opener.messageBox,
                                     openOrSayWhy(opener.messageBox, &FileOperation::OpenFolderWindow));
    }
    opener.steps.run();
}

void ExtractAndOpen(const Opener &opener, const ResultItem &item)
{
    EntryExtraction::Add(opener.steps, opener.hwnd, item, opener.messageBox, openOrSayWhy(opener.messageBox, &openFile));
    opener.steps.run();
}

} // namespace ResultOpening
