/*
 * Drives cDateTimePicker through a real host widget and checks both what the wrapper reports and
 * what the QDateTimeEdit inside the host shows. Tests that need a control go through style,
 * picture box and Create in that order, and a later Create puts a fresh control in place of the
 * old one. The wrapper speaks in twips, 15 to a pixel here, while the widgets count pixels. Focus
 * and typing work only once the window is active, so those tests wait for that first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include "controls/cDateTimePicker.h"
#include "HostWindowTest.h"

namespace {

// A host picture box in 9-point text.
class DateTimePicker : public apptest::HostWindowTest {
protected:
    // The 30-pixel height does not last: setPictureBox replaces it. The position 16, 24 and the
    // width 161 stay, and the geometry tests count on them.
    DateTimePicker() : HostWindowTest({400, 200}, {16, 24, 161, 30})
    {
        // Must come before setPictureBox, which works out the host's height from this font.
        host->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
        host->setAccessibleName(QStringLiteral("最小値"));
    }
    // May be called again on the same picker; the new Create then replaces the control of the
    // earlier one.
    void make(int style)
    {
        picker.setStyle(style);
        picker.setPictureBox(host);
        picker.Create();
    }
    // Direct children only, so that widgets nested inside a control do not add to the count.
    qsizetype controlsInHost() const { return host->findChildren<QDateTimeEdit *>(Qt::FindDirectChildrenOnly).size(); }
    cDateTimePicker picker;
};

TEST_F(DateTimePicker, HostIsOneTextLinePlusEightPixels)
{
    // No Create here: handing over the host is enough to resize it.
    picker.setPictureBox(host);
    const int line = QFontMetrics(host->font()).height();
    EXPECT_EQ(host->height(), line + 8);
    // With a line of 12 pixels the host is 20 pixels high and Height gives 300 twips.
    EXPECT_EQ(picker.Height(), (line + 8) * 15);
    EXPECT_EQ(host->width(), 161);
}

TEST_F(DateTimePicker, ValueToTheSecond)
{
    EXPECT_FALSE(picker.Value().isValid()); // no control yet
    // Value has no milliseconds, so a control made at 10:00:00.700 reports 10:00:00.000, which is
    // before the clock reading. One second back keeps the comparison below true.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    make(0);
    ASSERT_TRUE(picker.hwnd());
    EXPECT_GE(picker.Value(), before); // starts at the moment it was made
    EXPECT_EQ(picker.Value().time().msec(), 0);

    const QDateTime saturday(QDate(2000, 2, 5), QTime(13, 45, 30, 250));
    ASSERT_EQ(saturday.date().dayOfWeek(), 6);
    picker.setValue(saturday);
    // The 250 milliseconds given to setValue are gone when it is read back.
    EXPECT_EQ(picker.Value(), QDateTime(QDate(2000, 2, 5), QTime(13, 45, 30)));
    EXPECT_EQ(picker.hwnd()->dateTime(), picker.Value());
    EXPECT_EQ(picker.hwnd()->text(), QStringLiteral("2000年2月5日"));
}

TEST_F(DateTimePicker, SettingOneLimitKeepsTheOther)
{
    make(0);
    // An invalid QDateTime stands for a limit that is not set.
    EXPECT_FALSE(picker.Min().isValid());
    EXPECT_FALSE(picker.Max().isValid());
    const QDateTime low(QDate(1999, 12, 31), QTime(23, 59, 59));
    const QDateTime high(QDate(2001, 1, 1), QTime(0, 0, 1));
    picker.setMin(low);
    EXPECT_EQ(picker.Min(), low);
    EXPECT_FALSE(picker.Max().isValid());
    picker.setMax(high);
    EXPECT_EQ(picker.Min(), low);
    EXPECT_EQ(picker.Max(), high);
    // Moves the low limit to 2000-01-01 23:59:59, still below the high one, so the high one has to
    // stay as it was.
    picker.setMin(low.addDays(1));
    EXPECT_EQ(picker.Max(), high);
    EXPECT_EQ(picker.hwnd()->maximumDateTime(), high);
    // A new control starts without limits.
    picker.Create();
    EXPECT_FALSE(picker.Min().isValid());
    EXPECT_FALSE(picker.Max().isValid());
}

TEST_F(DateTimePicker, StylesAndReplacedControls)
{
    struct Case {
        int style;
        // When made is false the other expectations are not looked at.
        bool made, calendar, showsDate, showsTime;
        const char *text;
    };
    // Styles 7 and -1 yield no control, and hwnd is then null.
    const Case cases[] = {
        {0, true, true, true, false, "2000年2月5日"},  {1, true, true, true, false, "2000/02/05"},
        {2, true, false, true, false, "2000年2月5日"}, {3, true, false, true, false, "2000/02/05"},
        {4, true, false, false, true, "13:45:30"},     {7, false, false, false, false, ""},
        {-1, false, false, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        make(0); // an old control that the next Create must replace
        make(c.style);
        // Zero for a refused style also proves that the old control went away, although nothing
        // took its place.
        EXPECT_EQ(controlsInHost(), c.made ? 1 : 0);
        QDateTimeEdit *control = picker.hwnd();
        ASSERT_EQ(control != nullptr, c.made);
        if (!control)
            continue;
        // A fixed moment, since a new control starts at the current time and its text could not be
        // predicted.
        picker.setValue(QDateTime(QDate(2000, 2, 5), QTime(13, 45, 30)));
        EXPECT_EQ(control->calendarPopup(), c.calendar);
        EXPECT_EQ((control->displayedSections() & QDateTimeEdit::DateSections_Mask) != 0, c.showsDate);
        EXPECT_EQ((control->displayedSections() & QDateTimeEdit::TimeSections_Mask) != 0, c.showsTime);
        EXPECT_EQ(control->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(control->geometry(), QRect(QPoint(0, 0), host->size()));
        EXPECT_EQ(control->accessibleName(), QStringLiteral("最小値"));
    }
}

TEST_F(DateTimePicker, CalendarColoursReadBack)
{
    EXPECT_EQ(picker.CalendarBackColor(), 0u); // no control
    make(0);
    picker.setCalendarBackColor(0x00FFEEDD);
    picker.setCalendarForeColor(0x00112233);
    picker.setCalendarTitleBackColor(0x00800000);
    picker.setCalendarTitleForeColor(0x0000FFFF);
    picker.setCalendarTrailingColor(0x00808080);
    EXPECT_EQ(picker.CalendarBackColor(), 0x00FFEEDDu);
    EXPECT_EQ(picker.CalendarForeColor(), 0x00112233u);
    EXPECT_EQ(picker.CalendarTitleBackColor(), 0x00800000u);
    EXPECT_EQ(picker.CalendarTitleForeColor(), 0x0000FFFFu);
    EXPECT_EQ(picker.CalendarTrailingColor(), 0x00808080u);
    // 0x00BBGGRR: blue in the high byte.
    const QPalette calendar = picker.hwnd()->calendarWidget()->palette();
    // 0x00FFEEDD holds blue FF, green EE and red DD, and QColor takes red first.
    EXPECT_EQ(calendar.color(QPalette::Base), QColor(0xDD, 0xEE, 0xFF));
    // The title's background is the palette's Highlight, and the trailing days use the Disabled
    // text colour.
    EXPECT_EQ(calendar.color(QPalette::Highlight), QColor(0, 0, 0x80));
    EXPECT_EQ(calendar.color(QPalette::Disabled, QPalette::Text), QColor(0x80, 0x80, 0x80));
}

TEST_F(DateTimePicker, GeometryInTwipsAndFocus)
{
    make(0);
    // 16 pixels times 15, and below it 24 times 15.
    EXPECT_EQ(picker.Left(), 240);
    EXPECT_EQ(picker.Top(), 360);
    EXPECT_EQ(picker.Width(), 161 * 15);
    // 1507 / 15 is 100.47, so the host becomes 100 pixels wide and Width reads back 1500.
    picker.setWidth(1507); // pixels drop the fraction
    picker.setHeight(330);
    picker.setLeft(30);
    picker.setTop(45);
    EXPECT_EQ(host->geometry(), QRect(2, 3, 100, 22));
    // The control follows the host's new size without another Create.
    EXPECT_EQ(picker.hwnd()->size(), QSize(100, 22));
    EXPECT_EQ(picker.Width(), 1500);

    // Qt reports no focus widget while the window is inactive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    picker.GotFocus();
    EXPECT_EQ(QApplication::focusWidget(), picker.hwnd());
}

// Where a click lands on the character at index of the edit's text.
QPoint placeOfCharacter(QDateTimeEdit &edit, int index)
{
    auto *line = edit.findChild<QLineEdit *>();
    // The line edit tells the cursor's rectangle only for its present position, so the cursor is
    // moved to index and put back afterwards.
    const int before = line->cursorPosition();
    line->setCursorPosition(index);
    // Two pixels to the right of the cursor, so that the point lies on the character after it and
    // not on the border between two.
    const QPoint at = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
    line->setCursorPosition(before);
    return at;
}

TEST_F(DateTimePicker, DigitsTypedIntoAFieldReplaceIt)
{
    for (int style : {0, 1, 3}) {
        SCOPED_TRACE(style);
        make(style);
        QDateTimeEdit &edit = *picker.hwnd();
        // The day is the last 2 in the text, also after the year has become 2019, so lastIndexOf
        // finds it in each of the three formats.
        picker.setValue(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        picker.GotFocus();
        // Focused, the first field is taken: a new year typed over it.
        QTest::keyClicks(&edit, "2019");
        EXPECT_EQ(edit.date(), QDate(2019, 1, 2));

        // A click on the day takes it; one digit, then two.
        auto *line = edit.findChild<QLineEdit *>();
        const int day = int(edit.text().lastIndexOf(u'2'));
        QTest::mouseClick(line, Qt::LeftButton, {}, placeOfCharacter(edit, day));
        QTest::keyClicks(&edit, "9");
        EXPECT_EQ(edit.date(), QDate(2019, 1, 9));
        QTest::mouseClick(line, Qt::LeftButton, {}, placeOfCharacter(edit, int(edit.text().lastIndexOf(u'9'))));
        // The second digit joins the first: 2 and then 5 make 25, not day 5.
        QTest::keyClicks(&edit, "25");
        EXPECT_EQ(edit.date(), QDate(2019, 1, 25));

        // Left steps back to the month, which digits then replace.
        QTest::keyClick(&edit, Qt::Key_Left);
        EXPECT_EQ(edit.currentSection(), QDateTimeEdit::MonthSection);
        QTest::keyClicks(&edit, "11");
        // November has 30 days, so day 25 survives the change of month.
        EXPECT_EQ(edit.date(), QDate(2019, 11, 25));
        // The arrows up and down still count.
        QTest::keyClick(&edit, Qt::Key_Right);
        QTest::keyClick(&edit, Qt::Key_Up);
        EXPECT_EQ(edit.date(), QDate(2019, 11, 26));
    }
}

} // namespace
