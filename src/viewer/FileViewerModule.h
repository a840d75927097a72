#pragma once

#include <QString>

// The link to the suite's companion viewer.
namespace FileViewerModule {

// True when the companion viewer answers on its channel.
bool IsFileViewerRunning();
void SendToFileViewer(const QString &command);

} // namespace FileViewerModule
