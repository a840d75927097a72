// The walk that reads ahead on worker threads against the walk on one thread:
// the same events, texts, yields and tests of Cancel, whatever the tree, the
// cancel point or the handler; and trees that only an iterative walk gets
// through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <memory>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DirListing.h"
#include "platform/PathCodec.h"
#include "search/ResultFilter.h"
#include "search/SearchCriteria.h"
#include "ChildProgram.h"
#include "TreeMaker.h"
#include "search/cFindFile.h"

namespace {

// Logs every event with its texts, every yield, and how many tests of Cancel
// came before each; acts at chosen points the way a window could. With
// numbers, the handler takes the walk's number events and makes the texts
// itself, and the filter takes what the workers decided.
class LoggingHandler : public cFindFile::Events, public cFindFile::EntryEvents {
public:
    explicit LoggingHandler(int threads, bool numbers = false)
        : finder(numbers ? std::make_unique<cFindFile>(static_cast<cFindFile::EntryEvents &>(*this))
                         : std::make_unique<cFindFile>(static_cast<cFindFile::Events &>(*this)))
    {
        finder->setReadThreads(threads);
        finder->setYield([this] {
            ++m_yields;
            log(QStringLiteral("Y"));
            if (cancelAtYield == m_yields)
                finder->setCancel(true);
            if (changeTextAtYield == m_yields)
                filter = std::make_unique<ResultFilter>(criteria, QStringLiteral("other"));
            if (onYield)
                onYield();
        });
        finder->setMessageBox([this](const QString &text, const QString &) { log(QStringLiteral("M ") + text); });
    }

    void SearchPath(QString &Path, QString &isArchive) override
    {
        // Logged before the redirect, so the log holds the path the walk asked about. Path is a
        // reference, and assigning to it sends the walk elsewhere.
        log(QStringLiteral("P %1 %2").arg(Path, isArchive));
        if (isArchive.isEmpty() && Path == redirectFrom)
            Path = redirectTo;
    }

    void Find(QString &strFileName, QString &strDirName, QString &lngFileSize, QString &strFTCreate,
              QString &strFTUpdate, QString &strFTAccess, qint32 &lngFileAttr, QString &inArchive) override
    {
        const bool listed = filter && filter->passes(strFileName, strDirName, lngFileSize, strFTCreate, strFTUpdate,
                                                     strFTAccess, lngFileAttr);
        logFind({strFileName, strDirName, lngFileSize, strFTCreate, strFTUpdate, strFTAccess,
                 QString::number(lngFileAttr, 16), inArchive},
                listed, strDirName + strFileName);
    }

    void SearchPath(const cFindFile::SearchedPath &path) override
    {
        QString text = path.folder->shownPath();
        if (!path.rawFileName.isEmpty())
            text += platform::shownFileName(path.rawFileName);
        log(QStringLiteral("P %1 %2").arg(text, path.extension ? *path.extension : QString()));
    }

    void Find(const FoundEntry &entry) override
    {
        const bool listed = filter && filter->passes(entry);
        const QString name = FoundEntryTexts::shownName(entry);
        const QString folder = entry.folder->shownPath();
        logFind({name, folder, FoundEntryTexts::sizeText(entry), FoundEntryTexts::dateText(entry, entry.created),
                 FoundEntryTexts::dateText(entry, entry.written), FoundEntryTexts::dateText(entry, entry.accessed),
                 QString::number(entry.attributes, 16), entry.inArchive() ? *entry.archiveKind : QString()},
                listed, folder + name);
    }

    void search(const QString &root, bool sub, qint32 kinds, const QString &text = {}, bool filtered = false)
    {
        if (!text.isEmpty() || filtered) {
            filter = std::make_unique<ResultFilter>(criteria, text);
            finder->setContentTest(criteria, text);
        }
        finder->setCancel(false);
        finder->setPath(root);
        finder->Search(0, sub, kinds);
        log(QStringLiteral("end"));
    }

