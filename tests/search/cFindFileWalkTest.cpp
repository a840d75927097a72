// The walk's events, their order, the masks and the cancel points.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/DirListing.h"
#include "search/SearchCriteria.h"
#include "search/cFindFile.h"
#include "TreeMaker.h"
#include "WalkRecorder.h"

namespace {

// Pins down the exact sequence of events that cFindFile sends, along with its path handling, its
// descriptor table and its cancel points. For each folder the walk sends SearchPath, reads the
// entries with one yield each, reports folders and then files through Find, walks the subfolders,
// and last hands its files to the archive listing. Tests build a tree with make, run search on a
// WalkRecorder and compare the whole event list, so a change of order fails as surely as a lost
// event. Cancel stays set once a handler has set it.
constexpr qint32 folderAttr = 0x10;
constexpr qint32 fileAttr = 0x20;

// There is no SetUp: T does not exist until a test calls make.
class WalkTest : public ::testing::Test {
protected:
    QString root() const { return m_dir.path() + QStringLiteral("/T/"); }

    // Makes each relative path below T; a trailing "/" makes a folder.
    void make(const QStringList &paths)
    {
        // Done even for an empty list, so make({}) gives an empty T.
        QDir().mkpath(root());
        for (const QString &path : paths) {
            if (path.endsWith(u'/')) {
                ASSERT_TRUE(QDir().mkpath(root() + path));
            } else {
                // Files are empty, which is why the expected sizes are "0". A file's folder has to
                // come earlier in the list, as only names ending in a slash make folders.
                QFile file(root() + path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
            }
        }
    }

    // The names of a folder below T in the order the platform lists them.
    QStringList listed(const QString &folder = QString()) const
    {
        // The walk reports files in the order the directory gives them, which differs between file
        // systems, so expected lists take their order from here instead of sorting.
        QStringList names;
        for (const QByteArray &name : testsupport::rawNamesIn(QFile::encodeName(root() + folder)))
            names.append(QString::fromUtf8(name));
        return names;
    }

    QTemporaryDir m_dir;
    WalkRecorder m_walk;
};

TEST(cFindFilePath, TrimsAndEndsWithSeparator)
{
    struct Case { const char *in; const char *out; };
    // Blanks are trimmed at both ends before the slash is added, so "/data/ " does not end in two
    // slashes. Inner blanks stay, a tab is not trimmed, and a path with nothing left becomes "/".
    const Case cases[] = {
        {"/data", "/data/"},     {" /data ", "/data/"}, {"/data/ ", "/data/"}, {"", "/"},
        {"   ", "/"},            {"/", "/"},            {"rel", "rel/"},      {"\t/x", "\t/x/"},
        {"/a b/ c ", "/a b/ c/"},
    };
    WalkRecorder walk;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        walk.finder.setPath(QString::fromUtf8(c.in));
        EXPECT_EQ(walk.finder.Path(), QString::fromUtf8(c.out));
    }
}

// T holds A (with a.txt), x.lzh and y.txt; disk and LZH, with subfolders.
// The descriptor table is grown ahead of the walk, and the descriptor that
// grew it is not kept.
TEST(cFindFilePrepareProcess, GrowsTheDescriptorTableAndKeepsNoDescriptor)
{
    // open() returns the lowest free number, so opening and closing at once shows which one comes
    // next. A descriptor left open by PrepareProcess would move it.
    const auto nextFree = [] {
        const int fd = ::open("/", O_PATH | O_CLOEXEC);
        ::close(fd);
        return fd;
    };
    // Reads the number of descriptor slots the kernel holds for this process, or -1 when it cannot
    // be found. "FDSize:" is seven characters long, hence mid(7).
    const auto tableSize = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1L;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("FDSize:"))
                return line.mid(7).trimmed().toLong();
        return -1L;
    };
    const int before = nextFree();
    cFindFile::PrepareProcess();
    EXPECT_EQ(nextFree(), before);
    // The table cannot be expected to outgrow the limit on open files: with a limit of 1024 the
    // test asks for 1024, not 4096.
    EXPECT_GE(tableSize(), std::min(4096L, platform::openFileLimit()));
}

