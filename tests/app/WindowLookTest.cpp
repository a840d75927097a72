/*
 * Opens the search window through a harness and checks what a user sees of it and can reach by
 * keyboard or mouse: places, tool tips, colours, fonts, access keys, accessible names and the
 * result list's header. Controls are looked up by object name and read back through Qt, so
 * renaming one breaks a test even when the window looks the same. Except for the font conversion,
 * which calls DescribedSystemFont directly, each test builds its own window and shares no state
 * with the others. The font checks need the IPA fonts installed, and the key checks need a window
 * that can become active.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"
#include "controls/WindowAppearance.h"

using apptest::SearchWindowHarness;

namespace {

// Compares only what the tests care about, where QFont's own equality also takes in further
// attributes of the request. Both fonts need a size in points: pointSizeF() is -1 for one set in
// pixels, so two different pixel sizes would pass as equal.
bool sameFace(const QFont &a, const QFont &b)
{
    return a.family() == b.family() && qFuzzyCompare(a.pointSizeF(), b.pointSizeF()) && a.bold() == b.bold()
        && a.italic() == b.italic();
}

TEST(WindowLook, ControlsAtStart)
{
    SearchWindowHarness ui(true);
    EXPECT_EQ(ui.window().windowTitle(), QStringLiteral("Vemo Search "));
    struct Case {
        const char *name;
        // A width of 273 pixels, for example, stands for 273 * 15 = 4095 twips.
        QRect place; // pixels at 15 twips each
        const char *toolTip;
        bool enabled;
    };
    const Case cases[] = {
        {"SearchName", {112, 8, 273, 18}, "検索するファイル名を入力", true},
        {"SearchPath", {112, 32, 249, 18}, "検索する場所を指定", true},
        {"cmdSearchPathBrowse", {368, 32, 17, 17}, "参照", true},
        {"ChkSearchSub", {264, 56, 113, 17}, "サブフォルダも検索対象に含める", true},
        {"GoSearch", {408, 8, 97, 25}, "検索開始", true},
        {"cmdCancel", {408, 40, 97, 25}, "検索終了", false},
        {"picAni", {416, 72, 81, 57}, "", true},
        {"cmdShowFrm", {8, 104, 89, 17}, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *control = ui.control<QWidget>(c.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->geometry(), c.place);
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(control->isEnabled(), c.enabled);
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    // The contained-text box gives up its left edge to a label too wide for the room.
    const QRect contained = ui.textBox("txtKenStr")->geometry();
    // QRect::right() is left + width - 1, so a box 121 wide at 112 ends at 232. That edge stays
    // put while the left one may move right, which is why the left is checked only as a lower
    // bound.
    EXPECT_EQ(contained.right(), 112 + 121 - 1);
    EXPECT_EQ(contained.top(), 56);
    EXPECT_EQ(contained.height(), 18);
    EXPECT_GE(contained.left(), 112);
    for (const char *name : {"LblSearchName", "LblSearchPath", "lblKenStr"}) {
        SCOPED_TRACE(name);
        const auto *label = ui.control<QLabel>(name);
        // A label narrower than its size hint would have its caption clipped; one reaching its
        // buddy's x would run into the box.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LT(label->geometry().right(), label->buddy()->x());
    }
    // Painted in the stand-ins of the system colours, as laid out.
    const struct {
        const char *name;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } backgrounds[] = {{"Picture2", QPalette::Disabled, QPalette::WindowText},
                       {"picAni", QPalette::Active, QPalette::Button}};
    for (const auto &b : backgrounds) {
        SCOPED_TRACE(b.name);
        QWidget *box = ui.control<QWidget>(b.name);
        // One pixel in from the corner is enough to read the background, and grab() paints the
        // widget itself, so nothing lying over it on the screen can interfere.
        EXPECT_EQ(box->grab().toImage().pixelColor(1, 1), ui.window().palette().color(b.group, b.role));
    }
    EXPECT_EQ(ui.textBox("SearchName")->text(), QStringLiteral("*"));
    EXPECT_EQ(ui.textBox("SearchPath")->text(), QStringLiteral("/"));
    EXPECT_TRUE(ui.control<QCheckBox>("ChkNormal")->isChecked());
    EXPECT_FALSE(ui.control<QCheckBox>("ChkSearchSub")->isChecked());
    EXPECT_EQ(ui.control<QCheckBox>("ChkSearchSub")->text(), QStringLiteral("サブフォルも探す"));
    EXPECT_TRUE(ui.textBox("DDESendFV")->isHidden());
    EXPECT_EQ(ui.textBox("DDESendFV")->text(), QStringLiteral("DDESendFV"));
    EXPECT_EQ(ui.textBox("DDESendFV")->accessibleName(), QStringLiteral("ファイルビューアとの通信"));
    EXPECT_EQ(ui.control<QLabel>("StatusPanel1")->width(), 166);
    EXPECT_TRUE(ui.panelText(1).isEmpty() && ui.panelText(2).isEmpty());
    const QStringList headers{"ファイル名", "フォルダ", "サイズ", "属性", "作成日時", "更新日時", "アクセス日時"};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(ui.findList()->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
}

TEST(WindowLook, AccessKeysOfTheCaptions)
{
    SearchWindowHarness ui;
    // Shortcuts reach only an active window, and focusWidget() is null without one, so going on
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window()));
    // No two neighbouring rows name the same box, so from the second row on the focus has to move
    // for the check to pass.
    const std::pair<Qt::Key, const char *> labels[] = {
        {Qt::Key_L, "SearchPath"}, {Qt::Key_C, "txtKenStr"}, {Qt::Key_N, "SearchName"}};
    for (const auto &[key, box] : labels) {
        SCOPED_TRACE(box);
        QTest::keyClick(&ui.window(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), ui.textBox(box));
    }
    // A button's access key presses it: Alt+I runs a search.
    QTemporaryDir empty;
    // A fresh, empty folder fixes the result at zero hits, whatever the machine holds.
    ui.setLocation(empty.path());
    QTest::keyClick(&ui.window(), Qt::Key_I, Qt::AltModifier);
    // The button shows itself pressed for a moment before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&ui] { return !ui.panelText(1).isEmpty(); }));
    EXPECT_EQ(ui.panelText(1), QStringLiteral("0個見つかりました。"));
}

TEST(WindowLook, SystemFontExceptOnTextBoxes)
{
    SearchWindowHarness ui;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const char *name : {"LblSearchName", "GoSearch", "ChkSearchSub", "frmKensakuFile", "FindList", "StatusBar"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameFace(ui.control<QWidget>(name)->font(), system));
    }
    EXPECT_TRUE(sameFace(ui.control<QWidget>("TabBase")->findChild<QComboBox *>("CmbUseFS")->font(), system));
    for (const char *name : {"SearchName", "SearchPath", "txtKenStr"}) {
        SCOPED_TRACE(name);
        const QFont font = ui.textBox(name)->font();
        // QFont::family() gives the name asked for and QFontInfo the face really used, so the pair
        // shows that the name is kept while a substitute draws the text.
        EXPECT_EQ(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Gothic"))).family(), QStringLiteral("IPAGothic"));
}

TEST(WindowLook, SystemFontInPixelsBecomesPoints)
{
    struct Case {
        int pixels;
        qreal points; // given in points when pixels is 0
        qreal expected;
    };
    // A point is 20 twips: 12 pixels are 180 twips or 9 points, and 16 pixels are 240 twips or 12
    // points. A size already in points passes through unchanged.
    const Case cases[] = {{12, 0, 9}, {16, 0, 12}, {0, 10.5, 10.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixels);
        QFont system(QStringLiteral("IPAGothic"));
        if (c.pixels > 0)
            system.setPixelSize(c.pixels);
        else
            system.setPointSizeF(c.points);
        system.setBold(true);
        // The first argument is 9 points too, so the 12-pixel case alone could not tell a
        // converted size from one left as it was; the other two cases can.
        const QFont font = DescribedSystemFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9), system);
        EXPECT_EQ(font.family(), QStringLiteral("IPAGothic"));
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.expected); // at 15 twips a pixel
        EXPECT_TRUE(font.bold());
    }
}

TEST(WindowLook, EveryControlThatTakesFocusHasAName)
{
    SearchWindowHarness ui;
    int named = 0;
    for (QWidget *control : ui.window().findChildren<QWidget *>()) {
        // Parts Qt names "qt_..." belong to a control that carries the name.
        if (control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_"))
            || control->focusPolicy() == Qt::NoFocus)
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        ++named;
    }
    // Guards the loop against passing because it skipped nearly everything, for instance after
    // object names were lost.
    EXPECT_GE(named, 30);
}

TEST(WindowLook, ListSelectsWholeRowsAndHeadersMove)
{
    SearchWindowHarness ui;
    QTreeView *list = ui.findList();
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(list->header()->sectionsMovable());
    EXPECT_TRUE(list->header()->isFirstSectionMovable());
    // The first header drags like the others.
    QHeaderView *header = list->header();
    QWidget *viewport = header->viewport();
    const int y = header->height() / 2;
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, y));
    const int target = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    // The header starts moving a section only once the pointer has travelled the platform's drag
    // distance, so the move goes in steps of 10 pixels; press and release on the spot would be a
    // click.
    for (int x = 20; x <= target; x += 10)
        QTest::mouseMove(viewport, QPoint(x, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(target, y));
    // Logical index 0 stays with the column wherever it is shown; only its visual index changes.
    // The exact landing place is left open.
    EXPECT_NE(header->visualIndex(0), 0);
    // The model counts columns logically, so 2 is still the size column after the drag. The mask
    // drops the vertical alignment bits.
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              int(Qt::AlignRight));
}

} // namespace
