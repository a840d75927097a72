#include "FileViewerModule.h"

namespace FileViewerModule {

// Until the local channel to the companion exists, it never answers.
bool IsFileViewerRunning()
{
    return false;
}

void SendToFileViewer(const QString &command)
{
    Q_UNUSED(command);
}

} // namespace FileViewerModule
