// Listing real archives, made by real tools, through the built plugins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <thread>

#include <QDir>
#include <QTemporaryDir>

#include "ArchiveFixtures.h"
#include "HeldCall.h"
#include "ArchiveTestSupport.h"
#include "archive/Archiver.h"
#include "archive/ArchiveKinds.h"
#include "archive/ArchiverApi.h"
#include "platform/DynamicLibrary.h"
#include "util/FileOperation.h"

using namespace testsupport;

namespace {

std::string folderOf(const QTemporaryDir &dir)
{
    return dir.path().toStdString();
}

// The order of the listing is kept, so tests can compare order and content in one step.
QStringList namesOf(const std::vector<ListedEntry> &found)
{
    QStringList names;
    for (const ListedEntry &entry : found)
        names.append(entry.name);
    return names;
}

// The wall-clock text the plugins give for a UTC instant.
QString localText(qint64 utcSeconds)
{
    // localtime_r supplies the zone offset in force at that instant, daylight saving included, and
    // adding it makes the formatted text read as local time. With an offset of 32400 seconds,
    // instant 0 becomes 1970/01/01 09:00:00.
    const time_t t = time_t(utcSeconds);
    struct tm local;
    localtime_r(&t, &local);
    return FileOperation::FormatDateText(utcSeconds + local.tm_gmtoff);
}

} // namespace

TEST(RealListing, PluginBusyWithAnotherCallerGivesTheBusyMessage)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    // Opening the same file again gives the instance the program uses, so a hook set through this
    // handle also affects the program's own calls.
    const auto plugin = platform::DynamicLibrary::open(builtPlugin(QStringLiteral("unzip32.so")));
    ASSERT_TRUE(plugin);
    using SetHook = void (*)(void (*)(void *), void *);
    const auto setHook = reinterpret_cast<SetHook>(plugin->symbol("UnZipSetCallHook"));
    const auto openArchive = reinterpret_cast<ArcOpenArchiveFn>(plugin->symbol("UnZipOpenArchive"));
    const auto closeArchive = reinterpret_cast<ArcCloseArchiveFn>(plugin->symbol("UnZipCloseArchive"));
    // The hook is an extra export. Without it the test cannot hold a call open inside the plugin,
    // so it skips before starting the thread.
    if (!setHook)
        GTEST_SKIP() << "unzip32.so has no call hook";
    QTemporaryDir dir;
    const std::string archive = makeZip(folderOf(dir), "a.zip", sampleMembers());

    // The hook gets a pointer to this object, which therefore has to outlive the held call; the
    // join below makes sure of that.
    testsupport::HeldCall call;
    setHook(&testsupport::HeldCall::hold, &call);
    HARC opened = 0;
    // The thread stays inside UnZipOpenArchive until it is released. It writes opened by
    // reference, so that variable may not be read before the join. No ASSERT may stand between
    // here and the join: returning early would destroy a joinable thread and end the process.
    std::thread other([&] { opened = openArchive(0, archive.c_str(), 0); });
    call.waitUntilEntered();
    // The hook comes off as soon as the other thread is inside. Left in place, it would also catch
    // the calls this thread makes next, and nobody would be left to release them.
    setHook(nullptr, nullptr);

    const ListingRecorder events = searchFolder(dir.path(), ArchiveKind::Zip);
    ExtractionMessages messages;
    std::vector<ShownMessage> &shown = messages.shown;
    const bool extracted = Archiver::ExtractEntries(testWindowHandle, fromStd(archive), QStringLiteral("a.txt"),
                                                    dir.filePath(QStringLiteral("work")), messages.box());
    // The release has to come before the join, which would otherwise wait for a thread that is
    // still being held.
    call.release();
    other.join();
    // The other thread only opened the archive. Its handle is closed here, so nothing is left open
    // when the archive is listed again below.
    closeArchive(opened);

    const ShownMessage busy{QStringLiteral("UNZIP32.DLLは他の作業を実行中です。\r\nしばらくたってからやり直してみてください。"),
                            QStringLiteral("エラー")};
    // Comparing whole lists proves that the busy message was shown exactly once for the search,
    // and below once for the extraction.
    EXPECT_EQ(events.messages, std::vector<ShownMessage>{busy});
    EXPECT_TRUE(events.found.empty());
    EXPECT_FALSE(extracted);
    EXPECT_EQ(shown, std::vector<ShownMessage>{busy});
    // Once the other caller is done the archive lists again.
    EXPECT_EQ(listArchive(fromStd(archive), ArchiveKind::Zip).size(), 3u);
}

