// Reading entries' data through the built plugins' ReadEntries, without
// extracting them: every archive kind, the caps a caller sets, the callback's
// answers, bad input, and a window's extraction running at the same time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ArchiveFixtures.h"
#include "ArchiveTestSupport.h"
#include "OldMethodArchives.h"
#include "archive/ArchiveEntryReader.h"
#include "archive/ArchiveKinds.h"
#include "archive/Archiver.h"

using namespace testsupport;
using Answer = ArchiveEntryReader::Answer;
using End = ArchiveEntryReader::End;
using Result = ArchiveEntryReader::Result;

namespace {

std::string textOf(size_t bytes)
{
    std::string text;
    for (size_t line = 0; text.size() < bytes; ++line)
        text += "line " + std::to_string(line) + " of some text to find\n";
    text.resize(bytes);
    return text;
}

// A folder, a small file and one of several chunks.
const std::vector<ArchiveMember> kMembers = {
    {"a.txt", "alpha\n"},
    {"doc/", "", 1700000000, '5'},
    {"doc/big.txt", textOf(200000)},
};

// What one read handed, in order.
struct ReadLog {
    // One item for each call of the end callback, in call order; an entry at which the read was
    // stopped may have data but no item here.
    std::vector<std::pair<QString, End>> ends;
    // The chunks of each entry joined. An entry that handed no chunk has no key, so at() throws
    // for it.
    std::map<QString, std::string> data;
    // Gains an index when a chunk's entry differs from that of the chunk before, so an entry
    // coming back after another one would be listed twice.
    std::vector<quint64> indexes;
    // Starts as a failure, so a log returned without a read cannot pass for a good one.
    Result result = Result::BadArguments;
};

// Runs one read and logs both callbacks. The optional answer gets the entry's name and the chunk's
// number within that entry, counted from 0; without it each chunk is answered with Continue. A
// missing reader is reported with EXPECT and an early return, because gtest's ASSERT macros cannot
// be used in a function that returns a value.
ReadLog readAll(const QString &archive, const ArchiverDll &dll, const QString &pattern = {},
                const EntryReadLimits &limits = {},
                const std::function<Answer(const QString &, size_t)> &answer = {})
{
    ReadLog log;
    const auto reader = ArchiveEntryReader::find(dll);
    EXPECT_TRUE(reader.has_value());
    if (!reader)
        return log;
    std::map<QString, size_t> chunks;
    log.result = reader->read(
        archive, pattern,
        [&](const ArchiveEntryReader::Entry &entry, std::string_view data) {
            // Logged before the answer is asked for, so the chunk that draws SkipEntry or Stop
            // still counts as handed.
            log.data[entry.name].append(data);
            if (log.indexes.empty() || log.indexes.back() != entry.index)
                log.indexes.push_back(entry.index);
            return answer ? answer(entry.name, chunks[entry.name]++) : Answer::Continue;
        },
        [&](const ArchiveEntryReader::Entry &entry, End end) {
            log.ends.emplace_back(entry.name, end);
            return Answer::Continue;
        },
        limits);
    return log;
}

// The ends expected when the named entries all come complete, in the order given.
std::vector<std::pair<QString, End>> wholeEnds(const QStringList &names)
{
    std::vector<std::pair<QString, End>> ends;
    for (const QString &name : names)
        ends.emplace_back(name, End::Whole);
    return ends;
}

// Members for the archives made with old methods: no folder and a smaller big file, hence the
// separate list of names and the separate expected data.
std::vector<OldMember> oldMembers()
{
    return {{"a.txt", "alpha\n"}, {"big.txt", textOf(20000)}};
}

struct Kind {
    const char *label;
    ArchiverDll dll;
    // Creates the archive in the folder and returns its path; the tests stop on an empty one.
    std::function<std::string(const std::string &folder)> make;
    QStringList names; // the regular files, in archive order
};

// The folder "doc/" of kMembers is left out, since a read hands over regular files only.
const QStringList kNames{QStringLiteral("a.txt"), QStringLiteral("doc/big.txt")};
const QStringList kOldNames{QStringLiteral("a.txt"), QStringLiteral("big.txt")};

// The plugin named in a row has to read that row's format. The Tar plugin also takes the
// compressed tars and a lone gzip file, whose single entry is named after the file without its
// suffix: "big.txt.gz" holds "big.txt".
const Kind kKinds[] = {
    {"lzh -lh5- level 2", ArchiverDlls::Unlha, [](const std::string &d) { return makeLzh(d, "a.lzh", 5, 2, kMembers); }, kNames},
    {"lzh -lh7- level 0", ArchiverDlls::Unlha, [](const std::string &d) { return makeLzh(d, "a.lzh", 7, 0, kMembers); }, kNames},
    {"zip deflate", ArchiverDlls::UnZip, [](const std::string &d) { return makeZipWithTool(d, "a.zip", kMembers); }, kNames},
    {"zip implode (7z)", ArchiverDlls::UnZip,
     [](const std::string &d) { return makeOldMethodZip(d, "i.zip", OldZipMethod::Implode, oldMembers()); }, kOldNames},
    {"cab mszip", ArchiverDlls::Cab, [](const std::string &d) { return makeCab(d, "a.cab", kMembers); }, kNames},
    {"arj (arj)", ArchiverDlls::Unarj, [](const std::string &d) { return makeArj(d, "a.arj", kMembers); }, kNames},
    {"tar", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tar", kMembers); }, kNames},
    {"tar.gz", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tgz", kMembers, "gzip"); }, kNames},
    {"tar.bz2", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tar.bz2", kMembers, "bzip2"); },
     kNames},
    {"tar.xz", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tar.xz", kMembers, "xz"); }, kNames},
    {"gzip alone", ArchiverDlls::Tar,
     [](const std::string &d) { return makeSingleCompressed(d, "big.txt.gz", textOf(200000), "gzip"); },
     {QStringLiteral("big.txt")}},
    {"rar 4 store", ArchiverDlls::Unrar, [](const std::string &d) { return makeRar4Store(d, "a.rar", kMembers); }, kNames},
    {"rar 5 store", ArchiverDlls::Unrar, [](const std::string &d) { return makeRar5Store(d, "a.rar", kMembers); }, kNames},
    {"rar 2.0 (unar)", ArchiverDlls::Unrar, [](const std::string &d) { return makeRar20(d, "r.rar", oldMembers()); },
     kOldNames},
};

std::string expectedData(const Kind &kind, const QString &name)
{
    // The lists are compared by content, as that is what tells the two member sets apart. The lone
    // gzip file also has a "big.txt", but its list lacks "a.txt", so it falls through to the
    // 200000 bytes it was made from.
    if (kind.names == kOldNames)
        return name == u"a.txt" ? "alpha\n" : textOf(20000);
    return name == u"a.txt" ? "alpha\n" : textOf(200000);
}

} // namespace

// Every regular entry comes whole, in archive order, under its listed name
// and index; folders come not at all.
TEST(ArchiveEntryReader, EveryKindHandsEachEntrysBytes)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        QTemporaryDir dir;
        const QString archive = fromStd(kind.make(dir.path().toStdString()));
        // Ends the whole test, not just this kind, when an archive could not be made.
        ASSERT_FALSE(archive.isEmpty());
        const ReadLog log = readAll(archive, kind.dll);
        EXPECT_EQ(log.result, Result::Ok);
        EXPECT_EQ(log.ends, wholeEnds(kind.names));
        for (const QString &name : kind.names)
            EXPECT_EQ(log.data.at(name), expectedData(kind, name)) << name.toStdString();
        // The index is the entry's place in the listing, the folder counted.
        QStringList listed;
        // Listed by a separate call, so the indexes are checked against something other than the
        // read itself. Where the listing holds a.txt, doc/ and doc/big.txt, the indexes must be 0
        // and 2.
        for (const ListedEntry &entry : listArchive(archive, ArchiveKind::AllArchives))
            listed.append(entry.name);
        // Has to hold before the loop, which uses the same position in both lists. It also fails
        // if chunks of two entries were interleaved, since each switch adds an index.
        ASSERT_EQ(log.indexes.size(), kind.names.size());
        for (size_t i = 0; i < log.indexes.size(); ++i)
            EXPECT_EQ(listed.value(int(log.indexes[i])), kind.names[int(i)]);
    }
}

// A name picks that entry alone, a wildcard the entries it matches.
TEST(ArchiveEntryReader, PatternsPickEntriesAsTheCommandDoes)
{
    QTemporaryDir dir;
    const QString archive = fromStd(makeZipWithTool(dir.path().toStdString(), "a.zip", kMembers));
    struct Case { const char *pattern; QStringList names; Result result; };
    // An empty pattern and "*.*" both take everything, and a backslash separates folders as a
    // slash does. "doc/" names an entry that exists, yet the result is NoMatch.
    const Case cases[] = {
        {"", kNames, Result::Ok},
        {"*.*", kNames, Result::Ok},
        {"doc/big.txt", {QStringLiteral("doc/big.txt")}, Result::Ok},
        {"doc\\big.txt", {QStringLiteral("doc/big.txt")}, Result::Ok},
        {"doc/*", {QStringLiteral("doc/big.txt")}, Result::Ok},
        {"doc/", {}, Result::NoMatch}, // the folder has no data
        {"none.txt", {}, Result::NoMatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const ReadLog log = readAll(archive, ArchiverDlls::UnZip, QString::fromUtf8(c.pattern));
        EXPECT_EQ(log.result, c.result);
        EXPECT_EQ(log.ends, wholeEnds(c.names));
    }
}

// The caps a caller sets and the callback's answers, on a compressed tar
// (read in process) and an implode ZIP (decoded by 7z).
TEST(ArchiveEntryReader, CapsAndAnswersEndEntriesOrTheRead)
{
    struct Case {
        const char *label;
        EntryReadLimits limits;
        std::function<Answer(const QString &, size_t)> answer;
        // Written with the tar's name for the big file; the loop below puts in the name used by
        // the archive at hand.
        std::vector<std::pair<QString, End>> ends;
        size_t bigBytes; // of doc/big.txt (or big.txt) handed
        Result result;
    };
    const QString big = QStringLiteral("doc/big.txt");
    // The caps differ in what follows. The entry cap cuts the big file at 1000 bytes and the read
    // still ends Ok. The archive cap counts across entries: "alpha\n" uses 6 of the 10006 bytes,
    // 10000 remain for the big file, and the read ends with LimitReached. Both lie below the 20000
    // bytes of the smaller big file, so one table serves both archives. After Stop the entry being
    // read gets no end at all.
    const Case cases[] = {
        {"entry cap", {.maxEntryBytes = 1000}, {}, {{"a.txt", End::Whole}, {big, End::Cut}}, 1000, Result::Ok},
        {"archive cap", {.maxArchiveBytes = 10006}, {}, {{"a.txt", End::Whole}, {big, End::ArchiveLimit}}, 10000,
         Result::LimitReached},
        {"skip after a chunk", {}, [](const QString &, size_t) { return Answer::SkipEntry; },
         {{"a.txt", End::Skipped}, {big, End::Skipped}}, 0, Result::Ok},
        {"stop in the second entry", {},
         [&](const QString &name, size_t) { return name == big ? Answer::Stop : Answer::Continue; },
         {{"a.txt", End::Whole}}, 0, Result::Stopped},
    };
    const struct {
        const char *label;
        ArchiverDll dll;
        std::function<std::string(const std::string &)> make;
        QString big;
    } archives[] = {
        {"tar.gz", ArchiverDlls::Tar, [](const std::string &d) { return makeTarWithTool(d, "a.tgz", kMembers, "gzip"); },
         big},
        {"zip implode", ArchiverDlls::UnZip,
         [](const std::string &d) { return makeOldMethodZip(d, "i.zip", OldZipMethod::Implode, oldMembers()); },
         QStringLiteral("big.txt")},
    };
    for (const auto &a : archives) {
        QTemporaryDir dir;
        const QString archive = fromStd(a.make(dir.path().toStdString()));
        ASSERT_FALSE(archive.isEmpty());
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(a.label) + ": " + c.label);
            // Gives the big file its common name before asking, so that the Stop case, which
            // compares names, works for both archives. The test for an empty function matters
            // because calling one throws.
            const auto answer = [&](const QString &name, size_t chunk) {
                return c.answer ? c.answer(name == a.big ? big : name, chunk) : Answer::Continue;
            };
            const ReadLog log = readAll(archive, a.dll, {}, c.limits, answer);
            EXPECT_EQ(log.result, c.result);
            std::vector<std::pair<QString, End>> ends = c.ends;
            for (auto &end : ends)
                end.first = end.first == big ? a.big : end.first;
            EXPECT_EQ(log.ends, ends);
            const auto it = log.data.find(a.big);
            const size_t handed = it == log.data.end() ? 0 : it->second.size();
            // The size of a chunk is not fixed here, so cases with an answer check only an upper
            // bound of 65536 bytes and leave bigBytes unused; a cap, by contrast, must be met to
            // the byte.
            if (c.answer)
                EXPECT_LE(handed, 64u * 1024) << "no chunk after the answer";
            else
                EXPECT_EQ(handed, c.bigBytes);
            EXPECT_EQ(log.data.at(QStringLiteral("a.txt")).substr(0, 1), "a");
        }
    }
}

