#include "platform/Launch.h"

#include <cerrno>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>

#include "platform/PathCodec.h"
#include "platform/PosixFiles.h"

extern char **environ;

namespace platform {
namespace {

QByteArray programPath(const QString &program)
{
    if (program.contains(u'/'))
        return encodePath(program);
    return encodePath(QStandardPaths::findExecutable(program));
}

// Whatever the program holds open (sockets, the work folder, plugins' files)
// is not the opener's business: every descriptor above stderr closes at exec.
void closeInheritedDescriptors()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Runs in the forked child: only async-signal-safe calls from here on. The
// grandchild execs; the child exits at once so nobody waits for the program.
[[noreturn]] void runGrandchild(const char *path, char *const argv[], int errorPipe)
{
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        // The opener starts as from a shell, not with the program's signal set.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        closeInheritedDescriptors();
        ::execve(path, argv, environ);
        const int error = errno;
        (void)!::write(errorPipe, &error, sizeof error);
        ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
}

} // namespace

bool startDetached(const QString &program, const QList<QByteArray> &rawArguments)
{
    const QByteArray path = programPath(program);
    if (path.isEmpty())
        return false;
    QList<QByteArray> storage{path};
    storage.append(rawArguments);
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    const pid_t child = ::fork();
    if (child == 0)
        runGrandchild(path.constData(), argv.data(), writeEnd.get());
    writeEnd.reset();
    int status = 1;
    if (child > 0)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    // The pipe closes unread when execve succeeded.
    int error = 0;
    ssize_t got;
    while ((got = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

bool pathExists(const QString &path)
{
    return rawEntryExists(encodePath(path), FollowLinks::Yes);
}

} // namespace platform
