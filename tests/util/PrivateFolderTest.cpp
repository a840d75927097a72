/*
 * Checks on a real file system, under a temporary root, that PrivateFolder hands out separate
 * folders, refuses parents that others could tamper with, and clears away folders whose lock
 * nobody holds. Trees are built with raw byte paths and plain system calls, so the setup does not
 * lean on the functions under test. Results are then read back raw, to see what is on disk, and
 * through the platform functions, to see what the held descriptor reaches. Order matters in the
 * later tests: locks are dropped or taken, and folders renamed, before the call being checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "platform/BelowFolder.h"
#include "platform/FileAccess.h"
#include "platform/FolderRemoval.h"
#include "platform/PrivateFolder.h"
#include "TreeMaker.h"

using platform::PrivateFolder;
using testsupport::rawPathExists;

namespace {

QByteArray raw(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat reports a link itself, not its target. A missing path gives 0, which fails a comparison
// with 0700, and the mask keeps the sticky and set-id bits, so 0700 also means none of those is
// set.
mode_t modeOf(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The two fallback texts tell a refused open from a failed read, and neither equals any content
// these tests write.
QByteArray readThroughPlatform(const QString &path)
{
    auto file = platform::openRegularFile(path);
    return file ? file->readAll().value_or("unreadable") : QByteArray("not opened");
}

TEST(PrivateFolder, EachCopyHasItsOwnAndRemovesOnlyThat)
{
    testsupport::RawTempDir sandbox;
    // Neither "cache" nor "vemo-search" exists yet, so make has to create both on the way.
    const QString parent = sandbox.path() + QStringLiteral("/cache/vemo-search/");
    const auto first = PrivateFolder::make(parent);
    const auto second = PrivateFolder::make(parent);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    for (const auto *folder : {first.get(), second.get()}) {
        EXPECT_TRUE(folder->path().startsWith(parent + QStringLiteral("work-"))) << folder->path().toStdString();
        EXPECT_EQ(modeOf(raw(folder->path())), 0700u);
    }
    // The folders made on the way are private too.
    EXPECT_EQ(modeOf(sandbox.raw() + "/cache/vemo-search"), 0700u);
    ASSERT_TRUE(testsupport::makeRawFolder(raw(first->path()) + "doc"));
    ASSERT_TRUE(testsupport::writeRawFile(raw(first->path()) + "doc/a.txt", "first"));
    ASSERT_TRUE(testsupport::writeRawFile(raw(second->path()) + "b.txt", "second"));

    // Taken before remove, so the check below does not depend on what the object returns
    // afterwards.
    const QByteArray firstPath = raw(first->path());
    first->remove();
    EXPECT_FALSE(rawPathExists(firstPath));
    EXPECT_EQ(readThroughPlatform(second->path() + QStringLiteral("b.txt")), "second");
}

// Someone who can write on the way must not point the folder elsewhere.
TEST(PrivateFolder, AParentThatIsNotSafelyOursIsRefused)
{
    testsupport::RawTempDir sandbox;
    const QByteArray root = sandbox.raw();
    // Folders are made one at a time, so "/wide" has to come before "/wide/vemo-search".
    for (const char *folder : {"/real", "/elsewhere", "/open", "/sticky", "/cache", "/wide", "/wide/vemo-search"})
        ASSERT_TRUE(testsupport::makeRawFolder(root + folder));
    ASSERT_EQ(::symlink((root + "/real").constData(), (root + "/link").constData()), 0);
    ASSERT_EQ(::symlink((root + "/elsewhere").constData(), (root + "/cache/vemo-search").constData()), 0);
    // The modes are set by chmod because the umask would take the group and world write bits from
    // a mode given at creation.
    ASSERT_EQ(::chmod((root + "/open").constData(), 0777), 0);
    ASSERT_EQ(::chmod((root + "/sticky").constData(), 01777), 0);
    ASSERT_EQ(::chmod((root + "/wide/vemo-search").constData(), 0777), 0);
    struct Case {
        const char *parent;
        bool made;
    };
    const Case cases[] = {
        {"/cache/vemo-search", false},  // the folder itself a link
        {"/link/vemo-search", true},    // a link above it: a home or cache folder may be one
        {"/open/vemo-search", false},   // others may replace what is on the way
        {"/wide/vemo-search", false},   // others may write into it
        {"/sticky/vemo-search", true},  // as in /tmp: others add, never move ours
        {"/real/a/b/vemo-search", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parent);
        // Fresh for each case: an earlier reason left in it would make a later success look
        // refused.
        QString whyNot;
        const auto folder = PrivateFolder::make(QString::fromUtf8(root + c.parent), &whyNot);
        EXPECT_EQ(folder != nullptr, c.made) << whyNot.toStdString();
        EXPECT_EQ(whyNot.isEmpty(), c.made);
    }
    // The refused link case must not have created anything at the link's target before giving up.
    EXPECT_TRUE(testsupport::rawNamesIn(root + "/elsewhere").isEmpty());
    // "/real" gains "vemo-search" through "/link" and "a" from the last case. Directory order is
    // not fixed, hence the sort.
    QList<QByteArray> made = testsupport::rawNamesIn(root + "/real");
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (QList<QByteArray>{"a", "vemo-search"}));
    EXPECT_FALSE(PrivateFolder::make(QStringLiteral("relative/vemo-search")));
}

// A copy killed with SIGKILL leaves its folder; the next one to start
// removes it, never one whose copy still runs.
TEST(PrivateFolder, FoldersOfCopiesThatNoLongerRunAreRemoved)
{
    testsupport::RawTempDir sandbox;
    const QByteArray root = sandbox.raw();
    const QString parent = sandbox.path() + QStringLiteral("/vemo-search");
    // Kept alive to the end of the test, so this process holds its lock and both removal passes
    // must spare it.
    const auto held = PrivateFolder::make(parent);
    auto gone = PrivateFolder::make(parent);
    auto otherProcess = PrivateFolder::make(parent);
    ASSERT_TRUE(held && gone && otherProcess);
    const QByteArray gonePath = raw(gone->path());
    const QByteArray otherPath = raw(otherProcess->path());
    ASSERT_TRUE(testsupport::makeRawFolder(gonePath + "deep"));
    ASSERT_TRUE(testsupport::makeRawFolder(gonePath + "deep/er"));
    ASSERT_TRUE(testsupport::writeRawFile(gonePath + "deep/er/x.txt", "x"));
    gone.reset(); // lets go of the lock, as a killed copy does
    // Has the "work-" prefix but was never locked, so it counts as abandoned.
    ASSERT_TRUE(testsupport::makeRawFolder(root + "/vemo-search/work-unlocked"));
    ASSERT_TRUE(testsupport::makeRawFolder(root + "/outside"));
    ASSERT_TRUE(testsupport::writeRawFile(root + "/outside/keep.txt", "k"));
    // Matches the prefix too, but is a link: neither it nor what it points to may go.
    ASSERT_EQ(::symlink((root + "/outside").constData(), (root + "/vemo-search/work-link").constData()), 0);
    ASSERT_TRUE(testsupport::makeRawFolder(root + "/vemo-search/Temp"));

    // Another running copy holds the third folder's lock.
    otherProcess.reset();
    // The child reports through "ready" once it has tried the lock, then blocks on "release" so
    // that it stays alive, lock held, during the first pass.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // If this open fails, flock on -1 fails as well and the child reports 'e', which stops the
        // test below.
        const int fd = ::open(otherPath.constData(), O_RDONLY | O_DIRECTORY);
        char byte = ::flock(fd, LOCK_EX) == 0 ? 'l' : 'e';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1); // until the test closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char locked = 0;
    // Waits for the child's report, so the removal cannot run before the lock is taken. Should the
    // child die first, read returns 0 instead of hanging, as the parent has closed its own write
    // end.
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 'l');

    PrivateFolder::removeAbandoned(parent);
    EXPECT_TRUE(rawPathExists(raw(held->path())));
    EXPECT_TRUE(rawPathExists(otherPath));
    EXPECT_FALSE(rawPathExists(gonePath));
    EXPECT_FALSE(rawPathExists(root + "/vemo-search/work-unlocked"));
    EXPECT_TRUE(rawPathExists(root + "/vemo-search/work-link"));
    EXPECT_TRUE(rawPathExists(root + "/outside/keep.txt"));
    EXPECT_TRUE(rawPathExists(root + "/vemo-search/Temp"));

    ::close(release[1]);
    // The child's lock goes when it exits, so the second pass has to come after waitpid.
    int status = 0;
    ::waitpid(child, &status, 0);
    PrivateFolder::removeAbandoned(parent);
    EXPECT_FALSE(rawPathExists(otherPath));
    EXPECT_TRUE(rawPathExists(raw(held->path())));
}

// What a path inside names is reached through the held descriptor: a
// folder swapped in under the same names afterwards is never read, opened
// or emptied.
TEST(PrivateFolder, PathsInsideAreReachedThroughTheDescriptor)
{
    testsupport::RawTempDir sandbox;
    const QByteArray root = sandbox.raw();
    const auto folder = PrivateFolder::make(sandbox.path() + QStringLiteral("/vemo-search"));
    ASSERT_TRUE(folder);
    const QString path = folder->path();
    // The path ends in "/", which chopped(1) drops; otherwise the last part of the split would be
    // empty.
    const QByteArray name = raw(path).chopped(1).split('/').last();
    ASSERT_TRUE(testsupport::makeRawFolder(raw(path) + "doc"));
    ASSERT_TRUE(testsupport::writeRawFile(raw(path) + "doc/readme.txt", "ours"));
    ASSERT_TRUE(testsupport::makeRawFolder(root + "/outside"));
    ASSERT_TRUE(testsupport::writeRawFile(root + "/outside/secret.txt", "secret"));
    ASSERT_EQ(::symlink((root + "/outside").constData(), (raw(path) + "out").constData()), 0);

    // A descriptor follows the folder through the rename, while the old path is free to be filled
    // with look-alikes.
    ASSERT_EQ(::rename((root + "/vemo-search").constData(), (root + "/moved").constData()), 0);
    for (const QByteArray &made : {QByteArray(), "/" + name, "/" + name + "/doc"})
        ASSERT_TRUE(testsupport::makeRawFolder(root + "/vemo-search" + made));
    ASSERT_TRUE(testsupport::writeRawFile(root + "/vemo-search/" + name + "/doc/readme.txt", "planted"));

    EXPECT_EQ(readThroughPlatform(path + QStringLiteral("doc/readme.txt")), "ours");
    // The link lies inside our folder but leads out of it, so opening through it is refused.
    EXPECT_EQ(readThroughPlatform(path + QStringLiteral("out/secret.txt")), "not opened");
    // The answer keeps the caller's spelling of the path, although that path now names the planted
    // tree.
    EXPECT_EQ(platform::resolveBelowFolder(path, QStringLiteral("doc/readme.txt")),
              std::optional<QString>(path + QStringLiteral("doc/readme.txt")));
    const auto route = platform::routeThroughHeldFolder(raw(path));
    ASSERT_TRUE(route);
    // Matching inode numbers show that the route leads to the moved folder and not to the one now
    // under the old name.
    struct stat routed {};
    struct stat moved {};
    ASSERT_EQ(::stat(route->path.constData(), &routed), 0);
    ASSERT_EQ(::stat((root + "/moved/" + name).constData(), &moved), 0);
    EXPECT_EQ(routed.st_ino, moved.st_ino);

    // Given the old path, this must empty the moved folder, drop the link "out" without following
    // it, and leave the planted tree alone.
    platform::removeFolderTree(path);
    EXPECT_TRUE(testsupport::rawNamesIn(root + "/moved/" + name).isEmpty());
    EXPECT_TRUE(rawPathExists(root + "/vemo-search/" + name + "/doc/readme.txt"));
    EXPECT_TRUE(rawPathExists(root + "/outside/secret.txt"));
}

} // namespace