TEST(RealListing, WalkListsTheArchiveInPlace)
{
    REQUIRE_BUILT_PLUGIN("unlha32.so");
    QTemporaryDir top;
    const QString T = top.path() + u'/';
    ASSERT_TRUE(writeText(T + QStringLiteral("A/a.txt"), "a"));
    ASSERT_FALSE(makeLzh(folderOf(top), "x.lzh", 5, 2).empty());
    ASSERT_TRUE(writeText(T + QStringLiteral("y.txt"), "y"));

    ListingRecorder events;
    cFindFile finder(events);
    finder.setPath(T);
    // Plain makes the walk report the files and folders on disk as well. Together with Lzh, the
    // log then shows where the archive's entries fall among them.
    finder.Search(testWindowHandle, true, ArchiveKind::Plain | ArchiveKind::Lzh);

    // Disk entries come in the platform's listing order, the folder first.
    ASSERT_GE(events.log.size(), 4);
    ASSERT_EQ(events.log[0], QStringLiteral("P %1 ").arg(T));
    ASSERT_EQ(events.log[1], QStringLiteral("F A %1 <Dir> ").arg(T));
    QStringList files;
    // Entries 2 and 3 are the two files at the top, in whatever order the platform gave them.
    // Field 1 of "F name folder size" is the name, and the expected log is built in that same
    // order.
    for (int i = 2; i <= 3; ++i)
        files.append(events.log[i].section(u' ', 1, 1));
    QStringList expected{QStringLiteral("P %1 ").arg(T), QStringLiteral("F A %1 <Dir> ").arg(T)};
    // The size is copied from the log because the packed size of x.lzh is not fixed here. expected
    // already holds two lines, so its length points at entry 2 and then at entry 3. Splitting at
    // spaces works as long as the temporary path has none.
    for (const QString &file : files)
        expected.append(QStringLiteral("F %1 %2 %3 ").arg(file, T, events.log[expected.size()].section(u' ', 3, 3)));
    // The subfolder is walked completely before the files beside it are handed on, so its lines
    // come first.
    expected.append(QStringLiteral("P %1A/ ").arg(T));
    expected.append(QStringLiteral("F a.txt %1A/ 1 ").arg(T));
    expected.append(QStringLiteral("P %1A/a.txt TXT").arg(T));
    for (const QString &file : files) {
        if (file == u"x.lzh") {
            // The entries must follow their archive's own line at once, before the next file on
            // disk. Their folder column is the archive's path, and the last column is its
            // extension in capitals.
            expected.append(QStringLiteral("P %1x.lzh LZH").arg(T));
            for (const char *entry : {"a.txt 6", "doc/readme.txt 8"})
                expected.append(QStringLiteral("F %1 %2x.lzh %3 LZH")
                                    .arg(QString::fromLatin1(entry).section(u' ', 0, 0), T,
                                         QString::fromLatin1(entry).section(u' ', 1, 1)));
        } else {
            expected.append(QStringLiteral("P %1y.txt TXT").arg(T));
        }
    }
    EXPECT_EQ(events.log, expected);
}

TEST(RealListing, ExtensionTagsAndInnerPaths)
{
    REQUIRE_BUILT_PLUGIN("unlha32.so");
    REQUIRE_BUILT_PLUGIN("tar32.so");
    QTemporaryDir dir;
    const QString lha = fromStd(makeLzh(folderOf(dir), "DATA.LHA", 6, 1));
    const QString tgz = fromStd(makeTarWithTool(folderOf(dir), "a.tar.gz", sampleMembers(), "gzip"));
    ASSERT_FALSE(lha.isEmpty() || tgz.isEmpty());

    // The tag comes from the last extension in the file name, not from the kind: DATA.LHA is
    // listed as LZH but tagged LHA, and a.tar.gz is listed as tar but tagged GZ.
    for (const auto &[archive, kinds, tag] :
         {std::tuple{lha, ArchiveKind::Lzh, "LHA"}, std::tuple{tgz, ArchiveKind::Tar, "GZ"}}) {
        SCOPED_TRACE(tag);
        const std::vector<ListedEntry> found = listArchive(archive, kinds);
        ASSERT_TRUE(namesOf(found).contains(QStringLiteral("doc/readme.txt"))) << namesOf(found).join(u' ').toStdString();
        for (const ListedEntry &entry : found) {
            EXPECT_EQ(entry.inArchive, QString::fromLatin1(tag));
            // dir is the path of the archive file itself, with no slash after it.
            EXPECT_TRUE(entry.dir.endsWith(QFileInfo(archive).fileName()));
            EXPECT_FALSE(QFile::exists(entry.dir + entry.name));
        }
    }
}

