// Trees that break naive walkers: denied folders, vanishing folders, special
// files, links, huge and deep folders, odd names, sparse sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/PathCodec.h"
#include "search/SearchCriteria.h"
#include "TreeMaker.h"
#include "WalkRecorder.h"

namespace {

// Runs cFindFile over trees built largely with raw system calls, and checks that it reports what
// it can without hanging, looping or stopping early. A test builds its tree below root(), sets any
// handlers on the WalkRecorder, calls search and then looks through the recorded events. Handlers
// have to be set before search because they run inside it, either to change the disk in mid-walk
// or to collect names. Expected lines are built with findEvent and folderEvent, so the tests need
// not repeat the text format.
constexpr qint64 GiB = qint64(1) << 30;

// Gives each test its own tree and its own recorder, so events and handlers do not carry over.
class OddTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root())); }
    // QTemporaryDir stops at PATH_MAX and at names that are not UTF-8.
    void TearDown() override { testsupport::removeTreeOfAnyDepth(m_dir.path()); }
    QString root() const { return m_dir.path() + QStringLiteral("/T/"); }
    // The same folder as bytes, for system calls and for names that a QString cannot hold as they
    // are.
    QByteArray rawRoot() const { return QFile::encodeName(root()); }

    // Makes an empty file; its folder has to exist already. Names that are not UTF-8 need
    // writeRawFile with a byte path instead.
    void touch(const QString &relative)
    {
        ASSERT_TRUE(testsupport::writeRawFile(QFile::encodeName(root() + relative), {}));
    }

    // The Find line of the entry called name, or empty when there is none.
    QString findLineOf(const QString &name) const
    {
        // The blank behind the name keeps a search for "f1" from stopping at "f10". The first
        // match is returned whatever its folder, so the name should occur once in the tree.
        for (const QString &line : m_walk.events)
            if (line.startsWith(QStringLiteral("F ") + name + u' '))
                return line;
        return QString();
    }

    QTemporaryDir m_dir;
    WalkRecorder m_walk;
};

TEST_F(OddTreeTest, SizeTextsOfSparseFiles)
{
    struct Case { const char *name; qint64 size; const char *text; };
    // Sizes around the 32-bit limits. Cut to 32 bits, 4 GiB would read as 0 and 5 GiB as
    // 1073741824; 3 GiB is past the signed range, and "edge" is the last value inside it.
    const Case cases[] = {
        {"four", 4 * GiB, "4294967296"},
        {"three", 3 * GiB, "3221225472"},
        {"five", 5 * GiB, "5368709120"},
        {"empty", 0, "0"},
        {"edge", (qint64(1) << 31) - 1, "2147483647"},
    };
    // Sparse files, so more than 12 GiB of sizes need almost no disk space.
    for (const Case &c : cases)
        ASSERT_TRUE(testsupport::makeSparseFile(rawRoot() + c.name, c.size, {}));
    m_walk.search(root(), false, ArchiveKind::Plain);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findLineOf(c.name), findEvent(c.name, root(), c.text, 0x20));
    }
}

TEST_F(OddTreeTest, AttributesOfEntries)
{
    struct Case { const char *name; bool folder; mode_t mode; qint32 attr; };
    // The values add up from bits: 0x20 for a file or 0x10 for a folder, 0x01 when the mode has no
    // write permission, 0x02 for a leading dot. So locked.txt gives 0x20 + 0x01 = 0x21.
    const Case cases[] = {
        {"plain.txt", false, 0644, 0x20}, {"locked.txt", false, 0444, 0x21}, {".hidden", false, 0644, 0x22},
        {"dir", true, 0755, 0x10},        {"rodir", true, 0555, 0x11},       {".hiddendir", true, 0755, 0x12},
    };
    for (const Case &c : cases) {
        const QByteArray path = rawRoot() + c.name;
        // The mode is set in a separate step after creation, so the umask has no part in it.
        ASSERT_TRUE(c.folder ? testsupport::makeRawFolder(path) : testsupport::writeRawFile(path, {}));
        ::chmod(path.constData(), c.mode);
    }
    m_walk.search(root(), false, ArchiveKind::Plain);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findLineOf(c.name), findEvent(c.name, root(), c.folder ? "<Dir>" : "0", c.attr));
    }
}

