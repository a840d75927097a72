#include "ChildProcess.h"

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveBounds.h"
#include "ByteIo.h"
#include "ReadDeadline.h"

extern char **environ;

namespace archivers {
namespace {

constexpr uint64_t kDefaultBaseMilliseconds = 5000;
constexpr uint64_t kBytesPerSecond = 16ull << 20;
constexpr uint64_t kMaxMemory = 512ull << 20;
// The watcher's exit code when the program did not end by itself; programs'
// own codes from here up (126, 127: could not be run) count as failures too.
constexpr int kStopped = 126;
// Descriptors the program gets: 0 to 2, and the input as 3.
constexpr int kInputFd = 3;

uint64_t baseMilliseconds()
{
    const uint64_t base = numberFromEnvironment("VEMO_ARCHIVER_CHILD_BASE_MS", kDefaultBaseMilliseconds);
    return base > 0 ? base : kDefaultBaseMilliseconds;
}

// ARJ_SW names a file of extra switches for arj; our runs take none.
std::vector<char *> cleanEnvironment()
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
    ChildLimits limits;
    const char *folder;
    int control; // read end of a pipe: a byte means stop, its end that our process is gone
    int output;  // write end of the output pipe, or -1
    int input;   // or -1
};

// Closes every descriptor but those in keep (sorted, at most three).
void closeAllBut(int a, int b, int c)
{
    int keep[3] = {a, b, c};
    std::sort(keep, keep + 3);
    unsigned from = 3;
    for (int fd : keep) {
        if (fd < int(from))
            continue;
        if (unsigned(fd) > from)
            close_range(from, unsigned(fd) - 1, 0);
        from = unsigned(fd) + 1;
    }
    close_range(from, ~0u, 0);
}

void setLimit(int resource, uint64_t soft, uint64_t hard)
{
    const rlimit limit{rlim_t(soft), rlim_t(hard)};
    setrlimit(resource, &limit);
}

// From here on only calls that are safe after fork in a threaded process.
[[noreturn]] void runProgram(const Launch &launch, pid_t watcher)
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The watcher may have died before the death signal was set.
    if (getppid() != watcher)
        _exit(127);
    if (launch.folder[0] != '\0' && chdir(launch.folder) != 0)
        _exit(127);
    // Out of the way of 0 to 3 first, wherever they were.
    const int output = launch.output >= 0 ? fcntl(launch.output, F_DUPFD, 10) : -1;
    const int input = launch.input >= 0 ? fcntl(launch.input, F_DUPFD, 10) : -1;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || (launch.output >= 0 && output < 0) || (launch.input >= 0 && input < 0))
        _exit(127);
    dup2(null, 0);
    dup2(output >= 0 ? output : null, 1);
    dup2(null, 2);
    if (input >= 0)
        dup2(input, kInputFd);
    close_range(input >= 0 ? kInputFd + 1 : kInputFd, ~0u, 0);
    signal(SIGXCPU, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    setLimit(RLIMIT_FSIZE, launch.limits.maxFileSize, launch.limits.maxFileSize);
    setLimit(RLIMIT_CPU, launch.limits.cpuSeconds, launch.limits.cpuSeconds + 1);
    if (launch.limits.maxMemory > 0)
        setLimit(RLIMIT_AS, launch.limits.maxMemory, launch.limits.maxMemory);
    setLimit(RLIMIT_CORE, 0, 0);
    execve(launch.program, launch.argv, launch.env);
    _exit(127);
}

// True when the control pipe says stop: a byte, or our process gone.
bool toldToStop(int fd, int timeoutMilliseconds)
{
    pollfd watch{fd, POLLIN, 0};
    return poll(&watch, 1, timeoutMilliseconds) > 0;
}

// Calls visit with the name of each entry of the folder on fd but "." and
// "..", from its start. Safe in a forked child: no allocation.
template <typename Visit>
void forEachName(int fd, Visit visit)
{
    alignas(dirent64) char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
                visit(name);
        }
    }
}

// What the files under the folder on fd hold, a few levels down. Safe in a forked child.
uint64_t folderBytes(int fd, int depth)
{
    uint64_t total = 0;
    forEachName(fd, [&](const char *name) {
        struct stat st {};
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        total += uint64_t(st.st_size);
        if (!S_ISDIR(st.st_mode) || depth >= 4)
            return;
        const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            total += folderBytes(child, depth + 1);
            ::close(child);
        }
    });
    return total;
}

