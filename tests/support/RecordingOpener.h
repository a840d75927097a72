#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A program put first on PATH under the given name (xdg-open unless told)
// that records how it was called instead of opening anything: one record per
// run with its arguments and what its open descriptors point to.
class RecordingOpener {
public:
    struct Call {
        QList<QByteArray> arguments;
        QList<QByteArray> descriptorTargets;
    };

    explicit RecordingOpener(const QString &name = QStringLiteral("xdg-open"));
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    QString folder() const { return m_bin.path(); }
    // Waits until count runs are recorded; the runs in the order they were
    // started (by process id), and taken, so the next wait starts afresh.
    QList<Call> waitForCalls(int count);
    // The runs recorded so far, without waiting.
    QList<Call> takeCalls();
    QList<QList<QByteArray>> waitForArguments(int count);

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_records;
    QByteArray m_savedPath;
};

} // namespace testsupport
