#pragma once

#include <QString>

namespace testsupport {

// The desktop as a test process sees it, so that no test starts the user's
// programs: GIO's default application for every file, folder and type is a
// recording program (see RecordingOpener), the machine's own desktop entries
// are out of sight, no session bus is reachable, and the programs that could
// reach the desktop's (xdg-open, gio, file managers) are tripwires first on
// PATH. A tripwire that goes off fails the run. Children inherit all of it.
namespace DesktopSandbox {

// Once, first thing in a test main: before anything reads the environment.
void install();
// Where the recording program writes one record per run.
QString recordsFolder();

// While one lives, nothing opens anything: GIO finds no application at all.
class NothingOpens {
public:
    NothingOpens();
    ~NothingOpens();
    NothingOpens(const NothingOpens &) = delete;
    NothingOpens &operator=(const NothingOpens &) = delete;
};

} // namespace DesktopSandbox
} // namespace testsupport