bool folderTooBig(const Launch &launch)
{
    if (launch.limits.maxFolderBytes == 0 || launch.folder[0] == '\0')
        return false;
    const int fd = ::open(launch.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool tooBig = folderBytes(fd, 0) > launch.limits.maxFolderBytes;
    ::close(fd);
    return tooBig;
}

// True once the program has ended; it stays a zombie, so that its process
// group cannot be taken by another before we kill what is left in it.
bool ended(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

[[noreturn]] void watch(const Launch &launch)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0)
        runProgram(launch, self);
    if (launch.output >= 0)
        ::close(launch.output);
    if (child < 0)
        _exit(kStopped);
    setpgid(child, child);
    const int64_t deadline = nowMilliseconds() + int64_t(launch.limits.wallMilliseconds);
    bool stopped = false;
    int status = 0;
    // Short naps at first, so that a quick run is not held up.
    for (int nap = 1;; nap = std::min(nap * 2, 50)) {
        if (ended(child)) {
            kill(-child, SIGKILL); // anything it left behind in its group
            waitFor(child, status);
            _exit(WIFEXITED(status) && WEXITSTATUS(status) < kStopped ? WEXITSTATUS(status) : kStopped);
        }
        const int64_t left = deadline - nowMilliseconds();
        if (left <= 0 || folderTooBig(launch))
            break;
        if (toldToStop(launch.control, int(std::min<int64_t>(nap, left)))) {
            stopped = true;
            break;
        }
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    waitFor(child, status);
    // Our process may be gone: then nobody else removes the folder.
    if (stopped && launch.folder[0] != '\0')
        removeFolderTree(AT_FDCWD, launch.folder);
    _exit(kStopped);
}

// Removes what a folder holds: one getdents64 pass at a time, from the start
// again, since removing entries while reading may skip some.
void emptyFolder(int fd, int depth)
{
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        forEachName(fd, [&](const char *name) {
            if (unlinkat(fd, name, 0) == 0) {
                removed = true;
                return;
            }
            if (depth >= 16)
                return;
            const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                emptyFolder(child, depth + 1);
                ::close(child);
            }
            removed = unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
        });
        if (!removed)
            return;
    }
}

// Hands what the program writes to output until it ends; false once output
// refused some (then the watcher has been told to stop it).
bool readOutput(int from, int control, const ChunkSink &output)
{
    char buffer[64 * 1024];
    bool taking = true;
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return taking && n == 0;
        if (taking && !output(buffer, size_t(n))) {
            taking = false;
            const char stop = 1;
            (void)!::write(control, &stop, 1);
        }
    }
}

// The limits cut to what is left of the call's deadline; nothing once it passed.
std::optional<ChildLimits> withinDeadline(ChildLimits limits)
{
    const std::optional<uint64_t> left = ReadDeadline::remaining();
    if (!left)
        return limits;
    if (*left == 0)
        return std::nullopt;
    limits.wallMilliseconds = std::min(limits.wallMilliseconds, *left);
    limits.cpuSeconds = std::min(limits.cpuSeconds, std::max<uint64_t>(1, (*left + 999) / 1000));
    return limits;
}

} // namespace

ChildLimits limitsForArchive(uint64_t sizeOnDisk)
{
    ChildLimits limits;
    const uint64_t bytes = writeBound(sizeOnDisk);
    limits.wallMilliseconds = baseMilliseconds() + bytes / (kBytesPerSecond / 1000);
    limits.cpuSeconds = std::max<uint64_t>(1, (limits.wallMilliseconds + 999) / 1000);
    limits.maxFileSize = bytes;
    limits.maxFolderBytes = bytes + sizeOnDisk;
    limits.maxMemory = kMaxMemory;
    return limits;
}

std::optional<int> runBounded(const ChildRun &run, const ChunkSink *output)
{
    const std::optional<ChildLimits> limits = withinDeadline(run.limits);
    if (!limits)
        return std::nullopt;
    std::vector<std::string> storage = run.argv;
    std::vector<char *> args;
    for (auto &a : storage)
        args.push_back(a.data());
    args.push_back(nullptr);
    const auto env = cleanEnvironment();
    int control[2];
    if (pipe2(control, O_CLOEXEC) != 0)
        return std::nullopt;
    int out[2] = {-1, -1};
    if (output && pipe2(out, O_CLOEXEC) != 0) {
        ::close(control[0]);
        ::close(control[1]);
        return std::nullopt;
    }
    const Launch launch{run.program.c_str(), args.data(), env.data(), *limits, run.folder.c_str(),
                        control[0],          out[1],      run.input};
    const pid_t watcher = fork();
    if (watcher == 0) {
        ::close(control[1]);
        if (out[0] >= 0)
            ::close(out[0]);
        // Nothing else of ours stays open in the watcher or reaches the program.
        closeAllBut(control[0], out[1], run.input);
        watch(launch);
    }
    ::close(control[0]);
    if (out[1] >= 0)
        ::close(out[1]);
    bool taken = true;
    if (watcher > 0 && output)
        taken = readOutput(out[0], control[1], *output);
    if (out[0] >= 0)
        ::close(out[0]);
    int status = 0;
    if (watcher > 0)
        waitFor(watcher, status);
    ::close(control[1]);
    if (watcher <= 0 || !taken || !WIFEXITED(status) || WEXITSTATUS(status) >= kStopped)
        return std::nullopt;
    return WEXITSTATUS(status);
}

std::string findProgram(const char *name)
{
    const char *path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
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

} // namespace archivers