    std::unique_ptr<cFindFile> finder;
    SearchCriteria criteria;
    std::unique_ptr<ResultFilter> filter;
    QStringList events;
    QStringList reported;
    int cancelAtYield = -1;
    int cancelAtFind = -1;
    int changeTextAtYield = -1;
    QString redirectFrom;
    QString redirectTo;
    std::function<void()> onYield;

private:
    void log(const QString &line) { events.append(QString::number(finder->CancelTests()) + u' ' + line); }
    void logFind(QStringList fields, bool listed, const QString &path)
    {
        ++m_finds;
        fields.prepend(QStringLiteral("F"));
        fields.append(listed ? QStringLiteral("+") : QStringLiteral("-"));
        log(fields.join(u'\t'));
        if (cancelAtFind == m_finds)
            finder->setCancel(true);
        reported.append(path);
    }

    int m_yields = 0;
    int m_finds = 0;
};

// A random tree of folders, files (some holding the needle), links, FIFOs,
// names that are not UTF-8, archive names and, unless running as root (who
// reads everything), an unreadable folder.
class RandomTree {
public:
    // The same seed builds the same tree for the same user. The root has to end in a slash,
    // because paths are made by joining strings.
    RandomTree(const QByteArray &root, quint32 seed) : m_random(seed), m_root(root)
    {
        testsupport::makeRawFolder(root);
        fill(root, 0);
    }

    // The folders that were filled, each with a trailing slash and the root at index 0. The
    // folders made unreadable are not among them.
    QList<QByteArray> folders;

private:
    void fill(const QByteArray &folder, int depth)
    {
        folders.append(folder);
        // The upper bound is exclusive, so a folder gets 0 to 8 entries.
        const int count = m_random.bounded(0, 9);
        for (int i = 0; i < count; ++i) {
            const QByteArray name = nameFor(i);
            const QByteArray path = folder + name;
            // Down to depth 3 the draw is 0 to 8, where 6, 7 and 8 lead to folders. At depth 4 it
            // is 0 to 5, which makes no folders and so ends the recursion.
            switch (m_random.bounded(0, depth < 4 ? 9 : 6)) {
            case 0: testsupport::writeRawFile(path, "a needle inside"); break;
            case 1: testsupport::makeFifo(path); break;
            // Below the root the link leads to the parent folder, a cycle for a walk that follows
            // links. In the root itself it dangles, since .. would lead out of the tree.
            case 2: (void)::symlink(depth > 0 ? ".." : "/nonexistent", path.constData()); break;
            case 3: testsupport::writeRawFile(path + ".zip", "not really a zip"); break;
            case 4: testsupport::writeRawFile(path, QByteArray(m_random.bounded(0, 3000), 'x')); break;
            case 5: testsupport::writeRawFile(path, "\x82\xa0 needle"); break;
            case 6:
                // The file has to be written before the mode is taken away. For root, or if the
                // folder cannot be made, control falls through to the ordinary folder.
                if (::geteuid() != 0 && testsupport::makeRawFolder(path)) {
                    testsupport::writeRawFile(path + "/hidden-from-us", "needle");
                    ::chmod(path.constData(), 0);
                    break;
                }
                [[fallthrough]];
            default:
                if (testsupport::makeRawFolder(path))
                    fill(path + '/', depth + 1);
            }
        }
    }

    QByteArray nameFor(int i)
    {
        static const QByteArray stems[] = {"a", "Folder", "\x83\x65\x83\x58\x83\x67", "sp ace", ".dot", "\xff\xfe",
                                           "nl\nname", "\xe6\x97\xa5\xe6\x9c\xac"};
        // The entry's number at the end keeps names within a folder distinct even when the same
        // stem is drawn twice.
        return stems[m_random.bounded(0, int(std::size(stems)))] + QByteArray::number(i);
    }

