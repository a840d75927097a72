#pragma once

#include <QByteArray>
#include <QList>

namespace testsupport {

// What the desktop sandbox's recording program saw: it is GIO's default
// application for everything (DesktopSandbox), and writes one record per run
// with its arguments and what its open descriptors point to, instead of
// opening anything. A new RecordingOpener forgets earlier runs.
class RecordingOpener {
public:
    struct Call {
        QList<QByteArray> arguments;
        QList<QByteArray> descriptorTargets;
    };

    RecordingOpener();
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    // Waits until count runs are recorded; the runs in the order they were
    // started (by process id), and taken, so the next wait starts afresh.
    QList<Call> waitForCalls(int count);
    // The runs recorded so far, without waiting.
    QList<Call> takeCalls();
    QList<QList<QByteArray>> waitForArguments(int count);
};

} // namespace testsupport
