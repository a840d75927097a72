/*
 * Starts a program with posix_spawn, gathers what it writes through pipes and reaps it. The
 * constructor prepares descriptors, signals, arguments and environment; the waits then loop over
 * pump, which reads and looks for the child's end, and finish with collect for the remainder. They
 * share the two read descriptors, where -1 means closed, and m_ended, set once the exit status has
 * been fetched. Pipes are emptied only during these calls, so a child that fills one stalls until
 * the next call. StartWatch stands apart and asks the kernel about children of the whole process.
 */
#include "ChildProgram.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>

extern char **environ;

namespace testsupport {
namespace {

// "A=1" and a bare "A" both give "A", so setting and removing a variable match alike.
QByteArray nameOf(const QByteArray &entry)
{
    const qsizetype equals = entry.indexOf('=');
    return equals < 0 ? entry : entry.left(equals);
}

// Ours, less every variable the launch sets or removes, plus those it sets.
QList<QByteArray> environmentFor(const Launch &launch)
{
    QList<QByteArray> names;
    for (const QByteArray &entry : launch.environment)
        names.append(nameOf(entry));
    // With A=1 and B=2 in ours and "A=3", "B" in the launch, the result holds A=3 and no B.
    QList<QByteArray> result;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!names.contains(nameOf(variable)))
            result.append(variable);
    }
    for (const QByteArray &entry : launch.environment) {
        if (entry.contains('='))
            result.append(entry);
    }
    return result;
}

// The pointers lead into the strings' own buffers, so the list must outlive them unchanged; the
// closing null marks the end for posix_spawn.
std::vector<char *> pointersTo(QList<QByteArray> &strings)
{
    std::vector<char *> pointers;
    for (QByteArray &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what is there; closes the descriptor at its end.
void readFrom(int &fd, QByteArray &into)
{
    // The descriptor must be non-blocking, or the read after the last bytes would wait for more.
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that no write end is open any more; EAGAIN means empty for now, so the
        // descriptor stays open for the next round.
        if (got == 0 || errno != EAGAIN)
            closeFd(fd);
        return;
    }
}

} // namespace

QList<QByteArray> encodedArguments(const QStringList &arguments)
{
    QList<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.append(QFile::encodeName(argument));
    return encoded;
}

QByteArray variable(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + QFile::encodeName(value);
}

ChildProgram::ChildProgram(const Launch &launch)
{
    // O_CLOEXEC keeps these ends out of the started program; the copies that dup2 makes lack the
    // flag and survive.
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    if (::pipe2(outputPipe, O_CLOEXEC) != 0)
        return;
    if (launch.errors == ErrorOutput::Separate && ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        ::close(outputPipe[0]);
        ::close(outputPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    // Actions run in the order added, so descriptor 1 is already the pipe when Merged copies it.
    // Forwarded adds nothing and leaves the child our descriptor 2.
    if (launch.errors == ErrorOutput::Separate)
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    else if (launch.errors == ErrorOutput::Merged)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const QByteArray folder = QFile::encodeName(launch.workingDirectory);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());

    // The child starts as from a shell, whatever signals this process blocks or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, signal);
    // Ignored signals stay ignored across exec, unlike handled ones, so they are reset by name.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    QList<QByteArray> argumentStrings{QFile::encodeName(launch.program)};
    argumentStrings.append(launch.arguments);
    QList<QByteArray> environmentStrings = environmentFor(launch);
    std::vector<char *> argv = pointersTo(argumentStrings);
    std::vector<char *> envp = pointersTo(environmentStrings);
    pid_t pid = -1;
    const int failed = launch.program.contains(u'/')
                           ? ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                           : ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outputPipe[1]);
    // While we held a write end, reading would never reach the end of the stream.
    if (errorPipe[1] >= 0)
        ::close(errorPipe[1]);
    m_outputFd = outputPipe[0];
    m_errorFd = errorPipe[0];
    for (int fd : {m_outputFd, m_errorFd}) {
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // posix_spawn returns an error number instead of setting errno. m_pid stays -1 here, so
    // started() is false.
    if (failed != 0) {
        closeFd(m_outputFd);
        closeFd(m_errorFd);
        return;
    }
    m_pid = pid;
}

ChildProgram::~ChildProgram()
{
    if (running()) {
        ::kill(m_pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait ends and leaves no zombie.
        reap(true);
    }
    closeFd(m_outputFd);
    closeFd(m_errorFd);
}

void ChildProgram::reap(bool wait)
{
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, waitpid gives 0 while the child still runs; nothing changes then.
    if (got != m_pid)
        return;
    m_ended = true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads for up to timeoutMs, or less once something arrived or the child ended.
void ChildProgram::pump(int timeoutMs)
{
    pollfd fds[2];
    // With both pipes closed and the child still running, the sleep below keeps the callers' loops
    // from spinning.
    nfds_t count = 0;
    for (int fd : {m_outputFd, m_errorFd}) {
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    }
    // A child's own child may keep the pipes open after it ended: look at
    // its end every few milliseconds.
    if (count > 0 && ::poll(fds, count, std::min(timeoutMs, 10)) > 0) {
        // Either descriptor may have woken the poll; reading the quiet one just gives EAGAIN.
        if (m_outputFd >= 0)
            readFrom(m_outputFd, m_output);
        if (m_errorFd >= 0)
            readFrom(m_errorFd, m_errors);
    } else if (count == 0) {
        ::usleep(useconds_t(std::min(timeoutMs, 10)) * 1000);
    }
    if (running())
        reap(false);
}

void ChildProgram::collect()
{
    if (m_outputFd >= 0)
        readFrom(m_outputFd, m_output);
    if (m_errorFd >= 0)
        readFrom(m_errorFd, m_errors);
    if (running())
        reap(false);
}

bool ChildProgram::waitForExit(int timeoutMs)
{
    // A program that never started counts as ended and gives true at once, so check started()
    // first, as runToEnd does.
    const QDeadlineTimer deadline(timeoutMs);
    while (running() && !deadline.hasExpired())
        pump(int(deadline.remainingTime()));
    // Whatever it wrote before it ended.
    collect();
    return !running();
}

bool ChildProgram::waitForLines(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Lines are counted in m_output, so those removed by takeOutput no longer count towards a
    // later wait.
    while (m_output.count('\n') < count && running() && !deadline.hasExpired())
        pump(int(deadline.remainingTime()));
    collect();
    return m_output.count('\n') >= count || !running();
}

void ChildProgram::sendSignal(int signal)
{
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (running())
        ::kill(m_pid, signal);
}

QByteArray ChildProgram::takeOutput()
{
    collect();
    QByteArray taken;
    taken.swap(m_output);
    return taken;
}

Finished runToEnd(const Launch &launch, int timeoutMs)
{
    ChildProgram child(launch);
    if (!child.started())
        return {};
    // The output so far is copied into the result before the child's destructor kills it.
    if (!child.waitForExit(timeoutMs))
        return {-1, child.output(), child.errors()};
    return {child.exitCode(), child.output(), child.errors()};
}

StartWatch::StartWatch()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

StartWatch::~StartWatch()
{
    // This reaps any ended child, a ChildProgram's too, which would then lose its exit status; let
    // those go first.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

bool StartWatch::anythingStarted()
{
    siginfo_t info{};
    // WNOHANG gives 0 even when children exist but none has ended; without children the call
    // fails. WNOWAIT leaves the status for whoever reaps the child.
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

} // namespace testsupport
