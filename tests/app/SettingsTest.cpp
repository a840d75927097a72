/*
 * Checks what the search window keeps between runs by changing one window, destroying it and
 * building another that reads the same settings file. Passing Start::Later is how a test lets a
 * window meet whatever is already on disk. The inner blocks therefore matter: they end the first
 * window before the next one starts. Other tests put something unusable at the settings path, or
 * block its folder, and expect the defaults of expectFirstStart without a message box. Searches
 * run in an empty folder, so they store the criteria without listing rows.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"
#include "app/findlist/FindListModel.h"
#include "controls/ScreenTwips.h"

using apptest::SearchWindowHarness;
using Start = SearchWindowHarness::Start;

namespace {

// sectionSize takes the logical column, so the result keeps its order even after the user has
// moved columns.
QList<int> columnWidths(const SearchWindowHarness &ui)
{
    QList<int> widths;
    for (int column = 0; column < FindListModel::ColumnCount; ++column)
        widths << ui.findList()->header()->sectionSize(column);
    return widths;
}

// The model gives its first widths in twips, so they are converted to pixels before they can be
// compared with the header's.
QList<int> firstColumnWidths()
{
    QList<int> widths;
    for (int twips : FindListModel::firstColumnWidthsTwips())
        widths << ScreenTwips::toPixelsX(twips);
    return widths;
}

QAbstractItemView *shownHistory()
{
    auto *popup = qobject_cast<QAbstractItemView *>(QApplication::activePopupWidget());
    // With no popup open the cast receives null and returns null. The accessible name keeps any
    // other popup from being taken for the history.
    return popup && popup->accessibleName() == QStringLiteral("履歴") ? popup : nullptr;
}

// Opens the drop-down with Alt+Down, reads its rows from top to bottom and closes it again with
// Escape, so that the next call does not find this one still open.
QStringList historyShown(SearchWindowHarness &ui, const char *box)
{
    QTest::keyClick(ui.textBox(box), Qt::Key_Down, Qt::AltModifier);
    QStringList shown;
    auto *popup = shownHistory();
    // No popup counts as no history, and the callers check for it with an empty list.
    if (!popup)
        return shown;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        shown << popup->model()->index(row, 0).data().toString();
    QTest::keyClick(popup, Qt::Key_Escape);
    return shown;
}

// What a first start shows, checked where settings could have changed it.
void expectFirstStart(SearchWindowHarness &ui)
{
    EXPECT_EQ(ui.textBox("SearchName")->text(), QStringLiteral("*"));
    EXPECT_EQ(ui.textBox("SearchPath")->text(), QStringLiteral("/"));
    EXPECT_EQ(ui.textBox("txtKenStr")->text(), QString());
    EXPECT_EQ(columnWidths(ui), firstColumnWidths());
    EXPECT_EQ(ui.findList()->header()->visualIndex(0), 0);
    EXPECT_EQ(ui.viewer().pos(), QPoint(ScreenTwips::toPixelsX(1365), ScreenTwips::toPixelsY(5340)));
    EXPECT_TRUE(historyShown(ui, "SearchName").isEmpty());
}

class SettingsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test searches a folder that
    // was never made.
    void SetUp() override { ASSERT_TRUE(m_empty.isValid()); }

    // A search that lists nothing, so the columns keep the widths they had.
    void searchFor(SearchWindowHarness &ui, const QString &pattern, const QString &text = {})
    {
        ui.typeInto("SearchName", pattern);
        ui.setLocation(m_empty.path());
        ui.typeInto("txtKenStr", text);
        ui.startSearch();
    }

    // gtest builds a new fixture for each test, so each has its own folder. Nothing here may write
    // into it: the tests count on 0 results and on unchanged column widths.
    QTemporaryDir m_empty;
};

TEST_F(SettingsTest, WhatTheUserLeftComesBackAtTheNextStart)
{
    QRect searchPlace;
    QPoint viewerPlace;
    {
        SearchWindowHarness ui;
        expectFirstStart(ui);
        // Starting the window and opening the history do not create the file.
        EXPECT_FALSE(QFile::exists(apptest::settingsFile()));
        ui.window().setGeometry(60, 50, 640, 380);
        ui.viewer().move(300, 200);
        QHeaderView *header = ui.findList()->header();
        header->resizeSection(1, 150);
        // moveSection works with visual positions, so column 5 is looked up first. Afterwards
        // logicalIndex(0) is 5, which the next window has to show too.
        header->moveSection(header->visualIndex(5), 0);
        searchFor(ui, QStringLiteral("*.md"), QStringLiteral("日本語"));
        // Read back rather than repeated from above, so the later comparison holds whatever the
        // window system made of the request.
        searchPlace = ui.window().geometry();
        viewerPlace = ui.viewer().pos();

        // Closed and shown again in the same run, the viewer keeps its place.
        ui.viewer().close();
        // A disabled button ignores the click, and the check below would then fail for a
        // misleading reason.
        ASSERT_TRUE(ui.button("cmdShowFrm")->isEnabled());
        QTest::mouseClick(ui.button("cmdShowFrm"), Qt::LeftButton);
        EXPECT_EQ(ui.viewer().pos(), viewerPlace);
    }
    SearchWindowHarness ui(false, {}, Start::Later);
    EXPECT_EQ(ui.window().geometry(), searchPlace);
    EXPECT_EQ(ui.viewer().pos(), viewerPlace);
    EXPECT_EQ(ui.findList()->header()->sectionSize(1), 150);
    EXPECT_EQ(ui.findList()->header()->logicalIndex(0), 5);
    EXPECT_EQ(ui.textBox("SearchName")->text(), QStringLiteral("*.md"));
    EXPECT_EQ(ui.textBox("SearchPath")->text(), m_empty.path());
    EXPECT_EQ(ui.textBox("txtKenStr")->text(), QStringLiteral("日本語"));
    EXPECT_EQ(historyShown(ui, "txtKenStr"), QStringList{QStringLiteral("日本語")});

    // A folder given at start wins over the one kept.
    SearchWindowHarness started(false, StartOptions{QStringLiteral("/srv/"), false}, Start::Later);
    EXPECT_EQ(started.textBox("SearchPath")->text(), QStringLiteral("/srv/"));
}

// The 詳細 page: all off at a first start, as the user left it at the next.
TEST_F(SettingsTest, TheDetailPageComesBackAsLeft)
{
    const char *boxes[] = {"ChkFoldWidth", "ChkFoldKana", "ChkIgnoreCase", "ChkArchiveContents"};
    const auto encodingsTicked = [](SearchWindowHarness &ui) {
        QList<bool> ticked;
        // The boxes are named by index, from ChkEncoding(0) to ChkEncoding(4). The text behind
        // qPrintable lives only until the end of the statement, so it is used within the same
        // call.
        for (int i = 0; i < 5; ++i)
            ticked << ui.control<QCheckBox>(qPrintable(QStringLiteral("ChkEncoding(%1)").arg(i)))->isChecked();
        return ticked;
    };
    {
        SearchWindowHarness ui;
        for (const char *box : boxes) {
            SCOPED_TRACE(box);
            EXPECT_FALSE(ui.control<QCheckBox>(box)->isChecked());
            ui.control<QCheckBox>(box)->setChecked(true);
        }
        EXPECT_EQ(encodingsTicked(ui), (QList<bool>{true, true, false, false, false}));
        EXPECT_EQ(ui.textBox("TxtExclude")->text(), QString());
        // EUC-JP alone: the boxes as one list, never all unticked on the way.
        ui.control<QCheckBox>("ChkEncoding(2)")->setChecked(true);
        ui.control<QCheckBox>("ChkEncoding(0)")->setChecked(false);
        ui.control<QCheckBox>("ChkEncoding(1)")->setChecked(false);
        ui.typeInto("TxtExclude", QStringLiteral(".git; node_modules;/proc"));
        searchFor(ui, QStringLiteral("*"));
    }
    SearchWindowHarness ui(false, {}, Start::Later);
    for (const char *box : boxes) {
        SCOPED_TRACE(box);
        EXPECT_TRUE(ui.control<QCheckBox>(box)->isChecked());
    }
    EXPECT_EQ(encodingsTicked(ui), (QList<bool>{false, false, true, false, false}));
    // The text comes back as typed, with its uneven spacing around the semicolons.
    EXPECT_EQ(ui.textBox("TxtExclude")->text(), QStringLiteral(".git; node_modules;/proc"));

    // A list no search reads leaves the encodings as they were made.
    {
        // QSettings writes pending changes when it is destroyed, so this block has to end before
        // the next window reads the file.
        QSettings settings(apptest::settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("detail/encodings"), QStringLiteral("ebcdic"));
    }
    SearchWindowHarness later(false, {}, Start::Later);
    EXPECT_EQ(encodingsTicked(later), (QList<bool>{true, true, false, false, false}));
}

TEST_F(SettingsTest, EachBoxKeepsItsLastTwentyTextsNewestFirst)
{
    {
        SearchWindowHarness ui;
        // Makes 22 different texts, p0 to p21, two more than a box keeps. Searching p5 again moves
        // it to the front instead of adding it twice.
        for (int i = 0; i < 22; ++i)
            searchFor(ui, QStringLiteral("p%1").arg(i));
        searchFor(ui, QStringLiteral("p5"));
    }
    SearchWindowHarness ui(false, {}, Start::Later);
    QStringList expected{QStringLiteral("p5")};
    // After p5 come p21 down to p6, then p4, p3 and p2: 1 + 16 + 3 = 20 texts. p1 and p0 have
    // dropped out.
    for (int i = 21; expected.size() < 20; --i) {
        if (i != 5)
            expected << QStringLiteral("p%1").arg(i);
    }
    EXPECT_EQ(historyShown(ui, "SearchName"), expected);
    // The same folder was searched 23 times and is still a single entry.
    EXPECT_EQ(historyShown(ui, "SearchPath"), QStringList{m_empty.path()});
    // An empty contained text is no history.
    EXPECT_TRUE(historyShown(ui, "txtKenStr").isEmpty());

    // Taking an entry from the drop-down puts it in the box.
    QLineEdit *box = ui.textBox("SearchName");
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    auto *popup = shownHistory();
    ASSERT_TRUE(popup);
    // p5 is the first entry, so one Down moves to p21.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("p21"));
    // Return normally starts a search from a text box. Here it must only take the entry, so no
    // status text may have appeared.
    EXPECT_EQ(ui.statusHistory(), QStringList());
}

TEST_F(SettingsTest, ASettingsFileThatIsNoSettingsStartsWithTheDefaults)
{
    struct Case {
        const char *label;
        std::function<void(const QString &path)> make;
        // True where the search is expected to store its settings over what was there.
        bool rewritten;
    };
    // A plain read-only open of a FIFO waits for a writer, so a window that tried it would hang
    // the test.
    const Case cases[] = {
        {"random bytes",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             QByteArray noise;
             // Repeatable noise: the bytes start 13, 252, and because 7919 is odd, each run of 256
             // holds every byte value once.
             for (int i = 0; i < 4096; ++i)
                 noise += char((i * 7919 + 13) % 256);
             file.write(noise);
         },
         true},
        {"values of the wrong kind",
         [](const QString &path) {
             QSettings file(path, QSettings::IniFormat);
             file.setValue(QStringLiteral("window/search"), QStringLiteral("here"));
             file.setValue(QStringLiteral("window/viewer"), QByteArray("not a geometry"));
             file.setValue(QStringLiteral("list/columns/widths"), QStringList{"a", "b"});
             // Seven entries, the right number, but all name column 0, so they are no order of the
             // columns.
             file.setValue(QStringLiteral("list/columns/order"), QStringList(7, QStringLiteral("0")));
             file.setValue(QStringLiteral("search/pattern"), QStringList{"a", "b"});
             file.setValue(QStringLiteral("search/folder"), 42);
             file.setValue(QStringLiteral("history/pattern"), 7);
         },
         true},
        {"columns out of range",
         [](const QString &path) {
             QSettings file(path, QSettings::IniFormat);
             file.setValue(QStringLiteral("list/columns/widths"), QStringList(7, QStringLiteral("99999999")));
             // Again seven entries, all different, but the columns run from 0 to 6 and 7 is
             // outside.
             file.setValue(QStringLiteral("list/columns/order"),
                           QStringList{"0", "1", "2", "3", "4", "5", "7"});
         },
         true},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a FIFO, which would never end",
         [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, false},
        {"larger than settings grow",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // This part is valid and would set the pattern to "big". expectFirstStart wants "*",
             // so it passes only if the oversized file is not used.
             file.write("[search]\npattern=big\n");
             file.write(QByteArray(2 * 1024 * 1024, '\n'));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Clears whatever the previous case left at the path, be it a file, a folder or a FIFO,
        // before the parent folder is made again.
        QDir(QFileInfo(apptest::settingsFile()).path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(apptest::settingsFile()).path()));
        c.make(apptest::settingsFile());
        const QFileInfo before(apptest::settingsFile());

        // Created before the window, so that it is in place while the window starts.
        apptest::MessageBoxAnswerer answerer;
        SearchWindowHarness ui(true, {}, Start::Later);
        expectFirstStart(ui);
        searchFor(ui, QStringLiteral("kept"));
        EXPECT_EQ(ui.panelText(1), QStringLiteral("0個見つかりました。"));
        EXPECT_TRUE(answerer.answered().isEmpty());

        const QFileInfo after(apptest::settingsFile());
        if (c.rewritten) {
            // The window is still open here, so the settings must reach the disk by the end of the
            // search and not just on closing.
            EXPECT_EQ(QSettings(apptest::settingsFile(), QSettings::IniFormat).value("search/pattern").toString(),
                      QStringLiteral("kept"));
        } else {
            EXPECT_EQ(after.isFile(), before.isFile());
            EXPECT_EQ(after.size(), before.size());
        }
    }
}

TEST_F(SettingsTest, SettingsThatCannotBeWrittenAreKeptForTheRun)
{
    // A file where the settings' folder would go: nothing can be made there.
    const QString folder = QFileInfo(apptest::settingsFile()).path();
    // The real folder has to go first, because a file cannot take the name of an existing
    // directory.
    QDir(folder).removeRecursively();
    apptest::writeFile(QFileInfo(folder).path(), QFileInfo(folder).fileName(), "in the way");
    apptest::MessageBoxAnswerer answerer;
    {
        SearchWindowHarness ui(true, {}, Start::Later);
        searchFor(ui, QStringLiteral("first"));
        searchFor(ui, QStringLiteral("second"));
        // Both texts are still offered although neither could be saved, so the running window
        // keeps its history in memory.
        EXPECT_EQ(historyShown(ui, "SearchName"), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    }
    // The earlier window is gone and nothing reached the disk, so this one has only the defaults.
    SearchWindowHarness ui(true, {}, Start::Later);
    expectFirstStart(ui);
    EXPECT_TRUE(answerer.answered().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isFile());
    // Unblocks the path, so that tests run after this one can have a settings folder again.
    QFile::remove(folder);
}

} // namespace
