/*
 * Checks what a user can do with the results of a search: open, copy, drag and save them by menu,
 * key and mouse. The fixture fills a temporary tree, runs one search over it and discards the
 * opener calls made so far, so a test sees just its own. A test then looks up rows by name and
 * folder, sends Qt events to the list or its window, and compares the opener's arguments, the
 * clipboard, the dragged data or the saved file. Row numbers hold until the list is sorted or
 * searched again, so they are looked up after any such step.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "AppTestSupport.h"
#include "app/MainModule.h"
#include "ArchiveFixtures.h"
#include "RecordingOpener.h"
#include "TreeMaker.h"
#include "platform/PathCodec.h"

using apptest::SearchWindowHarness;
using testsupport::RecordingOpener;

namespace {

// These bytes are not valid UTF-8, since 0x83 can't begin a character, and the second one, 0x5C,
// is also the ASCII backslash. A path that is re-encoded or split at backslashes on its way
// therefore comes out different.
const QByteArray ShiftJisName = "\x83\x5c\x83\x74\x83\x67.txt"; // ソフト.txt

// Answers the save dialog with path once it shows.
class SaveDialogAnswer {
public:
    // The dialog is modal, so the key press that opens it does not return until it is closed, and
    // the answer has to come from a timer inside its event loop. Create this object before opening
    // the dialog. The connection ends with the timer, a member, so the captured this can't outlive
    // the object.
    explicit SaveDialogAnswer(const QString &path)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Another modal window, such as an error box after a failed save, is left alone; the
            // timer simply tries again 10 ms later.
            if (!dialog || dialog->objectName() != QStringLiteral("SaveResults"))
                return;
            m_title = dialog->windowTitle();
            dialog->selectFile(path);
            // Invoked by name because QFileDialog declares accept() protected.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start(10);
    }
    const QString &title() const { return m_title; }

private:
    QTimer m_timer;
    QString m_title;
};

// One search over a folder holding a file bigger than its size text says, a
// folder, names that need quoting in a saved list, a Shift_JIS name and a
// ZIP whose entries are listed.
class ResultActionsTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes googletest skip the test body, so the tests can rely on the
    // tree being complete.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        apptest::writeFile(m_tree.path(), QStringLiteral("notes.txt"), QByteArray(5000, 'x'));
        apptest::makeFolder(m_tree.path(), QStringLiteral("sub, folder"));
        for (const char *name : {"=1+2.txt", "tab\there.txt", "line\nbreak.txt", "quote\"d.txt"})
            apptest::writeFile(m_tree.path(), QString::fromUtf8(name), "1");
        // Written by raw bytes, since a QString file name would be encoded on the way and could
        // not yield this name.
        ASSERT_TRUE(testsupport::writeRawFile(m_tree.raw() + '/' + ShiftJisName, "sjis"));
        ASSERT_FALSE(testsupport::makeZip(m_tree.path().toStdString(), "pack.zip", testsupport::sampleMembers()).empty());

        m_ui.setLocation(m_tree.path());
        // Must be ticked before the search starts, because the tests look for entries inside
        // pack.zip.
        m_ui.control<QCheckBox>("ChkZIP")->setChecked(true);
        m_ui.startSearch();
        m_opener.takeCalls();
    }

    // Ends with a slash, as the list's folder column does for files on disk. For an archive entry
    // that column holds the archive's path with no slash after it, which is why row() and
    // entryRow() look under different folders.
    QString folder() const { return m_tree.path() + u'/'; }
    QString zip() const { return folder() + QStringLiteral("pack.zip"); }
    QString shiftJisName() const { return platform::decodeFileName(m_tree.raw(), ShiftJisName); }
    int row(const QString &name) const { return m_ui.rowOf(name, folder()); }
    int entryRow(const QString &name) const { return m_ui.rowOf(name, zip()); }
    QString workFolder() const { return MainModule::WorkFolder(); }

    // Replaces the selection with the given rows. The last one also becomes the current row, moved
    // with NoUpdate so that the rows selected before it stay selected. A negative row means that
    // the lookup found nothing; the ASSERT then leaves this helper, not the calling test.
    void select(std::initializer_list<int> rows)
    {
        QTreeView *list = m_ui.findList();
        list->clearSelection();
        for (int r : rows) {
            ASSERT_GE(r, 0);
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            list->selectionModel()->setCurrentIndex(list->model()->index(r, 0), QItemSelectionModel::NoUpdate);
        }
        list->setFocus();
    }

    // Returns the list's menu while it is still open, or null if none came up, so callers assert
    // on it before sending it keys.
    QMenu *rightClick(int r)
    {
        QTreeView *list = m_ui.findList();
        const QPoint at = list->visualRect(list->model()->index(r, 0)).center();
        // As the window system delivers a right click: the press (which
        // selects an unselected row alone), then the menu event.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        return shownMenu();
    }

    // The object name is checked so that some other open popup is not mistaken for the list's
    // menu.
    static QMenu *shownMenu()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->objectName() == QStringLiteral("FindListMenu") ? menu : nullptr;
    }

    // The texts a user would see, in menu order; hidden actions and separators are left out.
    static QStringList shownItems(const QMenu &menu)
    {
        QStringList texts;
        for (const QAction *action : menu.actions()) {
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        }
        return texts;
    }

    // Saves with Ctrl+S and returns the bytes written, or an empty array if there is no file to
    // read, which the caller's check of the first bytes then reports.
    QByteArray saveThroughTheWindow(const QString &name)
    {
        const QString path = m_out.filePath(name);
        SaveDialogAnswer answer(path);
        // A window shortcut fires just in the active window, and activation arrives through the
        // event loop, hence the wait.
        m_ui.window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_ui.window()));
        QTest::keyClick(&m_ui.window(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(answer.title(), QStringLiteral("結果を保存"));
        QFile saved(path);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }

    // Declared first and so destroyed last: the folders are still there while the window and the
    // opener are taken down.
    testsupport::RawTempDir m_tree;
    // Saved files go to a folder of their own, so saving adds nothing to the tree that was
    // searched.
    QTemporaryDir m_out;
    SearchWindowHarness m_ui;
    RecordingOpener m_opener;
};

TEST_F(ResultActionsTest, TheMenuOffersTheWaysThatFitTheRow)
{
    const QStringList common{QStringLiteral("フォルダーを開く(&F)"), QStringLiteral("フルパスをコピー(&C)"),
                             QStringLiteral("名前をコピー(&N)"), QStringLiteral("結果を保存…(&S)")};
    struct Case {
        const char *label;
        int row;
        QString first;
    };
    const Case cases[] = {{"a file on disk", row(QStringLiteral("notes.txt")), QStringLiteral("開く(&O)")},
                          {"a folder", row(QStringLiteral("sub, folder")), QStringLiteral("開く(&O)")},
                          {"an archive entry", entryRow(QStringLiteral("doc/readme.txt")),
                           QStringLiteral("展開して開く(&E)")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QMenu *menu = rightClick(c.row);
        ASSERT_TRUE(menu);
        // One item that depends on the row, then the same four: notes.txt offers 開く first,
        // doc/readme.txt 展開して開く.
        EXPECT_EQ(shownItems(*menu), QStringList{c.first} + common);
        EXPECT_EQ(menu->defaultAction()->text(), c.first);
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(shownMenu());
        // The row was not selected before, so the right press must have replaced the selection of
        // the round before with this row alone.
        EXPECT_EQ(m_ui.findList()->selectionModel()->selectedRows().size(), 1);
    }
}

TEST_F(ResultActionsTest, TheMenuKeyAndShiftF10ShowItBelowTheCurrentRow)
{
    const int notes = row(QStringLiteral("notes.txt"));
    select({notes});
    QTreeView *list = m_ui.findList();
    const QPoint below = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(notes, 0)).bottomLeft());
    // The Menu key reaches a widget as a menu event from the keyboard.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(list, &menuKey);
    QMenu *menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pos(), below);
    QTest::keyClick(menu, Qt::Key_Escape);

    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pos(), below);
    QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_F(ResultActionsTest, EachWayToOpenDoesWhatADoubleClickDoes)
{
    struct Case {
        const char *label;
        int row;
        Qt::Key key;
        QString opened;
    };
    // The keys are the mnemonics in the menu texts, such as O for 開く(&O). For an archive entry, F
    // opens the folder that holds the ZIP, not a place inside it, and E opens the copy extracted
    // into the work folder.
    const Case cases[] = {
        {"開く: the file", row(QStringLiteral("notes.txt")), Qt::Key_O, folder() + QStringLiteral("notes.txt")},
        {"開く: a Shift_JIS name", row(shiftJisName()), Qt::Key_O, folder() + shiftJisName()},
        {"展開して開く: the extracted copy", entryRow(QStringLiteral("doc/readme.txt")), Qt::Key_E,
         workFolder() + QStringLiteral("doc/readme.txt")},
        {"フォルダーを開く: the file's folder", row(QStringLiteral("notes.txt")), Qt::Key_F, m_tree.path()},
        {"フォルダーを開く: the archive's folder", entryRow(QStringLiteral("a.txt")), Qt::Key_F, m_tree.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QMenu *menu = rightClick(c.row);
        ASSERT_TRUE(menu);
        QTest::keyClick(menu, c.key);
        // Exactly one call with one argument, compared as bytes: the Shift_JIS name has to reach
        // the opener in the encoding it has on disk.
        EXPECT_EQ(m_opener.waitForArguments(1), QList<QList<QByteArray>>{{platform::encodePath(c.opened)}});
    }
}

TEST_F(ResultActionsTest, EnterOnTheListOpensTheSelectionAndStartsNoSearch)
{
    const int notes = row(QStringLiteral("notes.txt"));
    const int folderRow = row(QStringLiteral("sub, folder"));
    select({notes, folderRow});
    const qsizetype statusTexts = m_ui.statusHistory().size();
    QTest::keyClick(m_ui.findList(), Qt::Key_Return);
    QList<QList<QByteArray>> expected{{platform::encodePath(folder() + QStringLiteral("notes.txt"))},
                                      {platform::encodePath(folder() + QStringLiteral("sub, folder"))}};
    // The rows are opened in list order, not in the order they were selected. If the folder is row
    // 0 and notes.txt row 3, the folder is expected first.
    if (folderRow < notes)
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(m_opener.waitForArguments(2), expected);
    // No new status text means that the key did not also reach the window and start a search.
    EXPECT_EQ(m_ui.statusHistory().size(), statusTexts);

    // Enter in a text box still starts a search.
    m_ui.textBox("SearchName")->setFocus();
    QTest::keyClick(m_ui.textBox("SearchName"), Qt::Key_Return);
    // mid() leaves out the texts from before the key, among them those of the search in SetUp.
    EXPECT_TRUE(m_ui.statusHistory().mid(statusTexts).contains(QStringLiteral("2:検索開始")));
    EXPECT_TRUE(m_opener.takeCalls().isEmpty());
}

TEST_F(ResultActionsTest, CtrlCCopiesFullPathsInListOrderAndTheBoxesKeepTheirOwn)
{
    const int rows[] = {row(QStringLiteral("sub, folder")), row(shiftJisName()),
                        entryRow(QStringLiteral("doc/readme.txt"))};
    select({rows[0], rows[1], rows[2]});
    QStringList paths;
    QStringList names;
    // Walks the list from the top, so the expected texts are in list order whatever order the rows
    // were selected in.
    for (int r = 0; r < m_ui.rowCount(); ++r) {
        if (std::find(std::begin(rows), std::end(rows), r) == std::end(rows))
            continue;
        const QStringList texts = m_ui.rowTexts(r);
        names << texts[0];
        // Column 7 is empty for a file on disk, whose folder already ends with a slash: "/t/" and
        // "a.txt" give "/t/a.txt". For an entry, a slash is put between the archive and the name:
        // "/t/pack.zip/doc/readme.txt".
        paths << (texts[7].isEmpty() ? texts[1] + texts[0] : texts[1] + u'/' + texts[0]);
    }
    // The expected paths are built from the list's own cells, so one of them is checked against a
    // path made independently.
    ASSERT_TRUE(paths.contains(zip() + QStringLiteral("/doc/readme.txt")));

    // Emptied first, so that text left from earlier can't satisfy the comparison.
    QApplication::clipboard()->clear();
    QTest::keyClick(m_ui.findList(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), paths.join(u'\n'));

    // A right click on a selected row keeps the selection.
    QMenu *menu = rightClick(rows[0]);
    ASSERT_TRUE(menu);
    ASSERT_EQ(m_ui.findList()->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(menu, Qt::Key_N);
    EXPECT_EQ(QApplication::clipboard()->text(), names.join(u'\n'));

    QLineEdit *box = m_ui.textBox("SearchName");
    m_ui.typeInto("SearchName", QStringLiteral("*.txt"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // The list still has three rows selected here, but the shortcut has to serve the box that has
    // the focus.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("*.txt"));
}

TEST_F(ResultActionsTest, DraggedRowsCarryTheirBytesAsUrisAndTheirPathsAsText)
{
    const int sjis = row(shiftJisName());
    const int entry = entryRow(QStringLiteral("a.txt"));
    const int spaced = row(QStringLiteral("sub, folder"));
    select({sjis, entry, spaced});
    QTreeView *list = m_ui.findList();

    // As a user drags: press on a selected row, move past the drag distance.
    // The offscreen platform ends a drag at once; the drag keeps its data
    // until the event loop next runs, and these moves give it no turn.
    const QPoint from = list->visualRect(list->model()->index(sjis, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // Two moves, since an item view enters its dragging state on one and starts the drag on a
    // later one. With a drag distance of 10 they land 15 and 35 pixels right of the press, both
    // beyond it.
    for (int step : {1, 3}) {
        const QPoint at = from + QPoint(step * QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &move);
    }
    // The running drag is a child of the list, which makes its data reachable without a drop
    // target.
    auto *drag = list->findChild<QDrag *>();
    ASSERT_TRUE(drag);
    const QMimeData *dropped = drag->mimeData();
    ASSERT_TRUE(dropped);

    QList<int> inOrder{sjis, entry, spaced};
    // The rows were selected in another order; the dragged data is expected in list order.
    std::sort(inOrder.begin(), inOrder.end());
    QList<QByteArray> onDisk;
    QStringList paths;
    for (int r : inOrder) {
        const QStringList texts = m_ui.rowTexts(r);
        const bool entryRow = !texts[7].isEmpty();
        paths << (entryRow ? texts[1] + u'/' + texts[0] : texts[1] + texts[0]);
        // An archive entry has no file of its own on disk, so it appears in the text but not among
        // the URIs.
        if (!entryRow)
            onDisk << platform::encodePath(texts[1] + texts[0]);
    }
    // Lines of a URI list end with CR LF, so splitting at LF leaves a CR on each and one empty
    // piece at the end, which is taken off here.
    QList<QByteArray> uris = dropped->data(QStringLiteral("text/uri-list")).split('\n');
    ASSERT_EQ(uris.takeLast(), QByteArray());
    QList<QByteArray> decoded;
    for (const QByteArray &uri : uris) {
        EXPECT_TRUE(uri.startsWith("file:///") && uri.endsWith('\r')) << uri.toStdString();
        EXPECT_FALSE(uri.contains(' ')) << uri.toStdString();
        decoded << QByteArray::fromPercentEncoding(uri.mid(7).chopped(1));
    }
    // The Shift_JIS name's own bytes, not their UTF-8 reading; no archive entry.
    EXPECT_EQ(decoded, onDisk);
    EXPECT_TRUE(dropped->data(QStringLiteral("text/uri-list")).contains("%83%5C%83t%83g.txt"));
    EXPECT_EQ(dropped->text(), paths.join(u'\n'));
}

TEST_F(ResultActionsTest, SavedResultsAreTheListInItsOrderWithSizesAsNumbers)
{
    // Sorting by size changes the order after the search, so the file has to follow the list as
    // shown. It comes before any row lookup, because it moves the rows.
    m_ui.clickHeader(2);
    const int rows = m_ui.rowCount();
    struct Case {
        const char *name;
        QByteArray start;
        char separator;
        QByteArray lineEnd;
    };
    // The CSV starts with a UTF-8 byte order mark and ends its lines with CR LF; the TSV has no
    // mark and plain LF.
    const Case cases[] = {{"results.csv", "\xEF\xBB\xBF", ',', "\r\n"}, {"results.tsv", "", '\t', "\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray saved = saveThroughTheWindow(QString::fromLatin1(c.name));
        ASSERT_TRUE(saved.startsWith(c.start + "ファイル名"));
        QList<QByteArray> lines = saved.mid(c.start.size()).split('\n');
        ASSERT_EQ(lines.takeLast(), QByteArray());
        const QByteArray header = QByteArray("ファイル名,フォルダ,サイズ,属性,作成日時,更新日時,アクセス日時,フルパス")
                                      .replace(',', c.separator);
        // The text was split at LF, so what is left of the line end is a CR in the CSV and nothing
        // in the TSV.
        EXPECT_EQ(lines.first(), header + c.lineEnd.chopped(1));
        // A line of the CSV may hold a quoted line break; the TSV's never do.
        if (c.separator == '\t') {
            ASSERT_EQ(lines.size(), rows + 1);
        }

        // Builds a whole expected line. The attribute and the three dates come from the list,
        // since they differ from run to run; the name, size and path are passed in because the
        // file writes them differently from the list.
        const auto lineOf = [&](int r, const QByteArray &nameCell, const QByteArray &size, const QByteArray &path) {
            const QStringList t = m_ui.rowTexts(r);
            QList<QByteArray> cells{nameCell, t[1].toUtf8(), size, t[3].toUtf8(), t[4].toUtf8(), t[5].toUtf8(),
                                    t[6].toUtf8(), path};
            return cells.join(c.separator) + c.lineEnd.chopped(1);
        };
        const bool csv = c.separator == ',';
        const QByteArray tree = folder().toUtf8();
        // In the CSV, a cell with a comma or a quote is put in quotes and inner quotes are
        // doubled: quote"d.txt becomes "quote""d.txt". A name starting with "=" gets an apostrophe
        // in front, so that a spreadsheet takes it for text and not for a formula. The TSV leaves
        // these three as they are. A folder has an empty size.
        const QByteArray expected[] = {
            lineOf(row(QStringLiteral("notes.txt")), "notes.txt", "5000", tree + "notes.txt"),
            lineOf(row(QStringLiteral("sub, folder")), csv ? "\"sub, folder\"" : "sub, folder", "",
                   csv ? "\"" + tree + "sub, folder\"" : tree + "sub, folder"),
            lineOf(row(QStringLiteral("=1+2.txt")), csv ? "'=1+2.txt" : "=1+2.txt", "1", tree + "=1+2.txt"),
            lineOf(row(QStringLiteral("quote\"d.txt")), csv ? "\"quote\"\"d.txt\"" : "quote\"d.txt", "1",
                   csv ? "\"" + tree + "quote\"\"d.txt\"" : tree + "quote\"d.txt"),
            lineOf(row(shiftJisName()), shiftJisName().toUtf8(), "4", (folder() + shiftJisName()).toUtf8()),
            lineOf(entryRow(QStringLiteral("doc/readme.txt")), "doc/readme.txt", "8",
                   zip().toUtf8() + "/doc/readme.txt"),
        };
        for (const QByteArray &line : expected) {
            SCOPED_TRACE(line.toStdString());
            EXPECT_TRUE(lines.contains(line));
        }
        if (!csv) {
            // A real tab or line break would split the record, so the TSV writes them as a
            // backslash and a letter.
            EXPECT_TRUE(lines.contains(lineOf(row(QStringLiteral("tab\there.txt")), "tab\\there.txt", "1",
                                              tree + "tab\\there.txt")));
            EXPECT_TRUE(lines.contains(lineOf(row(QStringLiteral("line\nbreak.txt")), "line\\nbreak.txt", "1",
                                              tree + "line\\nbreak.txt")));
            // The list's order, line by line.
            for (int r = 0; r < rows; ++r) {
                const QString name = m_ui.rowTexts(r)[0];
                EXPECT_TRUE(lines[r + 1].startsWith(
                    name.toUtf8().replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n") + '\t'))
                    << r;
            }
        } else {
            // Looked for in the whole text, since splitting at LF has cut this record in two.
            EXPECT_TRUE(saved.contains("\"line\nbreak.txt\"," + tree));
        }
    }
}

TEST_F(ResultActionsTest, AListThatCannotBeSavedIsSaidSo)
{
    // Both helpers must exist before the key is pressed: the save dialog and the message box open
    // one after the other within that single keyClick, and each helper deals with its own.
    apptest::MessageBoxAnswerer answerer;
    // Below a file: no program, root or not, can write there.
    const QString path = folder() + QStringLiteral("notes.txt/results.csv");
    SaveDialogAnswer answer(path);
    QMenu *menu = rightClick(row(QStringLiteral("notes.txt")));
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_S);
    // Exactly one message, naming the file without its folder.
    EXPECT_EQ(answerer.answered(), QStringList{QStringLiteral("エラー|「results.csv」に保存できませんでした。")});
}

} // namespace
