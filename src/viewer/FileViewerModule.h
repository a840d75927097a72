#pragma once

#include <QString>

// The link to the suite's companion viewer, Lantho, over the local channel
// that stands in for DDE (service and topic "Tavrenic", item "DDESource").
namespace FileViewerModule {

// True when the companion takes an empty poke.
bool IsFileViewerRunning();
// Pokes the command, starting Lantho from the program's folder first when
// the companion does not answer; a failed poke is shown to the user.
void SendToFileViewer(const QString &command);
// What the closing search window does: "Quit" to the companion when it
// answers, the whole conversation within one time-out.
void QuitFileViewer();

} // namespace FileViewerModule