// Files that do not open, damaged and encrypted entries: clear results,
// and every other entry still comes.
TEST(ArchiveEntryReader, BadInputGivesItsResult)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    // Two ways of not opening give the same result: a file that is there but is no archive, and a
    // path where nothing was created.
    ASSERT_TRUE(writeText(dir.filePath(QStringLiteral("text.zip")), "no archive\n"));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("text.zip")), ArchiverDlls::UnZip).result, Result::CannotOpen);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("missing.zip")), ArchiverDlls::UnZip).result, Result::CannotOpen);

    const std::string good = makeZipWithTool(d, "good.zip", kMembers);
    const QString damaged = fromStd(corruptedCopy(good, d + "/damaged.zip"));
    const ReadLog broken = readAll(damaged, ArchiverDlls::UnZip);
    // One failed entry decides the result of the whole read, although a.txt came whole; which
    // entry failed can be told only from the ends.
    EXPECT_EQ(broken.result, Result::EntryFailed);
    EXPECT_EQ(broken.ends, (std::vector<std::pair<QString, End>>{{"a.txt", End::Whole}, {kNames[1], End::Failed}}));

    // The password goes to the zip tool when the archive is made, and the read is given none. The
    // names stay readable, so each entry can still be reported by name as failed, without a byte
    // of data.
    const QString encrypted = fromStd(makeZipWithTool(d, "secret.zip", kMembers, {"-P", "secret"}));
    const ReadLog locked = readAll(encrypted, ArchiverDlls::UnZip);
    EXPECT_EQ(locked.result, Result::EntryFailed);
    EXPECT_EQ(locked.ends, (std::vector<std::pair<QString, End>>{{"a.txt", End::Failed}, {kNames[1], End::Failed}}));
    EXPECT_TRUE(locked.data.empty());

    const auto scripted = ArchiveEntryReader::load(scriptedPlugin(), QStringLiteral("Scripted"));
    EXPECT_FALSE(scripted.has_value()) << "a plugin without ReadEntries is no reader";
}

