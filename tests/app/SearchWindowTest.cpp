/*
 * Drives the search window through its own controls against real files in temporary folders, and
 * checks the rows, status texts, buttons, preview and layout that result. Tests that need exact
 * answers use SmallTree, whose names, sizes and times are fixed. Tests that interrupt a walk use
 * BigTree and register their action with onFirstListedEntry before they start the search. The
 * assertions come straight after startSearch, so they rely on it returning only once the search
 * has ended. Where a test needs a tree, it is declared before the harness, so the window is
 * destroyed before its folder is removed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "AppTestSupport.h"

using apptest::SearchWindowHarness;

namespace {

// The two times differ in every part, so a row with modified and accessed swapped cannot pass.
const QDateTime modifiedAt(QDate(2001, 2, 3), QTime(4, 5, 6));
const QDateTime accessedAt(QDate(2002, 12, 31), QTime(23, 59, 58));

// The list shows times to the nearest second.
QString dateText(const QDateTime &time)
{
    // toString drops the milliseconds, so half a second is added first to round: 58.600 becomes
    // 59.100 and shows 59, while 58.400 becomes 58.900 and stays 58.
    return time.toLocalTime().addMSecs(500).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// ASSERT_TRUE returns from this function only. A failure here marks the test as failed, but the
// caller carries on.
void pinTimes(const QString &path)
{
    QFile file(path);
    // setFileTime needs an open file. ReadWrite keeps the content, where WriteOnly alone would
    // truncate it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modifiedAt, QFileDevice::FileModificationTime));
    ASSERT_TRUE(file.setFileTime(accessedAt, QFileDevice::FileAccessTime));
}

QString createdText(const QString &path)
{
    // The creation time is not pinned, so the expected text is read from the file itself. Where
    // the file system reports no birth time, the metadata change time takes its place.
    const QFileInfo info(path);
    return dateText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime());
}

// root/alpha.txt, beta.dat (3000 bytes), README, 日本語.txt, sub/, sub/gamma.txt
struct SmallTree {
    // Must stay above root: members are initialised in the order they are declared, and root asks
    // dir for its path. The folder and its content are deleted along with this object.
    QTemporaryDir dir;
    QString root = dir.path();
    SmallTree()
    {
        apptest::writeFile(root, QStringLiteral("alpha.txt"), "hello");
        apptest::writeFile(root, QStringLiteral("beta.dat"), QByteArray(3000, 'x'));
        apptest::writeFile(root, QStringLiteral("README"), "r");
        apptest::writeFile(root, QStringLiteral("日本語.txt"), "テキスト");
        apptest::writeFile(root, QStringLiteral("sub/gamma.txt"), "abc");
        // Pinned only after the content is written, since a write moves the modification time. The
        // folder sub is not pinned, so a test has to read its times from disk.
        for (const char *name : {"alpha.txt", "beta.dat", "README", "日本語.txt", "sub/gamma.txt"})
            pinTimes(root + u'/' + QString::fromUtf8(name));
    }
    // Gives the eight texts of a row, the last one empty. For "sub/gamma.txt" the name is
    // "gamma.txt" and the folder is the root plus "/sub/", with the slash at the end. The size is
    // passed in as text, so that a test states the format it expects.
    QStringList fileRow(const QString &relative, const QString &size) const
    {
        const QString path = root + u'/' + relative;
        const QFileInfo info(path);
        return {info.fileName(), info.path() + u'/', size, QStringLiteral("---A--"), createdText(path),
                dateText(modifiedAt), dateText(accessedAt), QString()};
    }
};

// Enough entries that a walk is still running when a posted event arrives.
struct BigTree {
    QTemporaryDir dir;
    QString root = dir.path();
    // Walked to the end with subfolders, the tree lists 20 folders and 20 * 150 = 3000 files, 3020
    // entries in all. The tests that stop a walk expect fewer.
    static constexpr int Folders = 20;
    static constexpr int FilesPerFolder = 150;
    BigTree() { apptest::writeFileGrid(root, Folders, FilesPerFolder, QStringLiteral("d%1/file%2.txt"), "data"); }
};

// Makes the comparison independent of the order in which the walk meets the entries. The name
// alone is enough as a key because no two entries of SmallTree share one.
std::vector<QStringList> sortedRows(const SearchWindowHarness &ui)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < ui.rowCount(); ++row)
        rows.push_back(ui.rowTexts(row));
    std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[0] < b[0]; });
    return rows;
}

// Runs action once, from the event loop inside the walk's yield, as soon as
// the first entry is listed.
void onFirstListedEntry(SearchWindowHarness &ui, std::function<void()> action)
{
    // Shared because the connected lambda outlives this function. It is set before events are
    // processed, so a status text emitted from within them cannot post the action a second time.
    auto done = std::make_shared<bool>(false);
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(),
                     [done, action](int panel, const QString &text) {
                         if (*done || panel != 1 || text != QStringLiteral("検索中"))
                             return;
                         *done = true;
                         // Queued rather than called, so the action runs from the event loop and
                         // not inside the signal's emitter.
                         QTimer::singleShot(0, action);
                         // As the walk's next yield would, however soon the walk ends.
                         QCoreApplication::processEvents();
                     });
}

// Leaves the subfolder tick alone. In a fresh window it is off, so only the entries directly in
// the location are searched.
void searchFor(SearchWindowHarness &ui, const QString &location, const QString &name)
{
    ui.setLocation(location);
    ui.typeInto("SearchName", name);
    ui.startSearch();
}

// The status bar and the buttons once a search has ended with found rows.
void expectEnded(SearchWindowHarness &ui, int found)
{
    EXPECT_EQ(ui.panelText(1), QString::number(found) + QStringLiteral("個見つかりました。"));
    EXPECT_EQ(ui.panelText(2), QStringLiteral("検索完了"));
    EXPECT_TRUE(ui.button("GoSearch")->isEnabled());
    EXPECT_FALSE(ui.button("cmdCancel")->isEnabled());
}

TEST(SearchWindow, ListsEveryEntryWithItsSevenTextsAndTag)
{
    SmallTree tree;
    SearchWindowHarness ui;
    // Taken before the walk: reading the folder moves its access time.
    const QStringList folder{QStringLiteral("sub"), tree.root + u'/', QStringLiteral("<Dir>"),
                             QStringLiteral("----D-"), createdText(tree.root + QStringLiteral("/sub")),
                             dateText(QFileInfo(tree.root + QStringLiteral("/sub")).lastModified()),
                             dateText(QFileInfo(tree.root + QStringLiteral("/sub")).lastRead()), QString()};
    ui.setLocation(tree.root + u'/');
    ui.tickSubfolders(true);
    ui.startSearch();

    // The sizes are spelt out by hand: 1, 5, 3 and 12 are byte counts, the last being four
    // characters of three UTF-8 bytes each. 3000 / 1024 is about 2.9 and shows as 2KB, so it is
    // cut and not rounded.
    std::vector<QStringList> expected{tree.fileRow(QStringLiteral("README"), QStringLiteral("1")),
                                      tree.fileRow(QStringLiteral("alpha.txt"), QStringLiteral("5")),
                                      tree.fileRow(QStringLiteral("beta.dat"), QStringLiteral("2KB")),
                                      tree.fileRow(QStringLiteral("sub/gamma.txt"), QStringLiteral("3")),
                                      folder,
                                      tree.fileRow(QStringLiteral("日本語.txt"), QStringLiteral("12"))};
    // Has to order exactly as sortedRows does, since the rows are compared by index. Comparing
    // code units puts README before alpha.txt and the Japanese name last.
    std::sort(expected.begin(), expected.end(), [](const QStringList &a, const QStringList &b) { return a[0] < b[0]; });
    const std::vector<QStringList> rows = sortedRows(ui);
    // Stops the test on a mismatch, because the loop below indexes expected by the size of rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]);
    EXPECT_EQ(ui.panelText(1), QStringLiteral("6個見つかりました。"));
    EXPECT_EQ(ui.panelText(2), QStringLiteral("検索完了"));
}

TEST(SearchWindow, ALocationThatIsNoFolderSaysSoInsteadOfDone)
{
    SmallTree tree;
    SearchWindowHarness ui;
    struct Case {
        QString location;
        QString panel2;
    };
    // The messages differ in the final slash: a missing location is shown with one added, while a
    // file given with one is shown without it.
    const Case cases[] = {
        {tree.root + QStringLiteral("/gone"), QStringLiteral("「") + tree.root + QStringLiteral("/gone/」は存在しません。")},
        {tree.root + QStringLiteral("/alpha.txt/"),
         QStringLiteral("「") + tree.root + QStringLiteral("/alpha.txt」はフォルダではありません。")},
        // A folder in which nothing matches is a search done.
        {tree.root + QStringLiteral("/sub"), QStringLiteral("検索完了")},
    };
    // The cases share one window, so the last also shows that an earlier error text gives way to
    // the normal ending.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        searchFor(ui, c.location, QStringLiteral("*.none"));
        EXPECT_EQ(ui.panelText(2), c.panel2);
        EXPECT_EQ(ui.panelText(1), QStringLiteral("0個見つかりました。"));
        EXPECT_TRUE(ui.button("GoSearch")->isEnabled());
    }
}

TEST(SearchWindow, StatusTextsFollowTheSearch)
{
    SmallTree tree;
    SearchWindowHarness ui;
    searchFor(ui, tree.root, QStringLiteral("*.txt"));
    // An entry is the panel number, a colon and the text. Panel 2 reports the end before panel 1
    // gets its count, and 検索中 comes once although two files match.
    EXPECT_EQ(ui.statusHistory(), (QStringList{QStringLiteral("2:検索開始"),
                                               QStringLiteral("2:") + tree.root + QStringLiteral("/*.txtを検索中！"),
                                               QStringLiteral("1:検索中"), QStringLiteral("2:検索完了"),
                                               QStringLiteral("1:2個見つかりました。")}));

    // The second search starts from an empty panel 1 and a cleared list.
    ui.typeInto("SearchName", QStringLiteral("alpha.txt"));
    ui.startSearch();
    // The first search left five entries, so the second begins at index 5. Only there is panel 1
    // cleared, because it was already empty the first time.
    const QStringList second = ui.statusHistory().mid(5);
    EXPECT_EQ(second.mid(0, 2), (QStringList{QStringLiteral("2:検索開始"), QStringLiteral("1:")}));
    EXPECT_EQ(second.last(), QStringLiteral("1:1個見つかりました。"));
    EXPECT_EQ(ui.column(0), QStringList{QStringLiteral("alpha.txt")});
}

TEST(SearchWindow, OddLocationsAndNames)
{
    SmallTree tree;
    SearchWindowHarness ui;
    struct Case {
        QString location;
        QString name;
        int found;
    };
    // "*" finds four files and the folder sub, with or without the final slash. An empty name
    // finds nothing rather than everything, and .TXT finds .txt, so case is ignored.
    const Case cases[] = {
        {tree.root, QStringLiteral("*"), 5},
        {tree.root + u'/', QStringLiteral("*"), 5},
        {tree.root, QString(), 0},
        {tree.root, QStringLiteral("日本語.TXT"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.location + u' ' + c.name).toStdString());
        ui.setLocation(c.location);
        ui.typeInto("SearchName", c.name);
        ui.startSearch();
        EXPECT_EQ(ui.rowCount(), c.found);
        expectEnded(ui, c.found);
    }
}

TEST(SearchWindow, FirstResultIsSelectedAndPreviewedAtTheEnd)
{
    SmallTree tree;
    SearchWindowHarness ui;
    searchFor(ui, tree.root, QStringLiteral("*.txt"));
    const QModelIndexList selected = ui.findList()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);
    const QStringList first = ui.rowTexts(0);
    // The folder text ends in a slash, so folder plus name is the full path of the entry.
    EXPECT_EQ(ui.viewer().Tag(), first[1] + first[0]);
    EXPECT_TRUE(ui.findList()->hasFocus());
}

TEST(SearchWindow, MovingThroughTheListWithTheKeyboardPreviews)
{
    SmallTree tree;
    SearchWindowHarness ui;
    searchFor(ui, tree.root, QStringLiteral("*.txt"));
    ASSERT_EQ(ui.rowCount(), 2);
    // Row 0 is already selected when the search ends, so one Down reaches row 1 and one Up
    // returns.
    QTest::keyClick(ui.findList(), Qt::Key_Down);
    const QStringList second = ui.rowTexts(1);
    EXPECT_EQ(ui.viewer().Tag(), second[1] + second[0]);
    QTest::keyClick(ui.findList(), Qt::Key_Up);
    const QStringList first = ui.rowTexts(0);
    EXPECT_EQ(ui.viewer().Tag(), first[1] + first[0]);
}

TEST(SearchWindow, NothingFoundKeepsTheWidthsAndPreviewsNothing)
{
    SmallTree tree;
    SearchWindowHarness ui;
    QHeaderView *header = ui.findList()->header();
    const std::vector<int> firstWidths{96, 96, 46, 33, 96, 96, 96};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(header->sectionSize(column), firstWidths[size_t(column)]);

    ui.setLocation(tree.root);
    ui.typeInto("SearchName", QStringLiteral("nothing-matches"));
    ui.startSearch();
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(header->sectionSize(column), firstWidths[size_t(column)]);
    EXPECT_TRUE(ui.viewer().Tag().isEmpty());

    // After a search that fitted the columns, an empty one keeps those widths too.
    ui.typeInto("SearchName", QStringLiteral("*"));
    ui.startSearch();
    std::vector<int> fitted;
    for (int column = 0; column < 7; ++column)
        fitted.push_back(header->sectionSize(column));
    // Without this difference the check further down could not tell widths that were kept from
    // widths that were reset.
    EXPECT_NE(fitted, firstWidths);
    const QString previewed = ui.viewer().Tag();
    ui.typeInto("SearchName", QStringLiteral("nothing-matches"));
    ui.startSearch();
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(header->sectionSize(column), fitted[size_t(column)]);
    // An empty result leaves the viewer on the entry of the earlier search instead of clearing it.
    EXPECT_EQ(ui.viewer().Tag(), previewed);
}

TEST(SearchWindow, StopKeepsTheRowsListedSoFar)
{
    BigTree tree;
    SearchWindowHarness ui;
    ui.setLocation(tree.root);
    ui.tickSubfolders(true);
    // Has to be registered before startSearch, which does not return until the walk is over. The
    // click arrives while that call is still running.
    onFirstListedEntry(ui, [&ui] { QTest::mouseClick(ui.button("cmdCancel"), Qt::LeftButton); });
    ui.startSearch();
    const int listed = ui.rowCount();
    EXPECT_GT(listed, 0);
    // Together with the check above this shows both halves: rows were kept, and the walk ended
    // before all 3020 entries.
    EXPECT_LT(listed, BigTree::Folders * (BigTree::FilesPerFolder + 1));
    expectEnded(ui, listed);
}

TEST(SearchWindow, EnterStartsAndEscStops)
{
    BigTree tree;
    SearchWindowHarness ui;
    ui.setLocation(tree.root);
    ui.tickSubfolders(true);
    int starts = 0;
    // Counts starts by the text that opens a search; the comparison adds 1 when it holds and 0
    // otherwise.
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(),
                     [&starts](int, const QString &text) { starts += text == QStringLiteral("検索開始"); });
    // During the walk Enter must not start a second search; Esc stops it.
    onFirstListedEntry(ui, [&ui] {
        // Looked up when the action runs, so the keys go to whichever widget has the focus during
        // the walk.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Escape);
    });
    QTest::keyClick(ui.textBox("SearchName"), Qt::Key_Return);
    EXPECT_EQ(starts, 1);
    EXPECT_GT(ui.rowCount(), 0);
    EXPECT_LT(ui.rowCount(), BigTree::Folders * (BigTree::FilesPerFolder + 1));
    EXPECT_EQ(ui.panelText(1), QString::number(ui.rowCount()) + QStringLiteral("個見つかりました。"));

    // Idle, Esc does nothing, and Enter in a text box starts a search again
    // (on the list it opens the selection instead).
    QTest::keyClick(ui.findList(), Qt::Key_Escape);
    // The hook has fired already and does nothing now, so this search runs to its end without
    // being stopped.
    QTest::keyClick(ui.textBox("txtKenStr"), Qt::Key_Return);
    EXPECT_EQ(starts, 2);
}

TEST(SearchWindow, MinimizedResizeChangesNothingAndRestoringLaysOut)
{
    SearchWindowHarness ui;
    QTreeView *list = ui.findList();
    EXPECT_EQ(list->geometry().topLeft(), QPoint(0, 136));
    EXPECT_EQ(list->width(), ui.window().width());
    // QRect::bottom() is the last row inside the rectangle, so one more is where the status bar
    // has to begin.
    EXPECT_EQ(list->geometry().bottom() + 1, ui.control<QStatusBar>("StatusBar")->geometry().top());

    ui.window().showMinimized();
    const QRect before = list->geometry();
    ui.window().resize(640, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->geometry(), before);

    ui.window().showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->width(), ui.window().width());
    EXPECT_EQ(list->geometry().bottom() + 1, ui.control<QStatusBar>("StatusBar")->geometry().top());

    // Lower than the list's top: the list gets no height rather than a negative one.
    ui.window().resize(400, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->height(), 0);
}

} // namespace
