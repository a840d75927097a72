#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Programs that tests start: with posix_spawn, no shell, no QProcess. Qt
// 6.4's QProcess starts children with clone(CLONE_VM|CLONE_VFORK), after
// which ThreadSanitizer misreads synchronisation in the whole test process.
namespace testsupport {

// Where the child's standard error goes.
enum class ErrorOutput {
    Separate,  // collected apart from its output
    Merged,    // into the same stream as its output
    Forwarded, // to ours
};

struct Launch {
    // Looked up on PATH when it holds no "/".
    QString program;
    // Handed over byte for byte.
    QList<QByteArray> arguments = {};
    // Over our own environment: "NAME=value" sets a variable, "NAME" removes it.
    QList<QByteArray> environment = {};
    QString workingDirectory = {};
    ErrorOutput errors = ErrorOutput::Separate;
};

// Arguments as file names are encoded.
QList<QByteArray> encodedArguments(const QStringList &arguments);
QByteArray variable(const char *name, const QString &value);

// A running child: its standard input is /dev/null, its output (and its
// errors unless forwarded) collected while a wait runs. Killed and reaped
// when it goes, if it still runs.
class ChildProgram {
public:
    explicit ChildProgram(const Launch &launch);
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    bool started() const { return m_pid > 0; }
    bool running() const { return m_pid > 0 && !m_ended; }
    // Collects output until the child has ended; false when time ran out first.
    bool waitForExit(int timeoutMs);
    // Collects output until it holds count line ends or the child ends; false
    // when neither happened in time.
    bool waitForLines(int count, int timeoutMs);
    // Collects what has arrived so far without waiting.
    void collect();
    void sendSignal(int signal);

    // The exit status; -1 until it ended, and when a signal ended it.
    int exitCode() const { return m_exitCode; }
    const QByteArray &output() const { return m_output; }
    const QByteArray &errors() const { return m_errors; }
    // The output that arrived since the last take.
    QByteArray takeOutput();

private:
    void pump(int timeoutMs);
    void reap(bool wait);

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_outputFd = -1;
    int m_errorFd = -1;
    QByteArray m_output;
    QByteArray m_errors;
};

struct Finished {
    int exitCode = -1; // -1 also when it did not start or ran out of time
    QByteArray output;
    QByteArray errors;
};

// Runs a program to its end; killed when it takes longer than timeoutMs.
Finished runToEnd(const Launch &launch, int timeoutMs = 120000);

// While it lives, every program this process starts, detached ones too,
// stays its child (the process is their subreaper), so that a test can tell
// at once whether anything was started, without waiting to see.
class StartWatch {
public:
    StartWatch();
    ~StartWatch();
    StartWatch(const StartWatch &) = delete;
    StartWatch &operator=(const StartWatch &) = delete;

    // Whether this process has a child, running or ended, not yet reaped.
    static bool anythingStarted();
};

} // namespace testsupport