TEST(RealListing, UnreadableAndEmptyArchivesAreSilent)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    REQUIRE_BUILT_PLUGIN("tar32.so");
    QTemporaryDir dir;
    ASSERT_TRUE(writeText(dir.filePath(QStringLiteral("text.zip")), "just some text, no archive\n"));
    ASSERT_FALSE(makeEmpty(folderOf(dir), "zip").empty());
    ASSERT_FALSE(makeEmpty(folderOf(dir), "tar").empty());
    const ListingRecorder events = searchFolder(dir.path(), 4 | 32);
    EXPECT_TRUE(events.found.empty()) << events.log.join(u'\n').toStdString();
    EXPECT_TRUE(events.messages.empty());
    // Four lines are the folder and the three archives being handed on. The Plain bit is not set,
    // so files on disk add no lines of their own, and a fifth line would mean an entry had been
    // reported.
    EXPECT_EQ(events.log.size(), 4);
}

TEST(RealListing, LargeSizesAndTimesBeyond2038)
{
    REQUIRE_BUILT_PLUGIN("tar32.so");
    QTemporaryDir dir;
    // 3 GiB no longer fits a signed 32-bit number and 5 GiB no longer fits an unsigned one. Cut to
    // 32 bits, 5368709120 would show as 1073741824.
    const QString threeGiB = fromStd(makeSparseTar(folderOf(dir), "three.tar", 3221225472ull));
    const QString fiveGiB = fromStd(makeSparseTar(folderOf(dir), "five.tar", 5368709120ull));
    ASSERT_FALSE(threeGiB.isEmpty() || fiveGiB.isEmpty());
    for (const auto &[archive, size] : {std::pair{threeGiB, "3221225472"}, std::pair{fiveGiB, "5368709120"}}) {
        const std::vector<ListedEntry> found = listArchive(archive, ArchiveKind::Tar);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].size, QString::fromLatin1(size));
    }

    // The instants are the epoch, one second before it, the last second a signed 32-bit time can
    // hold, and the start of 2100.
    const qint64 times[] = {0, -1, 2147483647, 4102444800};
    std::vector<ArchiveMember> members;
    // Each member is named after its time, as in "t-1" or "t2147483647", so the names are
    // distinct.
    for (qint64 t : times)
        members.push_back({std::to_string(t).insert(0, 1, 't'), "x", t});
    const std::vector<ListedEntry> found = listArchive(fromStd(makeTar(folderOf(dir), "times.tar", members)), 32);
    // The loop uses one index for both lists, so the counts must agree first. It also relies on
    // the listing keeping the order of the archive.
    ASSERT_EQ(found.size(), std::size(times));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(times[i]);
        EXPECT_EQ(found[i].written, localText(times[i]));
    }
}

TEST(RealListing, ShiftJisNamesComeOutRight)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    REQUIRE_BUILT_PLUGIN("unlha32.so");
    REQUIRE_BUILT_PLUGIN("unrar32.so");
    QTemporaryDir dir;
    // The second name holds half-width katakana and a circled digit, characters that code page 932
    // has but plain ASCII handling would spoil.
    const std::vector<ArchiveMember> members{{"日本語/名前.txt", "中身\n"}, {"ﾊﾝｶｸ①.txt", "x"}};
    // Both ZIPs hold the same names, once stored in code page 932 and once as flagged UTF-8, and
    // all four archives must give the same two strings.
    const struct {
        QString archive;
        qint32 kinds;
    } cases[] = {
        {fromStd(makeZip(folderOf(dir), "sjis.zip", members, ZipNames::Cp932)), ArchiveKind::Zip},
        {fromStd(makeZip(folderOf(dir), "utf8.zip", members, ZipNames::Utf8Flagged)), ArchiveKind::Zip},
        {fromStd(makeLzhShiftJis(folderOf(dir), "sjis.lzh", members)), ArchiveKind::Lzh},
        {fromStd(makeRar4Store(folderOf(dir), "sjis.rar", members)), ArchiveKind::Rar},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        ASSERT_FALSE(c.archive.isEmpty());
        QStringList names = namesOf(listArchive(c.archive, c.kinds));
        // Archives made on Windows may separate folders with "\".
        names.replaceInStrings(QStringLiteral("\\"), QStringLiteral("/"));
        EXPECT_EQ(names, (QStringList{QStringLiteral("日本語/名前.txt"), QStringLiteral("ﾊﾝｶｸ①.txt")}));
    }
}

