/*
 * Runs a program under time, CPU and file size limits, and removes folder trees. runBounded forks
 * a watcher, which forks the program and then polls both the child and a pipe from our process.
 * The program's end, the deadline or the closing of that pipe ends the watch, and the watcher's
 * exit code carries the outcome back. Everything that needs memory, such as the argument and
 * environment arrays, is built before the first fork, because the children may only make calls
 * that are safe there.
 */
#include "ArjProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace archivers::arj {
namespace {

constexpr uint64_t kDefaultBaseMilliseconds = 5000;
constexpr uint64_t kBytesPerSecond = 16ull << 20;
// The watcher's exit codes.
constexpr int kEnded = 0;
constexpr int kStopped = 1;

uint64_t baseMilliseconds()
{
    const char *text = std::getenv("VEMO_ARCHIVER_ARJ_BASE_MS");
    if (text == nullptr || *text == '\0')
        return kDefaultBaseMilliseconds;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text must be a number above 0: "250" gives 250 ms, while "5s" and "0" fall back to
    // the default.
    return end && *end == '\0' && value > 0 ? value : kDefaultBaseMilliseconds;
}

// ARJ_SW names a file of extra switches; our runs take none.
std::vector<char *> environmentWithoutArjSwitches()
{
    std::vector<char *> env;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, "ARJ_SW=", 7) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

int64_t nowMilliseconds()
{
    // The monotonic clock keeps a change of the system time from shortening or stretching a run.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void waitFor(pid_t pid, int &status)
{
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

struct Launch {
    const char *program;
    char *const *argv;
    char *const *env;
    RunLimits limits;
    const char *cleanupFolder;
    int parentGone; // read end of a pipe whose write end only our process holds
};

// From here on only calls that are safe after fork in a threaded process.
[[noreturn]] void runProgram(const Launch &launch, pid_t watcher)
{
    // The watcher makes the same call for this child, so the group exists whichever process gets
    // there first, and kill(-child) reaches descendants that stay in it.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The watcher may have died before the death signal was set.
    if (getppid() != watcher)
        _exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    // Runs after the dup2 calls, so that only the three standard descriptors reach the program;
    // the pipe's read end goes too.
    close_range(3, ~0u, 0);
    // An ignored signal stays ignored across execve, so the defaults are restored to let both
    // limits end the program.
    signal(SIGXCPU, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // One byte of room above maxFileSize lets a file of exactly that size be written; going
    // further raises SIGXFSZ.
    const rlimit fileSize{rlim_t(launch.limits.maxFileSize + 1), rlim_t(launch.limits.maxFileSize + 1)};
    // The soft limit raises SIGXCPU, and the hard limit one second later kills a program that
    // handles that signal.
    const rlimit cpu{rlim_t(launch.limits.cpuSeconds), rlim_t(launch.limits.cpuSeconds + 1)};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    setrlimit(RLIMIT_CPU, &cpu);
    execve(launch.program, launch.argv, launch.env);
    _exit(127);
}

// True when the pipe shows that our process is gone.
bool parentGone(int fd, int timeoutMilliseconds)
{
    pollfd watch{fd, POLLIN, 0};
    // Nothing is ever written to the pipe, so poll reports it only when the last write end closes.
    // Otherwise the call sleeps for the timeout and serves as the watcher's nap.
    return poll(&watch, 1, timeoutMilliseconds) > 0;
}

[[noreturn]] void watch(const Launch &launch)
{
    // The signal mask is inherited through fork and execve, so signals blocked in the calling
    // thread would stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0)
        runProgram(launch, self);
    if (child < 0)
        _exit(kStopped);
    setpgid(child, child);
    const int64_t deadline = nowMilliseconds() + int64_t(launch.limits.wallMilliseconds);
    bool gone = false;
    int status = 0;
    // Short naps at first, so that a quick run is not held up.
    for (int nap = 1;; nap = std::min(nap * 2, 50)) {
        if (waitpid(child, &status, WNOHANG) == child)
            _exit(WIFEXITED(status) ? kEnded : kStopped);
        const int64_t left = deadline - nowMilliseconds();
        if (left <= 0)
            break;
        if (parentGone(launch.parentGone, int(std::min<int64_t>(nap, left)))) {
            gone = true;
            break;
        }
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    // The child is reaped before the folder is removed, so it can no longer create files there.
    waitFor(child, status);
    // While our process lives, the folder is its own to remove, so the watcher does so only when
    // it is gone.
    if (gone)
        removeFolderTree(AT_FDCWD, launch.cleanupFolder);
    _exit(kStopped);
}

// Removes what a folder holds: one getdents64 pass at a time, from the start
// again, since removing entries while reading may skip some.
void emptyFolder(int fd, int depth)
{
    // A stack buffer and getdents64 avoid opendir, which allocates memory and so is not safe in
    // the forked watcher.
    alignas(dirent64) char buffer[4096];
    for (int pass = 0; pass < 64; ++pass) {
        lseek(fd, 0, SEEK_SET);
        bool removed = false;
        ssize_t n;
        while ((n = getdents64(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
                at += entry->d_reclen;
                const char *name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                // This removes files and links; a folder makes it fail and is handled below.
                if (unlinkat(fd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                // The depth limit bounds the stack, as each level holds its own buffer.
                if (depth < 16) {
                    const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (child >= 0) {
                        emptyFolder(child, depth + 1);
                        ::close(child);
                    }
                    // unlinkat stands first so that it runs even when removed is already true.
                    removed = unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
                }
            }
        }
        if (!removed)
            return;
    }
}

} // namespace

RunLimits limitsFor(uint64_t expectedBytes, uint64_t maxFileSize)
{
    RunLimits limits;
    // For 100 MiB, 104857600 / 16777 adds 6250 ms to the default 5000; the CPU limit is 11250 ms
    // rounded up to 12 s.
    limits.wallMilliseconds = baseMilliseconds() + expectedBytes / (kBytesPerSecond / 1000);
    limits.cpuSeconds = std::max<uint64_t>(1, (limits.wallMilliseconds + 999) / 1000);
    limits.maxFileSize = maxFileSize;
    return limits;
}

bool runBounded(const std::string &program, const std::vector<std::string> &argv, const RunLimits &limits,
                const std::string &cleanupFolder)
{
    // execve wants writable char pointers; args points into these copies, so storage must not
    // change until the run is over.
    std::vector<std::string> storage = argv;
    std::vector<char *> args;
    for (auto &a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);
    const auto env = environmentWithoutArjSwitches();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const Launch launch{program.c_str(), args.data(), env.data(), limits, cleanupFolder.c_str(), pipeFds[0]};
    const pid_t watcher = fork();
    if (watcher == 0) {
        ::close(pipeFds[1]);
        // Nothing else of ours stays open in the watcher or reaches the program.
        if (pipeFds[0] > 3)
            close_range(3, unsigned(pipeFds[0] - 1), 0);
        close_range(unsigned(pipeFds[0] + 1), ~0u, 0);
        watch(launch);
    }
    ::close(pipeFds[0]);
    // The write end stays open until the watcher has ended; closing it earlier would look like our
    // death and stop the run.
    int status = 0;
    if (watcher > 0)
        waitFor(watcher, status);
    ::close(pipeFds[1]);
    return watcher > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kEnded;
}

void removeFolderTree(int parentFd, const char *name)
{
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        emptyFolder(fd, 0);
        ::close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

} // namespace archivers::arj