TEST_F(WalkTest, EventSequenceOfDiskAndLzhWalk)
{
    make({"A/", "A/a.txt", "x.lzh", "y.txt"});
    QStringList files = listed();
    // Folders are reported ahead of files whatever the listing order, so A is taken out and placed
    // first by hand.
    files.removeAll(QStringLiteral("A"));
    m_walk.search(root(), true, ArchiveKind::Plain | ArchiveKind::Lzh);

    QStringList expected = {folderEvent(root()), findEvent("A", root(), "<Dir>", folderAttr)};
    for (const QString &name : files)
        expected.append(findEvent(name, root(), "0", fileAttr));
    // The subfolder is finished, its own archive listing included, before T's files are handed
    // over.
    expected += {folderEvent(root() + "A/"), findEvent("a.txt", root() + "A/", "0", fileAttr),
                 folderEvent(root() + "A/a.txt", "TXT")};
    // The second argument is the file's extension in capitals, and files that are no archives are
    // handed over as well.
    for (const QString &name : files)
        expected.append(folderEvent(root() + name, name.endsWith(QStringLiteral(".lzh")) ? QStringLiteral("LZH") : QStringLiteral("TXT")));
    // x.lzh holds no archive, so it gives no entries whatever archiver is there.
    EXPECT_EQ(m_walk.events, expected);
    // One yield for each of A, x.lzh, y.txt and a.txt; handing a file to the archive listing adds
    // none.
    EXPECT_EQ(m_walk.yields, 4);
}

TEST_F(WalkTest, MaskZeroWalksEveryFolderAndReportsNothing)
{
    make({"A/", "A/B/", "A/B/f3", "A/f2", "f1"});
    m_walk.search(root(), true, 0);
    EXPECT_EQ(m_walk.events,
              QStringList({folderEvent(root()), folderEvent(root() + "A/"), folderEvent(root() + "A/B/")}));
    // The entries A, f1, B, f2 and f3 are read, and each yields although nothing is reported.
    EXPECT_EQ(m_walk.yields, 5);
}

TEST_F(WalkTest, MaskTwoHandsEveryFileToTheArchiveListing)
{
    make({"A/", "A/B/", "A/B/f3", "A/f2.lzh", "f1.txt"});
    m_walk.search(root(), true, ArchiveKind::Lzh);
    // Without the Plain kind there are no Find events. Files follow once the folders below are
    // done, so the deepest comes first; f3 has no extension and still gets its event.
    EXPECT_EQ(m_walk.events, QStringList({
                                 folderEvent(root()),
                                 folderEvent(root() + "A/"),
                                 folderEvent(root() + "A/B/"),
                                 folderEvent(root() + "A/B/f3", ""),
                                 folderEvent(root() + "A/f2.lzh", "LZH"),
                                 folderEvent(root() + "f1.txt", "TXT"),
                             }));
}

TEST_F(WalkTest, MaskOneWithoutSubfoldersReadsOnlyTheTop)
{
    make({"A/", "A/inner", "f1"});
    m_walk.search(root(), false, ArchiveKind::Plain);
    // A is reported as an entry of T, but has no SearchPath of its own and its content does not
    // appear.
    EXPECT_EQ(m_walk.events, QStringList({folderEvent(root()), findEvent("A", root(), "<Dir>", folderAttr),
                                          findEvent("f1", root(), "0", fileAttr)}));
    EXPECT_EQ(m_walk.yields, 2);
}

TEST_F(WalkTest, EmptyFolderAndMissingFolderGiveOnlySearchPath)
{
    make({});
    m_walk.search(root(), true, ArchiveKind::Plain | ArchiveKind::Lzh);
    EXPECT_EQ(m_walk.events, QStringList({folderEvent(root())}));
    EXPECT_EQ(m_walk.yields, 0);

    // The recorder collects across searches, so the first list is dropped before the second is
    // compared.
    m_walk.events.clear();
    m_walk.search(root() + "missing", true, ArchiveKind::Plain);
    // The path was given without a closing slash and is announced with one. A missing folder gives
    // neither entries nor a message.
    EXPECT_EQ(m_walk.events, QStringList({folderEvent(root() + "missing/")}));
    EXPECT_TRUE(m_walk.messages.isEmpty());
}

