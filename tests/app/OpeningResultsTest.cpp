/*
 * Checks what a click and a double-click on a search result preview, open or report. Each window
 * test fills a temporary folder, searches it through the harness and sends mouse events to the
 * list. The outcome is then read in three places: the viewer's Tag holds the path of the previewed
 * file, RecordingOpener holds the arguments handed to the desktop's opener, and MessageBoxAnswerer
 * holds the messages as "title|text". Archive entries pass through the work folder, whose path
 * ends in "/", so leftovers there matter to several tests. One test calls FileOperation::ShellOpen
 * directly, without a window.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "AppTestSupport.h"
#include "ArchiveFixtures.h"
#include "util/FileOperation.h"
#include "app/MainModule.h"
#include "DesktopSandbox.h"
#include "RecordingOpener.h"
#include "WaitUntil.h"

using apptest::SearchWindowHarness;
using testsupport::ArchiveMember;
using testsupport::RecordingOpener;

namespace {

// The recorded arguments are bytes, so expected paths are put into the file system's encoding
// before they are compared.
QByteArray raw(const QString &path)
{
    return QFile::encodeName(path);
}

// A negative row, as a failed rowOf gives, makes an invalid index and an invalid rectangle, and so
// fails here before any click. The ASSERT leaves only this helper; the calling test goes on.
void doubleClickRow(SearchWindowHarness &ui, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTreeView *list = ui.findList();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid()) << "row " << row << " is not on screen";
    // As the window system delivers it: press, release, double-click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void tickArchiveKind(SearchWindowHarness &ui, const char *box)
{
    auto *check = ui.window().findChild<QCheckBox *>(QString::fromLatin1(box));
    ASSERT_TRUE(check) << box;
    check->setChecked(true);
}

// Entry names that lead from the work folder to <cache>/secret.txt.
const QString escapingNames[] = {QStringLiteral("../../secret.txt"), QStringLiteral("a/../../../secret.txt")};

// Three archives of different formats carry the same members: good.txt as the control,
// doc/readme.txt, and names that climb out of the work folder. Each listed name of the last two
// kinds must clear the viewer, give one error message and open nothing, and good.txt must still
// open afterwards.
TEST(OpeningResults, EntriesNamedOutsideTheWorkFolderAreNeitherPreviewedNorOpened)
{
    SearchWindowHarness ui;
    if (!ui.control<QCheckBox>("ChkLZH")->isEnabled())
        GTEST_SKIP() << "the LZH plugin is not built";
    RecordingOpener opener;
    QTemporaryDir tree;
    const QString secret = ui.cacheFolder() + QStringLiteral("/secret.txt");
    apptest::writeFile(ui.cacheFolder(), QStringLiteral("secret.txt"), "private");
    // A link already in the work folder must not lead a preview out either.
    QTemporaryDir outside;
    // The file exists under the same name as the archive's doc/readme.txt, so following the link
    // would find something readable to show. The name itself is harmless: DoubleClickTest opens
    // the same entry normally when no link is in the way.
    apptest::writeFile(outside.path(), QStringLiteral("readme.txt"), "private");
    const QString workFolder = MainModule::WorkFolder();
    ASSERT_TRUE(QFile::link(outside.path(), workFolder + QStringLiteral("doc")));

    std::vector<ArchiveMember> members{{"good.txt", "good"}, {"doc/readme.txt", "inside"}};
    for (const QString &name : escapingNames)
        members.push_back({name.toStdString(), "evil"});
    const std::string folder = tree.path().toStdString();
    const QString archives[] = {QString::fromStdString(testsupport::makeZip(folder, "a.zip", members)),
                                QString::fromStdString(testsupport::makeTar(folder, "a.tar", members)),
                                QString::fromStdString(testsupport::makeLzhShiftJis(folder, "a.lzh", members))};
    for (const QString &archive : archives)
        ASSERT_FALSE(archive.isEmpty());

    ui.setLocation(tree.path());
    tickArchiveKind(ui, "ChkZIP");
    tickArchiveKind(ui, "ChkTAR");
    tickArchiveKind(ui, "ChkLZH");
    ui.startSearch();
    // Empties the record, so that the counts below start from nothing.
    opener.takeCalls();
    apptest::MessageBoxAnswerer answerer;
    const QString good = workFolder + QStringLiteral("good.txt");

    for (const QString &archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        // The archive's path is passed as the folder because all three archives list the same
        // names.
        const int goodRow = ui.rowOf(QStringLiteral("good.txt"), archive);
        ASSERT_GE(goodRow, 0) << ui.column(0).join(u',').toStdString();
        QStringList hostile;
        // Each name is tried with both separators, since the list may show either one; a spelling
        // without a row is passed over below.
        for (const QString &name : escapingNames)
            hostile << name << QString(name).replace(u'/', u'\\');
        hostile << QStringLiteral("doc/readme.txt") << QStringLiteral("doc\\readme.txt");
        for (const QString &name : hostile) {
            const int row = ui.rowOf(name, archive);
            if (row < 0)
                continue;
            SCOPED_TRACE(name.toStdString());
            // The viewer must first show good.txt. If it were still empty, the wait for an empty
            // Tag after the next click would succeed at once and prove nothing.
            ui.clickRow(goodRow);
            EXPECT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag() == good; }));
            // Nothing is shown rather than what an earlier preview left.
            ui.clickRow(row);
            EXPECT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag().isEmpty(); })) << ui.viewer().Tag().toStdString();
            doubleClickRow(ui, row);
            EXPECT_TRUE(testsupport::waitUntil([&] { return !answerer.answered().isEmpty(); }));
            // Taking the messages also empties the record, so the wait in the next round cannot be
            // met by this round's message.
            const QStringList said = answerer.take();
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("エラー|") + FileOperation::GetFileName(name)
                                           + QStringLiteral("を展開できませんでした。\n"))) << said[0].toStdString();
            // This also checks the refused double-click: had it opened anything, the record would
            // hold more than the single call for good.txt.
            doubleClickRow(ui, goodRow);
            EXPECT_EQ(opener.waitForArguments(1), QList<QList<QByteArray>>{{raw(good)}});
            EXPECT_TRUE(opener.takeCalls().isEmpty());
        }
    }
    // The members with escaping names contain "evil", so any write through them would show here.
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "private");
}

// The plugin's result decides: when it fails, the copy an earlier preview
// left under the same name is neither shown nor opened, and a double-click
// says why.
TEST(OpeningResults, AFailedExtractionShowsAndOpensNothingStale)
{
    QTemporaryDir tree;
    const std::string folder = tree.path().toStdString();
    const QString good = QString::fromStdString(testsupport::makeZip(folder, "good.zip", {{"big.txt", "from good"}}));
    const std::string bad = testsupport::makeZip(folder, "bad.zip", {{"big.txt", "from bad!"}});
    ASSERT_FALSE(good.isEmpty() || bad.empty());
    // Its data no longer matches the CRC it was stored with.
    std::string bytes = testsupport::readFile(bad);
    // Nine bytes replace nine, so the sizes and offsets in the zip stay right and only the
    // checksum is wrong. The text can be found because the member's data lies uncompressed in the
    // file; otherwise find would return npos and replace would throw.
    bytes.replace(bytes.find("from bad!"), 9, "from bad?");
    ASSERT_TRUE(testsupport::writeFile(bad, bytes));

    SearchWindowHarness ui;
    RecordingOpener opener;
    ui.setLocation(tree.path());
    tickArchiveKind(ui, "ChkZIP");
    ui.startSearch();
    // Both archives name their member big.txt, so both extract to this one path.
    const QString copy = MainModule::WorkFolder() + QStringLiteral("big.txt");
    ui.clickRow(ui.rowOf(QStringLiteral("big.txt"), good));
    // Has to succeed before going on: this preview leaves the stale copy that the bad archive's
    // entry could be mistaken for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag() == copy; })) << ui.viewer().Tag().toStdString();

    const int badRow = ui.rowOf(QStringLiteral("big.txt"), QString::fromStdString(bad));
    ui.clickRow(badRow);
    EXPECT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag().isEmpty(); })) << ui.viewer().Tag().toStdString();
    opener.takeCalls();
    // Created only after the preview, so the one message expected below belongs to the
    // double-click.
    apptest::MessageBoxAnswerer answerer;
    doubleClickRow(ui, badRow);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !answerer.answered().isEmpty(); }));
    EXPECT_EQ(answerer.answered(), QStringList{QStringLiteral("エラー|big.txtを展開できませんでした。\n"
                                                              "作業フォルダに書き込めませんでした。ディスクの空きを確かめてください。")});
    EXPECT_TRUE(opener.takeCalls().isEmpty());
}

// One search over a folder holding each kind of result; rows sorted by name.
class DoubleClickTest : public ::testing::Test {
protected:
    // The folder's name has two spaces and a comma to show that a path reaches the opener unsplit.
    // The file data.lha is plain text. stale.txt lies in the work folder so that a test can tell
    // whether an extraction emptied it.
    void SetUp() override
    {
        apptest::makeFolder(m_tree.path(), QStringLiteral("my  folder, too"));
        apptest::writeFile(m_tree.path(), QStringLiteral("notes 1.txt"), "notes");
        apptest::writeFile(m_tree.path(), QStringLiteral("data.lha"), "opened with its program");
        const std::string folder = m_tree.path().toStdString();
        ASSERT_FALSE(testsupport::makeLzh(folder, "DATA.LZH", 5, 2).empty());
        ASSERT_FALSE(testsupport::makeZip(folder, "pack.zip", testsupport::sampleMembers()).empty());
        apptest::writeFile(workFolder(), QStringLiteral("stale.txt"), "from an earlier preview");

        m_ui.setLocation(m_tree.path());
        // Only zip files are searched inside, so DATA.LZH stays a single row of its own.
        tickArchiveKind(m_ui, "ChkZIP");
        m_ui.startSearch();
        m_ui.clickHeader(0);
        m_opener.takeCalls();
    }

    QString workFolder() const { return MainModule::WorkFolder(); }
    QString inTree(const QString &name) const { return m_tree.path() + u'/' + name; }
    // Folder texts in the list end in "/", while an archive's path does not. The default therefore
    // adds the slash, and callers pass an archive as it is.
    int row(const QString &name, const QString &folder = {}) const
    {
        return m_ui.rowOf(name, folder.isEmpty() ? m_tree.path() + u'/' : folder);
    }

    // Comes before the window, so it is destroyed after it.
    QTemporaryDir m_tree;
    SearchWindowHarness m_ui;
    RecordingOpener m_opener;
};

TEST_F(DoubleClickTest, EachKindOfResultOpensItsOwnWay)
{
    const QString zip = inTree(QStringLiteral("pack.zip"));
    struct Case {
        const char *label;
        int row;
        QString opened;
    };
    // All rows are looked up before the first double-click; the numbers stay good because nothing
    // here sorts or searches again.
    const Case cases[] = {
        {"folder: its path as one argument", row(QStringLiteral("my  folder, too")), inTree(QStringLiteral("my  folder, too"))},
        {"plain file", row(QStringLiteral("notes 1.txt")), inTree(QStringLiteral("notes 1.txt"))},
        {"LHA file: only LZH is unpacked", row(QStringLiteral("data.lha")), inTree(QStringLiteral("data.lha"))},
        {"archive entry: extracted, then the copy", row(QStringLiteral("doc/readme.txt"), zip),
         workFolder() + QStringLiteral("doc/readme.txt")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_GE(c.row, 0) << m_ui.column(0).join(u',').toStdString();
        doubleClickRow(m_ui, c.row);
        // The outer list holds calls and the inner one arguments, so this demands exactly one call
        // with one argument. A path split at its spaces would fail.
        EXPECT_EQ(m_opener.waitForArguments(1), QList<QList<QByteArray>>{{raw(c.opened)}});
    }
    QFile extracted(workFolder() + QStringLiteral("doc/readme.txt"));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), "read me\n");
    // Extracting a single entry leaves the rest of the work folder alone, unlike the whole
    // unpacking below.
    EXPECT_TRUE(QFile::exists(workFolder() + QStringLiteral("stale.txt")));

    // The LZH archive is unpacked whole into the emptied work folder, which
    // opens (the desktop gets folders without their final "/").
    doubleClickRow(m_ui, row(QStringLiteral("DATA.LZH")));
    EXPECT_EQ(m_opener.waitForArguments(1), QList<QList<QByteArray>>{{raw(workFolder()).chopped(1)}});
    EXPECT_FALSE(QFile::exists(workFolder() + QStringLiteral("stale.txt")));
    EXPECT_TRUE(QFile::exists(workFolder() + QStringLiteral("a.txt")));
    // A file of this name was already there from pack.zip, but the missing stale.txt shows that
    // the folder was emptied first, so this one comes from DATA.LZH.
    EXPECT_TRUE(QFile::exists(workFolder() + QStringLiteral("doc/readme.txt")));
}

TEST_F(DoubleClickTest, WhatNothingOpensOrWhatIsGoneIsSaidInAMessage)
{
    const int notes = row(QStringLiteral("notes 1.txt"));
    const int folder = row(QStringLiteral("my  folder, too"));
    {
        // Lasts to the end of the block, so the second half runs with the normal opener again and
        // a fresh message record.
        testsupport::DesktopSandbox::NothingOpens nothing;
        apptest::MessageBoxAnswerer answerer;
        doubleClickRow(m_ui, notes);
        doubleClickRow(m_ui, folder);
        EXPECT_EQ(answerer.answered(), (QStringList{QStringLiteral("エラー|「notes 1.txt」を開くプログラムが見つかりません。"),
                                                 QStringLiteral("エラー|「my  folder, too」を開くプログラムが見つかりません。")}));
    }
    // The list is not searched again, so the row outlives its file and can still be
    // double-clicked.
    ASSERT_TRUE(QFile::remove(inTree(QStringLiteral("notes 1.txt"))));
    apptest::MessageBoxAnswerer answerer;
    doubleClickRow(m_ui, notes);
    EXPECT_EQ(answerer.answered(), QStringList{QStringLiteral("エラー|「notes 1.txt」が見つかりません。")});
    EXPECT_TRUE(m_opener.takeCalls().isEmpty());
}

TEST_F(DoubleClickTest, SeveralSelectedItemsOpenInListOrder)
{
    const int rows[] = {row(QStringLiteral("notes 1.txt")), row(QStringLiteral("my  folder, too")),
                        row(QStringLiteral("data.lha"))};
    m_ui.clickRow(rows[0]);
    QTreeView *list = m_ui.findList();
    for (int r : {rows[1], rows[2]})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(list->model()->index(r, 0)).center());
    // The last Ctrl+click was the double-click's first press.
    const QPoint last = list->visualRect(list->model()->index(rows[2], 0)).center();
    // doubleClickRow is not used here because it begins with a full click, and one more Ctrl+click
    // would take the third row out of the selection again.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, last);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::ControlModifier, last);
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 3);

    // Built by walking the rows from the top, so it follows the list's order and not the order of
    // the clicks. Each selected item is expected as a call of its own.
    QList<QList<QByteArray>> expected;
    for (int r = 0; r < m_ui.rowCount(); ++r) {
        if (std::find(std::begin(rows), std::end(rows), r) != std::end(rows))
            expected.append({raw(inTree(m_ui.column(0)[r]))});
    }
    EXPECT_EQ(m_opener.waitForArguments(3), expected);
}

TEST(OpeningResults, TheOpenerInheritsNoDescriptorAndLeavesNoChild)
{
    RecordingOpener opener;
    QTemporaryDir folder;
    const QString held = folder.filePath(QStringLiteral("held open"));
    apptest::writeFile(folder.path(), QStringLiteral("held open"), "x");
    // Opened without O_CLOEXEC, so a started program would inherit it unless the launching code
    // prevents that. It stays open until the call is recorded, or there would be nothing to
    // inherit.
    const int fd = ::open(raw(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_GT(FileOperation::ShellOpen(held, QString()), 32);
    const QList<RecordingOpener::Call> calls = opener.waitForCalls(1);
    ::close(fd);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].descriptorTargets.contains(raw(held))) << calls[0].descriptorTargets.join(' ').toStdString();
    int status = 0;
    // With WNOHANG, waitpid gives -1 when there is no child and 0 when one is still running. A
    // positive result would be a finished child that nobody had collected.
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}

TEST(OpeningResults, ADoubleClickDuringASearchOpensInsideTheWalk)
{
    QTemporaryDir tree;
    for (int f = 0; f < 20; ++f) {
        for (int i = 0; i < 200; ++i)
            apptest::writeFile(tree.path(), QStringLiteral("d%1/file%2.txt").arg(f).arg(i));
    }
    SearchWindowHarness ui;
    RecordingOpener opener;
    ui.setLocation(tree.path());
    ui.tickSubfolders(true);
    int entered = 0;
    bool whileSearching = false;
    int rowsAtTheClick = 0;
    QString first;
    // From the status text the walk shows as it enters its third folder: the
    // walk stands in this call until the double-click is done, whatever the
    // machine's speed. The click needs a row on screen.
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(), [&](int panel, const QString &) {
        // Only changes of panel 2 are counted, as the left test ends the condition early. The body
        // runs once, at the third; later changes count on and return.
        if (panel != 2 || ++entered != 3)
            return;
        // A failure here leaves only the lambda, but whileSearching then stays false and the test
        // fails after the search.
        ASSERT_TRUE(testsupport::waitUntil([&ui] { return ui.rowCount() > 0; }));
        whileSearching = !ui.button("GoSearch")->isEnabled();
        rowsAtTheClick = ui.rowCount();
        // Folder text plus name, noted now because row 0 may hold another result by the time the
        // search ends.
        first = ui.rowTexts(0)[1] + ui.rowTexts(0)[0];
        ui.clickRow(0);
        doubleClickRow(ui, 0);
    });
    ui.startSearch();
    EXPECT_TRUE(whileSearching);
    // Each of the 20 folders gives 201 rows, itself and its 200 files, so the full list has 4020.
    // Fewer at the click means the walk was still under way, and the full count below shows that
    // it carried on to the end.
    EXPECT_LT(rowsAtTheClick, 20 * 201);
    EXPECT_EQ(opener.waitForArguments(1), QList<QList<QByteArray>>{{raw(first)}});
    EXPECT_EQ(ui.rowCount(), 20 * 201);
}

} // namespace