    QRandomGenerator m_random;
    QByteArray m_root;
};

// Gives every folder back its modes so that the tree can be removed; each
// folder is changed before it is read.
void restoreModes(const QByteArray &root)
{
    auto restore = [](const char *path, const struct stat *info, int kind, FTW *) {
        // The mask keeps the permission bits and drops the file type; a folder of mode 0 becomes
        // 0700. FTW_DNR stands for a folder that could not be read.
        if (kind == FTW_D || kind == FTW_DNR)
            ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
        // Anything but 0 would end nftw at once.
        return 0;
    };
    ::nftw(root.constData(), restore, 16, FTW_PHYS);
}

class ReadAheadWalkTest : public ::testing::Test {
protected:
    // Runs before m_dir is destroyed, so the folders have their modes back by the time the tree is
    // removed.
    void TearDown() override { restoreModes(m_dir.raw()); }
    // A folder below m_dir, so that a test can remove and rebuild the tree without touching m_dir
    // itself.
    QByteArray rawRoot() const { return m_dir.raw() + "/T/"; }
    QString root() const { return QString::fromUtf8(rawRoot()); }

    testsupport::RawTempDir m_dir;
};

TEST_F(ReadAheadWalkTest, SameLogAsTheWalkOnOneThread)
{
    QRandomGenerator random(12);
    for (quint32 seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        restoreModes(m_dir.raw());
        testsupport::removeRawTree(rawRoot());
        RandomTree tree(rawRoot(), seed);
        const qint32 kinds = seed % 3 == 0 ? ArchiveKind::Plain | ArchiveKind::Zip : ArchiveKind::Plain;
        const int cancelAtYield = seed % 4 == 1 ? random.bounded(1, 40) : -1;
        const int cancelAtFind = seed % 4 == 2 ? random.bounded(1, 40) : -1;
        const int changeTextAtYield = seed % 5 == 0 ? random.bounded(1, 30) : -1;
        const QString redirectFrom = seed % 2 == 0 && tree.folders.size() > 2
            ? QString::fromUtf8(tree.folders[random.bounded(1, int(tree.folders.size()))])
            : QString();
        // Never to a folder above: that would walk it again without end.
        QString redirectTo = QString::fromUtf8(tree.folders[random.bounded(0, int(tree.folders.size()))]);
        if (redirectFrom.startsWith(redirectTo))
            redirectTo = redirectFrom + QStringLiteral("missing/");
        // A first walk reads every folder and file once, so that their access
        // times hold still for the walks compared.
        LoggingHandler(1).search(root(), true, kinds, QStringLiteral("needle"));
        // The text events, with a handler that may point the walk elsewhere,
        // and the number events, with the workers' decisions.
        for (const bool numbers : {false, true}) {
            SCOPED_TRACE(numbers ? "number events" : "text events");
            QStringList logs[2];
            for (int threads : {1, 4}) {
                LoggingHandler walk(threads, numbers);
                // Criteria the workers judge ahead: a name pattern, a size.
                if (seed % 3 == 1)
                    walk.criteria.NamePattern = QStringLiteral("*[0-4]");
                if (seed % 5 == 2) {
                    walk.criteria.SizeMode = SizeCondition::AtLeast;
                    walk.criteria.SizeMin = 20;
                }
                walk.cancelAtYield = cancelAtYield;
                walk.cancelAtFind = cancelAtFind;
                walk.changeTextAtYield = changeTextAtYield;
                walk.redirectFrom = redirectFrom;
                walk.redirectTo = redirectTo;
                walk.search(root(), seed % 7 != 0, kinds, seed % 2 ? QStringLiteral("needle") : QString(), true);
                logs[threads == 1 ? 0 : 1] = walk.events;
            }
            for (qsizetype i = 0; i < std::max(logs[0].size(), logs[1].size()); ++i)
                ASSERT_EQ(logs[1].value(i).toStdString(), logs[0].value(i).toStdString()) << "line " << i;
            EXPECT_GT(logs[0].size(), 1);
        }
    }
}

// A folder of more entries than one worker describes alone, with big and
// small files holding the needle: the same log whether it is split or not,
// and wherever the walk is stopped.
TEST_F(ReadAheadWalkTest, LargeFolderSplitAcrossWorkersKeepsItsOrder)
{
    ASSERT_TRUE(testsupport::makeRawFolder(rawRoot()));
    for (int i = 0; i < 1800; ++i) {
        const QByteArray name = rawRoot() + "e" + QByteArray::number(i);
        if (i % 9 == 0)
            ASSERT_TRUE(testsupport::makeRawFolder(name));
        else if (i % 97 == 0)
            ASSERT_TRUE(testsupport::writeRawFile(name, QByteArray(300 * 1024, 'x') + "needle"));
        else
            ASSERT_TRUE(testsupport::writeRawFile(name, i % 3 ? "hay" : "a needle"));
    }
    LoggingHandler(1).search(root(), true, ArchiveKind::Plain, QStringLiteral("needle"));
    struct Case { const char *what; int cancelAtYield; int cancelAtFind; };
    const Case cases[] = {{"whole", -1, -1}, {"stopped reading", 1200, -1}, {"stopped reporting", -1, 900}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList logs[2];
        for (int threads : {1, 4}) {
            LoggingHandler walk(threads, true);
            walk.criteria.NamePattern = QStringLiteral("e*");
            walk.cancelAtYield = c.cancelAtYield;
            walk.cancelAtFind = c.cancelAtFind;
            walk.search(root(), true, ArchiveKind::Plain, QStringLiteral("needle"));
            logs[threads == 1 ? 0 : 1] = walk.events;
        }
        ASSERT_EQ(logs[1].size(), logs[0].size());
        for (qsizetype i = 0; i < logs[0].size(); ++i)
            ASSERT_EQ(logs[1][i].toStdString(), logs[0][i].toStdString()) << "line " << i;
        // Stopped while the folder is read, it reports nothing.
        EXPECT_EQ(logs[0].filter(QStringLiteral("\t+")).isEmpty(), c.cancelAtYield > 0);
    }
}

// Folders made and removed while the walk goes: whatever each walk sees, it
// reports no entry twice and ends.
TEST_F(ReadAheadWalkTest, TreeChangedUnderTheWalk)
{
    for (quint32 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        restoreModes(m_dir.raw());
        testsupport::removeRawTree(rawRoot());
        RandomTree tree(rawRoot(), seed * 31);
        LoggingHandler walk(4);
        QRandomGenerator random(seed);
        int made = 0;
        walk.onYield = [&] {
            // Index 0 is included, so the root itself can vanish during the walk. The list is not
            // updated, so a folder may be drawn again after it is gone, and the results of making
            // and removing are ignored.
            const QByteArray &folder = tree.folders[random.bounded(0, int(tree.folders.size()))];
            if (random.bounded(0, 2) == 0)
                testsupport::makeRawFolder(folder + "new" + QByteArray::number(made++));
            else
                testsupport::removeRawTree(folder);
        };
        walk.search(root(), true, ArchiveKind::Plain, QStringLiteral("needle"));
        EXPECT_EQ(QSet<QString>(walk.reported.begin(), walk.reported.end()).size(), walk.reported.size());
    }
}

// Makes a chain of count nested folders below root with mkdirat, since its
// paths pass PATH_MAX; the last one holds a file with the given content.
void makeChain(const QByteArray &root, int count, const QByteArray &name, const QByteArray &content)
{
    // Works from the descriptor of the folder made last, so no call is given the whole path and at
    // most two folder descriptors are open at a time.
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        // The next folder is opened relative to the current one, so the current descriptor can be
        // closed only afterwards.
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    // fd now stands for the deepest folder, so the chain holds this one file.
    const int file = ::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(file, content.constData(), size_t(content.size())), content.size());
    ::close(file);
    ::close(fd);
}