TEST_F(WalkTest, CancelInYieldStopsTheFolderAndEveryLevelAbove)
{
    make({"A/", "A/a1", "A/a2", "A/a3", "z1.txt"});
    // Cancels at the second of three entries in A, while that folder is still being read.
    m_walk.onYield = [this] {
        if (m_walk.currentFolder == root() + "A/" && m_walk.yieldsInFolder == 2)
            m_walk.finder.setCancel(true);
    };
    m_walk.search(root(), true, ArchiveKind::Plain | ArchiveKind::Lzh);
    // Reporting starts only after a folder has been read, so even a1, read before the cancel, is
    // missing. z1.txt was reported earlier but is no longer handed to the archive listing.
    EXPECT_EQ(m_walk.events, QStringList({folderEvent(root()), findEvent("A", root(), "<Dir>", folderAttr),
                                          findEvent("z1.txt", root(), "0", fileAttr), folderEvent(root() + "A/")}));
    EXPECT_TRUE(m_walk.finder.Cancel()) << "the engine never clears Cancel";
}

TEST_F(WalkTest, CancelInFirstFindStopsEverything)
{
    make({"A/", "A/a1", "f1", "f2"});
    m_walk.onFind = [this](const QString &, const QString &) { m_walk.finder.setCancel(true); };
    m_walk.search(root(), true, ArchiveKind::Plain | ArchiveKind::Lzh);
    // T's SearchPath and one Find. That Find is for A on any file system, as folders are reported
    // first.
    ASSERT_EQ(m_walk.events.size(), 2);
    EXPECT_EQ(m_walk.events[1], findEvent("A", root(), "<Dir>", folderAttr));
}

TEST_F(WalkTest, CancelAlreadySetStopsAfterTheFirstEntry)
{
    make({"A/", "f1", "f2"});
    // On one thread: reading ahead, a walk that must wait for a worker to read
    // the folder ends in that wait, before any entry's yield, on a slow run.
    m_walk.finder.setReadThreads(1);
    m_walk.finder.setCancel(true);
    m_walk.search(root(), true, ArchiveKind::Plain);
    // Cancel is looked at after an entry's yield, so a walk cancelled beforehand still announces
    // its folder and yields once, but reports nothing.
    EXPECT_EQ(m_walk.events, QStringList({folderEvent(root())}));
    EXPECT_EQ(m_walk.yields, 1);
}

// Cancel is not tested inside the archive listing, only after each file.
struct CancelOnFirstArchive : WalkRecorder {
    // Folders come with an empty isArchive, so cancel is set at the first file that has an
    // extension; files used with this recorder need one.
    void SearchPath(QString &Path, QString &isArchive) override
    {
        WalkRecorder::SearchPath(Path, isArchive);
        if (!isArchive.isEmpty())
            finder.setCancel(true);
    }
};

TEST_F(WalkTest, CancelDuringArchiveListingTakesEffectAfterThatFile)
{
    make({"f1.txt", "f2.txt"});
    const QStringList files = listed();
    CancelOnFirstArchive walk;
    walk.search(root(), false, ArchiveKind::Lzh);
    // Which file comes first depends on the directory, hence files[0]. The second file gets no
    // event.
    EXPECT_EQ(walk.events, QStringList({folderEvent(root()), folderEvent(root() + files[0], "TXT")}));
}

// The folder path handed to SearchPath is the engine's own: changing it
// changes what is read, and the paths of what lies below.
struct RedirectingRecorder : WalkRecorder {
    QString from, to;
    void SearchPath(QString &Path, QString &isArchive) override
    {
        // Recorded before the change, so the event list shows the path as the walk announced it.
        WalkRecorder::SearchPath(Path, isArchive);
        if (Path == from)
            Path = to;
    }
};

TEST_F(WalkTest, SearchPathHandlerThatChangesThePathRedirectsTheWalk)
{
    make({"A/", "A/a.txt", "B/", "B/C/", "B/C/c.txt"});
    RedirectingRecorder walk;
    walk.from = root() + "A/";
    walk.to = root() + "B/";
    walk.search(root() + "A/", true, ArchiveKind::Plain);
    // A/ is announced but B/ is read: C is reported with B/ as its folder, the next SearchPath is
    // below B/, and a.txt does not appear.
    EXPECT_EQ(walk.events, QStringList({folderEvent(root() + "A/"), findEvent("C", root() + "B/", "<Dir>", folderAttr),
                                        folderEvent(root() + "B/C/"),
                                        findEvent("c.txt", root() + "B/C/", "0", fileAttr)}));
}

} // namespace