// An outside decoder that never ends is killed at the caller's deadline:
// the read ends with the limit, not after the decoder's own time.
TEST(ArchiveEntryReader, TheDeadlineStopsAnOutsideDecoder)
{
    QTemporaryDir dir;
    const QString archive = fromStd(makeRar20(dir.path().toStdString(), "r.rar", oldMembers()));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char *name : {"lsar", "unar"}) {
        const QString path = bin + u'/' + QLatin1String(name);
        // With exec the sleep takes the place of the shell, so killing the child ends the sleep as
        // well and leaves no grandchild running for ten minutes.
        ASSERT_TRUE(writeText(path, "#!/bin/sh\nexec sleep 600\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The stubs' folder comes first, so they are found before any installed lsar or unar; the
    // system folders stay in for the sleep command itself.
    qputenv("PATH", bin.toLocal8Bit() + ":/usr/bin:/bin");
    // Ten minutes, far beyond the 500 milliseconds of the read below, so that the caller's
    // deadline is the one that strikes.
    qputenv("VEMO_ARCHIVER_CHILD_BASE_MS", "600000");
    const ReadLog log = readAll(archive, ArchiverDlls::Unrar, {}, {.maxMilliseconds = 500});
    // The environment belongs to the whole process, so it is put back right after the read, before
    // later tests look for their tools.
    qputenv("PATH", path);
    qunsetenv("VEMO_ARCHIVER_CHILD_BASE_MS");
    EXPECT_EQ(log.result, Result::LimitReached);
    // The deadline falls on the first entry, which is reported as cut off by the limit; the second
    // is never reached and has no end.
    EXPECT_EQ(log.ends, (std::vector<std::pair<QString, End>>{{"a.txt", End::ArchiveLimit}}));
}

// A read on a worker thread, held inside its callback, leaves the plugin free:
// the window's extraction of the same archive neither waits nor sees it busy.
TEST(ArchiveEntryReader, AWindowExtractionRunsBesideARead)
{
    QTemporaryDir dir;
    const QString archive = fromStd(makeZipWithTool(dir.path().toStdString(), "a.zip", kMembers));
    const auto reader = ArchiveEntryReader::find(ArchiverDlls::UnZip);
    ASSERT_TRUE(reader);
    // Guards entered and released, the two flags by which the threads take turns: the worker says
    // it is inside the callback, then the test lets it go on.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false;
    std::optional<Result> result;
    // Nothing between here and the join may leave the test early, which is why only EXPECT
    // follows: destroying a thread that is still joinable terminates the program.
    std::thread worker([&] {
        result = reader->read(archive, QStringLiteral("a.txt"), [&](const ArchiveEntryReader::Entry &, std::string_view) {
            std::unique_lock guard(lock);
            entered = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the main thread can take it to set released. The
            // predicate covers wake-ups without cause and a release that came before the wait.
            changed.wait(guard, [&] { return released; });
            return Answer::Continue;
        });
    });
    {
        std::unique_lock guard(lock);
        // The extraction must not start before the read is really held in its callback, or the two
        // might run one after the other and prove nothing.
        changed.wait(guard, [&] { return entered; });
    }
    ExtractionMessages messages;
    const QString work = dir.filePath(QStringLiteral("work"));
    const bool extracted = Archiver::ExtractEntries(testWindowHandle, archive, QStringLiteral("doc/big.txt"), work,
                                                    messages.box());
    {
        // Has to come before the join, because the worker leaves its callback only once released
        // is set.
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    // The worker writes result without the mutex, so it may be read only after the join.
    worker.join();
    EXPECT_TRUE(extracted);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/doc/big.txt")));
    EXPECT_EQ(result, Result::Ok);
}

namespace {

using Listed = ArchiveEntryReader::ListedEntry;

// The listing as a handle gives it: OpenArchive, FindFirst "*.*", FindNext.
std::vector<Listed> handleListing(const QString &archive, const ArchiverDll &dll)
{
    // Collects the reference the listed read is compared with. The library's find calls return 0
    // as long as there is an entry.
    std::vector<Listed> listing;
    const auto library = ArchiverLibrary::find(dll);
    EXPECT_TRUE(library.has_value());
    if (!library)
        return listing;
    const HARC harc = library->OpenArchive(0, QFile::encodeName(archive), 0);
    EXPECT_NE(harc, HARC(0));
    ArchiveEntryInfo info{};
    // The getters for times and attributes take only the handle and speak of the entry found last,
    // so they have to run before the next FindNext. The name is copied into a QByteArray because
    // info is reused for each entry.
    for (int r = library->FindFirst(harc, "*.*", &info); r == 0; r = library->FindNext(harc, &info))
        listing.push_back({QByteArray(info.szFileName), library->GetOriginalSize(harc, info),
                           library->GetCreateTime(harc), library->GetWriteTime(harc), library->GetAccessTime(harc),
                           library->GetAttribute(harc)});
    library->CloseArchive(harc);
    return listing;
}

// Compares field by field under the entry's name, so a failure tells which value is off. The
// ASSERT on the sizes keeps the loop within both lists, but it leaves only this helper, not the
// calling test.
void expectSameListing(const std::vector<Listed> &got, const std::vector<Listed> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].rawName.toStdString());
        EXPECT_EQ(got[i].rawName, want[i].rawName);
        EXPECT_EQ(got[i].size, want[i].size);
        EXPECT_EQ(got[i].created, want[i].created);
        EXPECT_EQ(got[i].written, want[i].written);
        EXPECT_EQ(got[i].accessed, want[i].accessed);
        EXPECT_EQ(got[i].attributes, want[i].attributes);
    }
}

} // namespace