struct FindRun {
    int code = -1;
    QString out;
};

FindRun runFind(const QStringList &arguments)
{
    const testsupport::Finished run =
        testsupport::runToEnd({QStringLiteral(VEMO_FIND_PATH), testsupport::encodedArguments(arguments)}, 60000);
    return {run.exitCode, QString::fromUtf8(run.output)};
}

// Deeper than recursion allows and than the open-file limit: walked to its end.
TEST_F(ReadAheadWalkTest, ChainOfTwentyThousandFolders)
{
    testsupport::makeRawFolder(rawRoot());
    makeChain(rawRoot(), 20000, "d", "x");
    const FindRun run = runFind({QStringLiteral("--count"), QStringLiteral("-r"), QStringLiteral("*"), root()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("20001\n"));
    testsupport::removeTreeOfAnyDepth(root());
}

// The contained text of a file whose path passes 4096 bytes.
TEST_F(ReadAheadWalkTest, ContainedTextPastPathMax)
{
    testsupport::makeRawFolder(rawRoot());
    makeChain(rawRoot(), 100, QByteArray(60, 'n'), "the needle is here");
    for (const char *threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const FindRun run = runFind({QStringLiteral("--count"), QStringLiteral("--threads"), threads,
                                     QStringLiteral("-r"), QStringLiteral("-c"), QStringLiteral("needle"),
                                     QStringLiteral("*"), root()});
        EXPECT_EQ(run.out, QStringLiteral("1\n"));
    }
    testsupport::removeTreeOfAnyDepth(root());
}

// A handler that only counts asks for no sizes or times, unless the
// criteria test them; either way both walks report the same.
TEST_F(ReadAheadWalkTest, KindsOnlyWalkReadsSizesAndTimesOnlyForTheCriteria)
{
    ASSERT_TRUE(testsupport::makeRawFolder(rawRoot()));
    ASSERT_TRUE(testsupport::makeRawFolder(rawRoot() + "sub"));
    ASSERT_TRUE(testsupport::writeRawFile(rawRoot() + "sub/a.txt", "12345"));
    struct Case { const char *label; QString pattern; SizeCondition size; bool texts; };
    const Case cases[] = {
        {"every name", QStringLiteral("*"), SizeCondition::None, false},
        {"some names", QStringLiteral("*.txt"), SizeCondition::None, false},
        {"a size condition", QStringLiteral("*"), SizeCondition::AtLeast, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QStringList logs[2];
        for (int threads : {1, 4}) {
            LoggingHandler walk(threads);
            walk.criteria.NamePattern = c.pattern;
            walk.criteria.SizeMode = c.size;
            walk.finder->setContentTest(walk.criteria, QString());
            walk.finder->setKindsOnly(true);
            walk.search(root(), true, ArchiveKind::Plain);
            logs[threads == 1 ? 0 : 1] = walk.events;
        }
        EXPECT_EQ(logs[1], logs[0]);
        const QString fileLine = logs[0].filter(QStringLiteral("\ta.txt\t")).value(0);
        const QStringList fields = fileLine.split(u'\t');
        ASSERT_GE(fields.size(), 7) << fileLine.toStdString();
        EXPECT_EQ(fields[3], c.texts ? QStringLiteral("5") : QString());
        EXPECT_EQ(fields[5].isEmpty(), !c.texts);
        const QString folderLine = logs[0].filter(QStringLiteral("\tsub\t")).value(0);
        EXPECT_EQ(folderLine.split(u'\t').value(3), QStringLiteral("<Dir>"));
    }
}

TEST(CreationFileTime, BirthTimeOfZeroCountsAsNone)
{
    struct statx info = {};
    info.stx_ctime.tv_sec = 1'600'000'000;
    // The expected result whenever there is no usable birth time: the change time, converted to
    // file time.
    const qint64 changeTime = (1'600'000'000 + platform::fileTimeSecondsBefore1970) * platform::fileTimeTicksPerSecond;
    struct Case { unsigned mask; long long birth; qint64 expected; const char *what; };
    const Case cases[] = {
        {STATX_BASIC_STATS, 0, changeTime, "no birth time reported"},
        {STATX_BASIC_STATS | STATX_BTIME, 0, changeTime, "a birth time of 0"},
        {STATX_BASIC_STATS | STATX_BTIME, 1'500'000'000,
         (1'500'000'000 + platform::fileTimeSecondsBefore1970) * platform::fileTimeTicksPerSecond, "a birth time"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mask says which fields are filled in. In the second case it claims a birth time, yet
        // the value of 0 still has to lead to the change time; in the third the birth time is
        // earlier than the change time, so the two cannot be confused.
        info.stx_mask = c.mask;
        info.stx_btime.tv_sec = c.birth;
        EXPECT_EQ(platform::creationFileTime(info), c.expected);
    }
}

} // namespace
