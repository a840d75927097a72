/*
 * Drives the search window with its optional criteria panel, a strip of six tabs with one page
 * each, and checks layout, keyboard use, accessibility and the effect on searches. The fixture
 * opens the window with the panel, while one plain test opens it without, for comparison. Search
 * tests write a small tree, set conditions through the controls as a user would, start the search
 * and compare the rows. Settings stay in the window between searches, so the steps within a test
 * build on one another.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"
#include "ArchiveFixtures.h"
#include "EncodedText.h"
#include "WaitUntil.h"
#include "archive/DllSearch.h"

using apptest::SearchWindowHarness;

namespace {

// The start option that makes the window build the tab strip; without it the panel stays hidden.
StartOptions withCriteria()
{
    StartOptions options;
    options.criteria = true;
    return options;
}

class CriteriaWindow : public ::testing::Test {
protected:
    QWidget *panel() const { return ui.control<QWidget>("TabBase"); }
    QTabBar *tabs() const { return panel()->findChild<QTabBar *>(); }
    QGroupBox *page(int index) const { return panel()->findChild<QGroupBox *>(QStringLiteral("TabFrame(%1)").arg(index)); }
    void clickTab(int index) const { QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(index).center()); }
    // Gives -1 when no page is visible. The check inside the loop fails the test when a second
    // page is found, so callers need only compare the number.
    int shownPage() const
    {
        int shown = -1;
        for (int i = 0; i < 6; ++i) {
            if (page(i)->isVisible()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = i;
            }
        }
        return shown;
    }
    SearchWindowHarness ui{true, withCriteria()};
};

TEST(CriteriaWindowDefault, NoTabStripAndTheSmallLayout)
{
    SearchWindowHarness ui(true);
    EXPECT_TRUE(ui.window().findChildren<QTabBar *>().isEmpty());
    EXPECT_FALSE(ui.control<QWidget>("TabBase")->isVisible());
    EXPECT_TRUE(ui.control<QCheckBox>("ChkZIP")->isHidden());
    // Comes to 513 by 204 pixels, with the list at y = 136 on the next line.
    EXPECT_EQ(ui.window().size(), QSize((7815 - 120) / 15, (3510 - 450) / 15));
    EXPECT_EQ(ui.findList()->y(), 2040 / 15);
}

TEST_F(CriteriaWindow, PanelBetweenTheFieldsAndTheListWithATabPerPage)
{
    ASSERT_TRUE(tabs());
    EXPECT_TRUE(panel()->isVisible());
    QStringList captions;
    for (int i = 0; i < tabs()->count(); ++i)
        captions << tabs()->tabText(i);
    EXPECT_EQ(captions, (QStringList{"名前と場所", "サイズ", "日時", "属性", "アーカイブ", "詳細"}));

    const QRect fields = ui.control<QWidget>("Picture2")->geometry();
    const QRect place = panel()->geometry();
    EXPECT_GT(place.top(), fields.bottom());
    EXPECT_GT(ui.findList()->y(), place.bottom());
    // Grown by what the panel takes, so the list keeps its first height.
    EXPECT_EQ(ui.window().height(), (3510 - 450) / 15 + ui.findList()->y() - 2040 / 15);
    EXPECT_GT(ui.findList()->height(), 0);

    EXPECT_EQ(shownPage(), 0);
    // Page 0 is shown already, so it comes last, where the click really has to bring it back.
    for (int i : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(i);
        clickTab(i);
        EXPECT_EQ(shownPage(), i);
        EXPECT_TRUE(page(i)->title().isEmpty()); // a page has no border of its own
        EXPECT_GE(page(i)->y(), tabs()->geometry().bottom());
        // A page's geometry is relative to the panel, so it is held against the panel's height and
        // not against place.bottom(), which is relative to the panel's parent.
        EXPECT_LE(page(i)->geometry().bottom(), place.height() - 1);
    }
}

TEST_F(CriteriaWindow, CtrlTabSwitchesPagesAndTabReachesThePage)
{
    // Without an active window there is no focus widget to send the keys to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window()));
    ui.textBox("SearchName")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(shownPage(), 1);
    // Shift+Tab can reach a program as Tab with Shift or as Backtab, so one of each is sent: the
    // first goes from page 1 to 0, the second from 0 round to 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shownPage(), 5); // round from the first to the last
    // Switching pages from the keyboard must not take the focus out of the field being typed in.
    EXPECT_EQ(ui.textBox("SearchName"), QApplication::focusWidget());

    clickTab(1);
    tabs()->setFocus();
    QTest::keyClick(tabs(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel()->findChild<QComboBox *>("CmbUseFS"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tabs());
}

TEST_F(CriteriaWindow, EveryPanelControlIsNamedAndLabelled)
{
    for (QWidget *control : panel()->findChildren<QWidget *>()) {
        // Unnamed widgets and those with a qt_ name are inner parts that Qt makes for its own
        // controls.
        if (control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
    // The buddy ties a label to its field, so that the field can take its name from the label.
    for (const char *label : {"LblFS", "LblSearchFSMin", "LblSearchFSMax", "LblDate", "LblDateFrom", "LblDateTo",
                              "LblAttribute"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(panel()->findChild<QLabel *>(label)->buddy());
    }
}

TEST_F(CriteriaWindow, NoCaptionIsCutAndTheFirstPageSaysWhereItsFieldsAre)
{
    clickTab(3);
    // Filled down each column of two: a column ends before the next begins.
    int columnEnd = -1;
    for (int i = 0; i < 7; ++i) {
        auto *box = ui.control<QCheckBox>(QStringLiteral("ChkAttribute(%1)").arg(i).toLatin1().constData());
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_LE(box->geometry().right(), box->parentWidget()->width());
        // Boxes 0 and 1 share the first column, 2 and 3 the next, and so on. Each even box opens a
        // column and must start to the right of the widest box before it; the start value of -1
        // lets the first one sit at 0.
        if (i % 2 == 0) {
            EXPECT_GT(box->x(), columnEnd);
            columnEnd = box->geometry().right();
        }
        columnEnd = std::max(columnEnd, box->geometry().right());
    }
    clickTab(0);
    auto *hint = ui.control<QLabel>("LblNameAndPlace");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("名前、探す場所、含まれる文字列は上の欄で指定します。"));
    EXPECT_GE(hint->width(), hint->sizeHint().width());
}

TEST_F(CriteriaWindow, SizeConditionAndZipContentsSetThroughThePanel)
{
    if (!DllExists(QStringLiteral("UNZIP32.DLL")))
        GTEST_SKIP() << "the ZIP plugin is not built";
    QTemporaryDir tree;
    apptest::writeFile(tree.path(), QStringLiteral("small.txt"), QByteArray(10, 's'));
    apptest::writeFile(tree.path(), QStringLiteral("big.txt"), QByteArray(3000, 'b'));
    const std::string zip = testsupport::makeZip(tree.path().toStdString(), "data.zip",
                                                 {{"large.txt", std::string(4000, 'l')}, {"tiny.txt", "tiny"}});
    ASSERT_FALSE(zip.empty());
    ui.setLocation(tree.path());

    clickTab(1);
    // With a least size of 2 KB the files of 3000 and 4000 bytes pass, while those of 10 and 4
    // bytes drop out, on disk and in the archive alike.
    panel()->findChild<QComboBox *>("CmbUseFS")->setCurrentIndex(3); // at least SizeMin
    ui.typeInto("TxtSearchFSMin", QStringLiteral("2"));
    panel()->findChild<QComboBox *>("cmbSearchFSMinUnit")->setCurrentIndex(1); // KB
    clickTab(4);
    auto *zipBox = ui.control<QCheckBox>("ChkZIP");
    ASSERT_TRUE(zipBox->isVisible());
    // Aimed at the tick mark near the left edge. The middle of a wide box can lie beyond its
    // caption, where a click does nothing.
    QTest::mouseClick(zipBox, Qt::LeftButton, {}, QPoint(5, zipBox->height() / 2));
    ASSERT_TRUE(zipBox->isChecked());
    ui.startSearch();

    QStringList names = ui.column(0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"big.txt", "data.zip", "large.txt"}));
    // Looked up in the list again, because names was sorted and its positions no longer match the
    // rows.
    const int entry = int(ui.column(0).indexOf(QStringLiteral("large.txt")));
    ASSERT_GE(entry, 0);
    EXPECT_EQ(ui.rowTexts(entry)[1], QString::fromStdString(zip));
    EXPECT_EQ(ui.rowTexts(entry)[7], QStringLiteral("ZIP"));
}

// The 詳細 page: reached from the tab strip by keyboard, and what it holds
// reaches the next search.
TEST_F(CriteriaWindow, DetailPageFoldsAndReadsEveryEncoding)
{
    QTemporaryDir tree;
    // The name is in half-width katakana and the contents are in EUC-JP, so this one file serves
    // both the width and the encoding check.
    apptest::writeFile(tree.path(), QStringLiteral("ﾃﾞｰﾀ.txt"), *testsupport::encodedAs(u"議事録"_qs, TextEncoding::EucJp));
    apptest::writeFile(tree.path(), QStringLiteral("memo.txt"), QByteArray("\xEF\xBC\xA1\xEF\xBC\xA2")); // ＡＢ
    ui.setLocation(tree.path());

    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window()));
    clickTab(5);
    tabs()->setFocus();
    QTest::keyClick(tabs(), Qt::Key_Tab);
    auto *foldWidth = ui.control<QCheckBox>("ChkFoldWidth");
    EXPECT_EQ(QApplication::focusWidget(), foldWidth);
    QTest::keyClick(foldWidth, Qt::Key_Space);
    ASSERT_TRUE(foldWidth->isChecked());

    // The pattern has the full-width letters. In the file's name the first one is written as two
    // characters, a letter and its voicing mark, so folding has to join them for a match.
    ui.typeInto("SearchName", QStringLiteral("データ*"));
    ui.startSearch();
    EXPECT_EQ(ui.column(0), QStringList{QStringLiteral("ﾃﾞｰﾀ.txt")});

    // The name condition is lifted, so that from here on only the text decides.
    ui.typeInto("SearchName", QStringLiteral("*"));
    ui.typeInto("txtKenStr", QStringLiteral("議事録"));
    ui.startSearch();
    EXPECT_EQ(ui.rowCount(), 0); // EUC-JP is not read until asked for
    ui.control<QCheckBox>("ChkEncoding(2)")->setChecked(true);
    ui.startSearch();
    EXPECT_EQ(ui.column(0), QStringList{QStringLiteral("ﾃﾞｰﾀ.txt")});

    // Folding the width is still on and turns ＡＢ into AB, so only the case keeps it from matching
    // ab until the next box is ticked.
    ui.typeInto("txtKenStr", QStringLiteral("ab"));
    ui.startSearch();
    EXPECT_EQ(ui.rowCount(), 0);
    ui.control<QCheckBox>("ChkIgnoreCase")->setChecked(true);
    ui.startSearch();
    EXPECT_EQ(ui.column(0), QStringList{QStringLiteral("memo.txt")});
    // The end of the search previews it, the hit as the search compared it.
    auto *text = ui.viewer().findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return text->textCursor().hasSelection(); }));
    // The selection holds the characters of the file, not the ones that were typed.
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("ＡＢ"));
}

// The 詳細 page's archive-contents box and exclude list reach the search: an
// entry holding the text is listed as the archive's entry, and the folder
// left out is not searched.
TEST_F(CriteriaWindow, DetailPageReadsArchiveEntriesAndLeavesFoldersOut)
{
    if (!DllExists(QStringLiteral("UNZIP32.DLL")))
        GTEST_SKIP() << "the ZIP plugin is not built";
    QTemporaryDir tree;
    // Both copies of notes.txt hold the text, so only the exclude list can keep the second one
    // out. It would show as a second "notes.txt " row.
    apptest::writeFile(tree.path(), QStringLiteral("notes.txt"), "議事録");
    apptest::writeFile(tree.path(), QStringLiteral("skip/notes.txt"), "議事録");
    ASSERT_FALSE(testsupport::makeZipWithTool(tree.path().toStdString(), "data.zip",
                                              {{"memo.txt", "第3回議事録\n"}, {"other.txt", "other\n"}})
                     .empty());
    ui.setLocation(tree.path());
    // Without subfolders the skip folder would not be reached anyway, and the exclude list would
    // go untested.
    ui.tickSubfolders(true);
    ui.typeInto("txtKenStr", QStringLiteral("議事録"));
    clickTab(4);
    ui.control<QCheckBox>("ChkZIP")->setChecked(true);
    clickTab(5);
    ui.control<QCheckBox>("ChkArchiveContents")->setChecked(true);
    ui.typeInto("TxtExclude", QStringLiteral("skip"));
    ui.startSearch();
    QStringList rows;
    // Joins the name with the archive type. The type is empty for a file on disk, which is why the
    // expected "notes.txt " ends in a space.
    for (int row = 0; row < ui.rowCount(); ++row)
        rows << ui.rowTexts(row)[0] + u' ' + ui.rowTexts(row)[7];
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"memo.txt ZIP", "notes.txt "}));
}

// Contents are read in some encoding always: the last ticked box stays.
TEST_F(CriteriaWindow, SomeEncodingStaysTicked)
{
    clickTab(5);
    auto *utf8 = ui.control<QCheckBox>("ChkEncoding(0)");
    auto *sjis = ui.control<QCheckBox>("ChkEncoding(1)");
    EXPECT_TRUE(utf8->isChecked());
    EXPECT_TRUE(sjis->isChecked());
    // Only the first two encodings start ticked; the other three are opt-in.
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(ui.control<QCheckBox>(qPrintable(QStringLiteral("ChkEncoding(%1)").arg(i)))->isChecked());
    // The first click leaves one box ticked, so the second click, on that last box, must have no
    // effect.
    QTest::mouseClick(utf8, Qt::LeftButton, {}, QPoint(5, utf8->height() / 2));
    QTest::mouseClick(sjis, Qt::LeftButton, {}, QPoint(5, sjis->height() / 2));
    EXPECT_FALSE(utf8->isChecked());
    EXPECT_TRUE(sjis->isChecked());
}

} // namespace
