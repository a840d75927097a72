#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>

#include "archive/Archiver.h"

class ResultSteps;
struct ResultItem;

// Archive entries taken out into the work folder for the result list, the
// plugin's work off the window's thread.
namespace EntryExtraction {

// The copy's path when the extraction gave one; otherwise failure says why,
// empty when the archive module has shown its own message already.
using Done = std::function<void(const std::optional<QString> &extracted, const QString &failure)>;

// Adds to steps the extraction of the entry an item names. The archive
// module's messages (a missing or busy plugin) show with messageBox on the
// window's thread before done is called. hwnd owns the plugins' windows.
void Add(ResultSteps &steps, quintptr hwnd, const ResultItem &item, const Archiver::MessageFunction &messageBox,
         Done done);

// The same for a whole LZH archive into the emptied work folder; done gets
// the work folder when it succeeded.
void AddWholeLzh(ResultSteps &steps, quintptr hwnd, const QString &archivePath,
                 const Archiver::MessageFunction &messageBox, Done done);

} // namespace EntryExtraction