// One pass gives the data as read does and the listing exactly as a handle
// does (folders, times and attributes included).
TEST(ArchiveEntryReader, AListedReadGivesTheHandlesListing)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        QTemporaryDir dir;
        const QString archive = fromStd(kind.make(dir.path().toStdString()));
        ASSERT_FALSE(archive.isEmpty());
        const auto reader = ArchiveEntryReader::find(kind.dll);
        ASSERT_TRUE(reader.has_value());
        // Empty until the read fills it, so the check further down tells a listing that was never
        // given from one without entries.
        std::optional<ArchiveEntryReader::Listing> listing;
        std::map<QString, std::string> data;
        const Result result = reader->readListed(
            QFile::encodeName(archive), QString(), listing,
            [&](const ArchiveEntryReader::Entry &entry, std::string_view bytes) {
                data[entry.name].append(bytes);
                return Answer::Continue;
            });
        EXPECT_EQ(result, Result::Ok);
        // Indexing with [] yields an empty string for a name that handed nothing, so a missing
        // entry fails the comparison instead of throwing.
        for (const QString &name : kind.names)
            EXPECT_EQ(data[name], expectedData(kind, name)) << name.toStdString();
        ASSERT_TRUE(listing.has_value());
        // Opens the archive a second time through a handle. Order counts as well as content, since
        // rows are compared position by position.
        expectSameListing(*listing, handleListing(archive, kind.dll));
    }
}