TEST_F(OddTreeTest, UnreadableFolderIsListedButNotWalked)
{
    ASSERT_TRUE(QDir().mkpath(root() + "locked/inner"));
    touch("locked/secret.txt");
    // Mode 0744 below gives other users read but not search permission: they can list the names in
    // the folder but not query the entries. "locked" gets 0700 and gives them nothing.
    ASSERT_TRUE(QDir().mkpath(root() + "listonly"));
    touch("listonly/named.txt");
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(root() + "locked").constData(), 0700);
    ::chmod(QFile::encodeName(root() + "listonly").constData(), 0744);

    // The denial is real only for another user, so the walk runs as nobody.
    int pipeFds[2];
    // Carries the record of the walk back to this process, since the callback's return value tells
    // only success or failure.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int status = testsupport::runAsNobody([&] {
        WalkRecorder walk;
        walk.search(root(), true, ArchiveKind::Plain);
        // Messages are joined to the events, so an unexpected message would also change the count
        // checked at the end.
        const QByteArray log = (walk.events + walk.messages).join(u'\n').toUtf8();
        // The pipe is read only after runAsNobody has returned, so the log has to fit into the
        // pipe's buffer. A few short lines do; a large tree here could block the write.
        return ::write(pipeFds[1], log.constData(), log.size()) == log.size() ? 0 : 1;
    });
    ::close(pipeFds[1]);
    // Reading ends only when no write end is open, which is why this process closes its own first.
    QFile reader;
    // The reader takes over the descriptor and closes it.
    ASSERT_TRUE(reader.open(pipeFds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QStringList events = QString::fromUtf8(reader.readAll()).split(u'\n');
    ASSERT_EQ(status, 0);

    EXPECT_TRUE(events.contains(findEvent("locked", root(), "<Dir>", 0x10)));
    // A folder is announced before it is read, so even the denied one has its SearchPath event.
    EXPECT_TRUE(events.contains(folderEvent(root() + "locked/")));
    EXPECT_FALSE(events.join(u'\n').contains(QStringLiteral("secret.txt")));
    // Names without search permission are still listed, by their kind.
    EXPECT_TRUE(events.contains(findEvent("named.txt", root() + "listonly/", "0", 0x20)));
    // T's SearchPath, the Finds of the two folders, their two SearchPaths and the Find of
    // named.txt make six.
    EXPECT_EQ(events.size(), 6) << qPrintable(events.join(u'\n'));
}

TEST_F(OddTreeTest, FolderRemovedDuringTheWalk)
{
    ASSERT_TRUE(QDir().mkpath(root() + "first/gone/deeper"));
    touch("first/gone/file.txt");
    // Only a walk on one thread reads each folder at the moment it gets there.
    m_walk.finder.setReadThreads(1);
    // Runs while the entries of first/ are being read: "gone" has been listed by then, but its own
    // content has not.
    m_walk.onYield = [this] {
        if (m_walk.currentFolder == root() + "first/") {
            ASSERT_TRUE(QDir(root() + "first/gone").removeRecursively());
        }
    };
    m_walk.search(root(), true, ArchiveKind::Plain);
    // The removed folder is still reported and announced, because its name was already known;
    // file.txt and deeper do not appear.
    EXPECT_EQ(m_walk.events, QStringList({
                                 folderEvent(root()),
                                 findEvent("first", root(), "<Dir>", 0x10),
                                 folderEvent(root() + "first/"),
                                 findEvent("gone", root() + "first/", "<Dir>", 0x10),
                                 folderEvent(root() + "first/gone/"),
                             }));
}

TEST_F(OddTreeTest, FolderRemovedWhileItIsReadLosesOnlyItsOwnEntries)
{
    ASSERT_TRUE(QDir().mkpath(root() + "vanishing"));
    for (int i = 0; i < 50; ++i)
        touch(QStringLiteral("vanishing/f%1").arg(i));
    touch("kept.txt");
    m_walk.finder.setReadThreads(1);
    m_walk.onYield = [this] {
        // Removes the folder at its first yield, with the reading of its fifty files under way.
        if (m_walk.currentFolder == root() + "vanishing/" && m_walk.yieldsInFolder == 1)
            QDir(root() + "vanishing").removeRecursively();
    };
    m_walk.search(root(), true, ArchiveKind::Plain);
    EXPECT_FALSE(findLineOf("kept.txt").isEmpty());
    // Lines for files in the folder hold its path with a blank behind it. At most one such line
    // may be there, while kept.txt beside the folder must not be lost.
    EXPECT_LE(m_walk.events.filter(QStringLiteral("vanishing/ ")).size(), 1);
}

TEST_F(OddTreeTest, SpecialFilesAreListedAsSystemAndNeverOpened)
{
    ASSERT_TRUE(testsupport::makeFifo(rawRoot() + "pipe"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = rawRoot() + "sock";
    // sun_path is a short fixed array. Strictly smaller leaves room for the closing zero, which
    // the zeroed address already holds.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    // bind() is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Making a device node needs privileges, so the device is checked only where this succeeded.
    const bool device = ::mknod((rawRoot() + "null").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    // Opening the FIFO for reading would block the walk for good.
    m_walk.search(root(), true, ArchiveKind::Plain | ArchiveKind::Lzh);
    ::close(sock);
    EXPECT_EQ(findLineOf("pipe"), findEvent("pipe", root(), "0", 0x04));
    EXPECT_EQ(findLineOf("sock"), findEvent("sock", root(), "0", 0x04));
    if (device) {
        EXPECT_EQ(findLineOf("null"), findEvent("null", root(), "0", 0x04));
    }
}

TEST_F(OddTreeTest, LinksAreListedAndNeverWalked)
{
    ASSERT_TRUE(QDir().mkpath(root() + "sub"));
    touch("sub/file.txt");
    // Both this link and "loop" lead back to a folder above or to the same one, so a walk that
    // followed them would go round in circles.
    ASSERT_EQ(::symlink("..", (rawRoot() + "sub/up").constData()), 0);
    ASSERT_EQ(::symlink(".", (rawRoot() + "loop").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (rawRoot() + "dangling").constData()), 0);
    ASSERT_EQ(::symlink("sub/file.txt", (rawRoot() + "tofile").constData()), 0);
    m_walk.search(root(), true, ArchiveKind::Plain);

    // A link's size is the length of its target text: "." gives 1, "nowhere" 7, "sub/file.txt" 12
    // and ".." 2. The dangling link shows that the target need not exist.
    EXPECT_EQ(findLineOf("loop"), findEvent("loop", root(), "1", 0x400));
    EXPECT_EQ(findLineOf("dangling"), findEvent("dangling", root(), "7", 0x400));
    EXPECT_EQ(findLineOf("tofile"), findEvent("tofile", root(), "12", 0x400));
    EXPECT_EQ(findLineOf("up"), findEvent("up", root() + "sub/", "2", 0x400));
    // The set drops duplicates, so equal sizes mean that no event came twice.
    EXPECT_EQ(m_walk.events.size(), QSet<QString>(m_walk.events.begin(), m_walk.events.end()).size());
    // Only T and sub are walked; neither link to a folder adds a SearchPath.
    EXPECT_EQ(m_walk.events.filter(QRegularExpression(QStringLiteral("^P "))).size(), 2);
}

TEST_F(OddTreeTest, HundredThousandEntriesInOneFolder)
{
    constexpr int count = 100000;
    // Creating the files relative to an open folder saves resolving the whole path a hundred
    // thousand times.
    const int folder = ::open(rawRoot().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "entry" + QByteArray::number(i);
        const int fd = ::openat(folder, name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ::close(folder);
    QSet<QString> names;
    m_walk.onFind = [&](const QString &name, const QString &) { names.insert(name); };
    m_walk.search(root(), false, ArchiveKind::Plain);
    // The set shows that no name is missing, and the event count below that none came twice: one
    // line per entry plus T's SearchPath.
    EXPECT_EQ(names.size(), count);
    EXPECT_EQ(m_walk.events.size(), count + 1);
    EXPECT_EQ(m_walk.yields, count);
}

TEST_F(OddTreeTest, NestingPastPathMax)
{
    // Each level adds 23 characters and a slash, so 300 levels give 7200 bytes, well past the 4096
    // of PATH_MAX.
    constexpr int depth = 300;
    const QByteArray level = "level_with_a_long_name_";
    int fd = ::open(rawRoot().constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        // Made relative to the parent's descriptor, because a full path of this length would be
        // refused. Only the newest level stays open.
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0755), 0);
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    ::close(::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0644));
    ::close(fd);

    QString bottomDir;
    m_walk.onFind = [&](const QString &name, const QString &dir) {
        if (name == QStringLiteral("bottom.txt"))
            bottomDir = dir;
    };
    // One descriptor per level: a desktop's soft limit must not cut the walk short.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Fewer descriptors than the 300 levels. Only the soft limit is lowered; the hard one stays,
    // so the saved value can be put back after the walk.
    low.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    m_walk.search(root(), true, ArchiveKind::Plain);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // One SearchPath for each level and one for T itself.
    EXPECT_EQ(m_walk.events.filter(QRegularExpression(QStringLiteral("^P "))).size(), depth + 1);
    EXPECT_GT(bottomDir.toUtf8().size(), 4096);
    EXPECT_EQ(bottomDir, root() + QString::fromLatin1(level + '/').repeated(depth));
}

TEST_F(OddTreeTest, NamesWithControlCharactersAndForeignBytes)
{
    const QByteArray sjisFolder = "\x83\x74\x83\x48\x83\x8b\x83\x5f"; // フォルダ in Shift_JIS
    const QByteArray sjisFile = "\x83\x65\x83\x58\x83\x67.txt";       // テスト.txt
    ASSERT_TRUE(testsupport::writeRawFile(rawRoot() + "new\nline", {}));
    ASSERT_TRUE(testsupport::writeRawFile(rawRoot() + "tab\there", {}));
    // The bytes 0xff and 0xfe do not occur in valid UTF-8.
    ASSERT_TRUE(testsupport::writeRawFile(rawRoot() + "bad\xff\xfe", {}));
    ASSERT_TRUE(testsupport::makeRawFolder(rawRoot() + sjisFolder));
    ASSERT_TRUE(testsupport::writeRawFile(rawRoot() + sjisFolder + '/' + sjisFile, "x"));

    QStringList paths;
    // Joins the two texts just as the walk reports them; the last loop turns each path back into
    // bytes.
    m_walk.onFind = [&](const QString &name, const QString &dir) { paths.append(dir + name); };
    m_walk.search(root(), true, ArchiveKind::Plain);
    EXPECT_FALSE(findLineOf("new\nline").isEmpty());
    EXPECT_FALSE(findLineOf("tab\there").isEmpty());
    const QString folder = root() + QStringLiteral("フォルダ/");
    // The Shift_JIS names are reported as readable text, in the folder column as well as in the
    // name.
    EXPECT_EQ(findLineOf(QStringLiteral("テスト.txt")), findEvent(QStringLiteral("テスト.txt"), folder, "1", 0x20));
    // Every reported path leads back to the bytes on disk.
    ASSERT_EQ(paths.size(), 5);
    // Four files and one folder were made, hence five paths, the one with the undecodable bytes
    // among them.
    for (const QString &path : paths) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(testsupport::rawPathExists(platform::encodePath(path)));
    }
}

} // namespace