// Damaged archives end their listing quietly; the search goes on past them.
TEST(RealListing, DamagedArchivesEndTheirListingQuietly)
{
    for (const char *plugin : {"unlha32.so", "unzip32.so", "cab32.so", "unarj32.so", "tar32.so", "unrar32.so"})
        if (!QFile::exists(builtPlugin(QString::fromLatin1(plugin))))
            GTEST_SKIP() << plugin << " is not built";
    QTemporaryDir dir;
    const std::string f = folderOf(dir);
    std::vector<ArchiveMember> members = sampleMembers();
    // The 40 extra members give the archives some length, so that a cut at half or nine tenths
    // falls among the entries and not just at the very end.
    for (int i = 0; i < 40; ++i)
        members.push_back({"more/" + std::to_string(i) + ".txt", std::string(300, char('a' + i % 26))});
    const std::string sources[] = {
        makeLzh(f, "s.lzh", 5, 2, members), makeZipWithTool(f, "s.zip", members), makeCab(f, "s.cab", members),
        makeArj(f, "s.arj", members),       makeTarWithTool(f, "s.tgz", members, "gzip"),
        makeRar4Store(f, "s.rar", members)};
    // The damaged copies get a folder of their own, so the intact sources are not part of the
    // search.
    QTemporaryDir damaged;
    int made = 0;
    for (const std::string &source : sources) {
        ASSERT_FALSE(source.empty());
        const std::string name = source.substr(source.rfind('/') + 1);
        // Keeping 0.0 of the source gives an empty file. The name is built from the share and the
        // source, as in "cut5s.lzh" for half of s.lzh, so copies do not overwrite each other and
        // keep the extension that picks the plugin.
        for (double keep : {0.0, 0.1, 0.5, 0.9})
            made += !truncatedCopy(source, folderOf(damaged) + "/cut" + std::to_string(int(keep * 10)) + name, keep).empty();
        made += !corruptedCopy(source, folderOf(damaged) + "/bad" + name).empty();
    }
    // Six sources with four cuts and one corrupted copy each make 30. A copy that could not be
    // made would otherwise weaken the test unnoticed.
    ASSERT_EQ(made, 30);
    ASSERT_TRUE(writeText(damaged.filePath(QStringLiteral("zz-last.txt")), "after"));

    // The log should hold 32 lines starting with P: the folder, the 30 damaged archives and the
    // text file. One plugin giving up for good would shorten that count.
    const ListingRecorder events = searchFolder(damaged.path(), ArchiveKind::AllArchives);
    EXPECT_TRUE(events.messages.empty());
    // Every file was handed on, the text file included.
    EXPECT_EQ(events.log.filter(QStringLiteral("P ")).size(), 1 + made + 1);
    // How many entries survive the damage is left open; those that are reported must at least have
    // a name.
    for (const ListedEntry &entry : events.found)
        EXPECT_FALSE(entry.name.isEmpty());
}

TEST(RealListing, TenThousandEntriesAllReported)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    QTemporaryDir dir;
    const QString archive = fromStd(makeManyEntriesZip(folderOf(dir), "many.zip", 10000));
    ASSERT_FALSE(archive.isEmpty());
    // The whole listing is collected before it is counted, so an entry lost or reported twice
    // shows in the total.
    const std::vector<ListedEntry> found = listArchive(archive, ArchiveKind::Zip);
    EXPECT_EQ(found.size(), 10000u);
}

// The walk opens folders through their parent's descriptor at any depth; the
// archive listing once reopened the archive by its full path and, past 4096
// bytes of it, silently found nothing.
TEST(RealListing, ArchiveDeeperThanPathMaxIsListed)
{
    REQUIRE_BUILT_PLUGIN("unzip32.so");
    QTemporaryDir top;
    const std::string made = makeZip(folderOf(top), "deep.zip", sampleMembers());
    ASSERT_FALSE(made.empty());
    // Each level adds 201 bytes with its slash, so 25 levels make 5025 bytes, well past the limit
    // of 4096.
    const QByteArray level(200, 'd');
    constexpr int depth = 25;
    int fd = ::open(QFile::encodeName(top.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Every folder is made and opened relative to its parent's descriptor, because the system
    // refuses a single path of the final length. The parent is closed once the child is open. If
    // an open fails, fd turns negative, the loop ends and the check after it reports the failure.
    for (int i = 0; i < depth && fd >= 0; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0755), 0);
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    // The source path is absolute, so AT_FDCWD plays no part in it. The target is relative to the
    // deepest folder, which again avoids naming the long path.
    ASSERT_EQ(::renameat(AT_FDCWD, made.c_str(), fd, "deep.zip"), 0);
    ::close(fd);

    ListingRecorder events;
    cFindFile finder(events);
    finder.setPath(top.path());
    finder.Search(testWindowHandle, true, 4);

    const QString deepFolder = top.path() + u'/' + QString::fromLatin1(level + '/').repeated(depth);
    // This guards the test itself: a smaller depth or shorter names would let it pass without
    // going over the limit.
    ASSERT_GT(deepFolder.toUtf8().size(), 4096);
    QStringList names;
    for (const ListedEntry &entry : events.found) {
        // The listing must still report the complete path, even though that path is too long to be
        // opened in one step.
        EXPECT_EQ(entry.dir, deepFolder + QStringLiteral("deep.zip"));
        names.append(entry.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("doc/"), QStringLiteral("doc/readme.txt")}));
}
