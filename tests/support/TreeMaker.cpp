/*
 * Makes, inspects and removes test files, mostly by handing raw path bytes straight to POSIX
 * calls. The makers that return bool report a failure as false, while the removers report nothing.
 * The last function runs a callback in a forked child under another user and brings its result
 * back as the exit status.
 */
#include "TreeMaker.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "ChildProgram.h"

namespace testsupport {
namespace {

bool writeAll(int descriptor, QByteArrayView content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        const ssize_t wrote = ::write(descriptor, content.data() + done, size_t(content.size() - done));
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

bool writeRawFile(const QByteArray &rawPath, QByteArrayView content)
{
    const int descriptor = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, content);
    // Closes even after a failed write, so the descriptor does not leak, and counts an error
    // reported by close as a failure.
    return ::close(descriptor) == 0 && written;
}

bool makeRawFolder(const QByteArray &rawPath)
{
    return ::mkdir(rawPath.constData(), 0755) == 0;
}

bool makeFifo(const QByteArray &rawPath)
{
    return ::mkfifo(rawPath.constData(), 0644) == 0;
}

bool makeSparseFile(const QByteArray &rawPath, qint64 size, QByteArrayView tail)
{
    const int descriptor = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    // The file is first stretched to its length without the tail, which leaves a hole: size 100
    // with a 4-byte tail gives 96 zero bytes, then the tail from offset 96. The tail must not be
    // longer than size, or the length turns negative and ftruncate fails.
    const bool made = ::ftruncate(descriptor, off_t(size - tail.size())) == 0
        && ::lseek(descriptor, 0, SEEK_END) >= 0 && writeAll(descriptor, tail);
    return ::close(descriptor) == 0 && made;
}

bool rawPathExists(const QByteArray &rawPath)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(rawPath.constData(), &info) == 0;
}

QList<QByteArray> rawNamesIn(const QByteArray &rawFolder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(rawFolder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

QByteArray makeRawPathBelow(const QByteArray &base, const QByteArray &rawPart, bool asFile)
{
    const QByteArray path = base + '/' + rawPart;
    ::mkdir(base.constData(), 0700);
    // Makes the folders from the top down, since mkdir makes one level at a time. For base "/t"
    // and part "a/b/c", the slashes found here give "/t/a" and "/t/a/b"; the last name is left for
    // below. Folders that already exist just make mkdir fail, which is ignored.
    for (qsizetype i = base.size() + 1; i < path.size(); ++i) {
        if (path[i] == '/')
            ::mkdir(path.left(i).constData(), 0700);
    }
    if (asFile && !path.endsWith('/'))
        ::close(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    else
        ::mkdir(path.constData(), 0700);
    return path;
}

// Visits children before their folder, as a folder must be empty to be removed, and removes
// symbolic links themselves, not what they point to. The callback returns 0 because any other
// value would end the walk.
void removeRawTree(const QByteArray &rawPath)
{
    if (rawPath.isEmpty())
        return;
    // Keeps going past what cannot be removed.
    auto removeOne = [](const char *path, const struct stat *, int, FTW *) {
        ::remove(path);
        return 0;
    };
    ::nftw(rawPath.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

void removeTreeOfAnyDepth(const QString &path)
{
    // The "--" ends the options, so that a path beginning with "-" is still taken as a path.
    runToEnd({QStringLiteral("rm"), {"-rf", "--", QFile::encodeName(path)}});
}

// The status 255 is kept for a child that could not drop root, so a body that returns 255 or -1
// also comes back as -1. Only the low 8 bits survive: 256 comes back as 0. The child leaves
// through _exit, which skips the exit handlers and stdio buffers it inherited from the parent.
// What body changes in memory stays in the child.
int runAsNobody(const std::function<int()> &body)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Not root: the denied read happens all the same.
        if (::geteuid() != 0)
            ::_exit(body() & 0xff);
        // The groups go first: once setuid has given up root, the process may no longer change
        // them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        ::_exit(body() & 0xff);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
