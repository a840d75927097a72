/*
 * Checks cTabStrip, which places a QTabBar inside a host widget and presents it through style
 * bits, twips and a selection counted from 1. Settings may be made before the host is assigned,
 * but the bar exists, and tabs can be added, only afterwards. The fixture supplies the window, the
 * host and one strip, and can log the strip's events as texts. Tests that need a fresh state make
 * strips of their own on the same host.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "controls/WindowStyles.h"
#include "controls/cTabStrip.h"
#include "HostWindowTest.h"

namespace {

// Present in every style word tested here; the expected values add their own bits to it.
constexpr quint32 Base = WindowStyles::WS_CHILD | WindowStyles::WS_VISIBLE | WindowStyles::WS_CLIPSIBLINGS;

// A host picture box at 30, 45 (pixels, 15 twips each).
class TabStrip : public apptest::HostWindowTest {
protected:
    // At 15 twips a pixel the host's left, top, width and height read as 450, 675, 4500 and 3000.
    TabStrip() : HostWindowTest({400, 300}, {30, 45, 300, 200}) {}
    // Reads the texts from the bar itself, so the strip must have been given its host first.
    QStringList captions() const
    {
        QStringList texts;
        for (int i = 0; i < strip.hwnd()->count(); ++i)
            texts << strip.hwnd()->tabText(i);
        return texts;
    }
    // Each event with the selection its handler reads.
    void recordEvents()
    {
        // The handler sets cancel to 1, yet the tests still expect the Click that follows. The
        // logged number is the tab selected at that moment: the old one here, the new one in
        // Click.
        QObject::connect(&strip, &cTabStrip::BeforeClick, &strip, [this](qint32 &cancel) {
            EXPECT_EQ(cancel, 0);
            cancel = 1; // cannot refuse the change
            events << QStringLiteral("BeforeClick %1").arg(strip.SelectedItem());
        });
        QObject::connect(&strip, &cTabStrip::Click, &strip,
                         [this] { events << QStringLiteral("Click %1").arg(strip.SelectedItem()); });
    }
    cTabStrip strip;
    QStringList events;
};

TEST_F(TabStrip, TabsAddedRemovedClearedCountedSelected)
{
    // TabsAdd takes and returns positions counted from 0, with -1 for a refusal. SelectedItem
    // counts from 1, with 0 for no selection.
    EXPECT_EQ(strip.TabsAdd(0, QStringLiteral("a")), -1); // no control yet
    EXPECT_EQ(strip.TabsCount(), 0);
    EXPECT_EQ(strip.SelectedItem(), 0);
    strip.setPictureBox(host);
    ASSERT_TRUE(strip.hwnd());
    // Connected before the first tab is added, so that adding, selecting, removing and clearing by
    // code are all shown to stay silent.
    recordEvents();
    EXPECT_EQ(strip.SelectedItem(), 0);
    EXPECT_EQ(strip.TabsAdd(0, QStringLiteral("a")), 0);
    EXPECT_EQ(strip.TabsAdd(9, QStringLiteral("c")), 1); // past the end: appended
    // With a at 0 and c at 1, inserting at 1 pushes c to 2, which gives a, b, c. The first tab
    // added stays selected throughout.
    EXPECT_EQ(strip.TabsAdd(1, QStringLiteral("b")), 1);
    EXPECT_EQ(strip.TabsAdd(-1, QStringLiteral("x")), -1);
    EXPECT_EQ(captions(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(strip.TabsCount(), 3);
    EXPECT_EQ(strip.SelectedItem(), 1);
    strip.setSelectedItem(3);
    EXPECT_EQ(strip.SelectedItem(), 3);
    strip.setSelectedItem(7); // no such tab
    EXPECT_EQ(strip.SelectedItem(), 3);
    strip.DeselectAll();
    EXPECT_EQ(strip.SelectedItem(), 3);
    // Counts from 0, so this removes a, the first tab. A position past the end, as in the next
    // removal, is ignored.
    strip.TabsRemove(0);
    EXPECT_EQ(captions(), (QStringList{"b", "c"}));
    strip.TabsRemove(5);
    EXPECT_EQ(strip.TabsCount(), 2);
    strip.TabsClear();
    EXPECT_EQ(strip.TabsCount(), 0);
    EXPECT_EQ(strip.SelectedItem(), 0);
    // Only the user's changes are announced, as a tab control's are.
    EXPECT_EQ(events, QStringList{});
}

TEST_F(TabStrip, UserChangesRaiseBeforeClickThenClick)
{
    strip.setPictureBox(host);
    // Adding at the current count appends, which keeps the captions in the order listed.
    for (const char *caption : {"名前と場所", "サイズ", "日時"})
        strip.TabsAdd(strip.TabsCount(), QString::fromUtf8(caption));
    recordEvents();
    QTabBar *bar = strip.hwnd();
    // tabRect counts from 0, so this clicks the tab the events call 2.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(events, (QStringList{"BeforeClick 1", "Click 2"}));
    events.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center()); // the selected tab: no change
    EXPECT_EQ(events, QStringList{});
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(events, (QStringList{"BeforeClick 2", "Click 3"}));
}

TEST_F(TabStrip, StyleBitsAndPlacementReadBack)
{
    struct Case {
        const char *name;
        void (*set)(cTabStrip &);
        quint32 bits;
        qint16 placement;
        QTabBar::Shape shape;
    };
    // Unknown values (style 3, width style 1, placement 7) add no bit and behave like 0. Some
    // settings combine bits: flat buttons are 0x100 and 0x8, and the right side is 0x80 and 0x2.
    const Case cases[] = {
        {"plain", [](cTabStrip &) {}, 0, 0, QTabBar::RoundedNorth},
        {"buttons", [](cTabStrip &s) { s.setStyle(1); }, 0x100, 0, QTabBar::RoundedNorth},
        {"flat buttons", [](cTabStrip &s) { s.setStyle(2); }, 0x108, 0, QTabBar::RoundedNorth},
        {"style 3", [](cTabStrip &s) { s.setStyle(3); }, 0, 0, QTabBar::RoundedNorth},
        {"equal widths", [](cTabStrip &s) { s.setTabWidthStyle(2); }, 0x400, 0, QTabBar::RoundedNorth},
        {"width style 1", [](cTabStrip &s) { s.setTabWidthStyle(1); }, 0, 0, QTabBar::RoundedNorth},
        {"bottom", [](cTabStrip &s) { s.setPlacement(1); }, 0x2, 1, QTabBar::RoundedSouth},
        {"left", [](cTabStrip &s) { s.setPlacement(2); }, 0x80, 2, QTabBar::RoundedWest},
        {"right", [](cTabStrip &s) { s.setPlacement(3); }, 0x82, 3, QTabBar::RoundedEast},
        {"placement 7", [](cTabStrip &s) { s.setPlacement(7); }, 0, 0, QTabBar::RoundedNorth},
        {"hot tracking", [](cTabStrip &s) { s.setHotTracking(true); }, 0x1040, 0, QTabBar::RoundedNorth},
        {"multi row", [](cTabStrip &s) { s.setMultiRow(true); }, 0x200, 0, QTabBar::RoundedNorth},
        {"multi select", [](cTabStrip &s) { s.setMultiSelect(true); }, 0x4, 0, QTabBar::RoundedNorth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new strip for each case keeps the bits of one from leaking into the next.
        cTabStrip made;
        c.set(made);
        EXPECT_EQ(made.WindowStyle(), Base | c.bits); // before the control too
        made.setPictureBox(host);
        ASSERT_TRUE(made.hwnd());
        // The same word is expected again, so creating the bar must carry over what was set before
        // it existed.
        EXPECT_EQ(made.WindowStyle(), Base | c.bits);
        EXPECT_EQ(made.Placement(), c.placement);
        EXPECT_EQ(made.MultiRow(), (c.bits & 0x200) != 0);
        EXPECT_EQ(made.MultiSelect(), (c.bits & 0x4) != 0);
        EXPECT_EQ(made.hwnd()->shape(), c.shape);
        EXPECT_EQ(made.ExtendedStyle(), 0u);
    }

    cTabStrip separated;
    separated.setSeparators(true);
    separated.setPictureBox(host);
    EXPECT_EQ(separated.ExtendedStyle(), cTabStrip::TCS_EX_FLATSEPARATORS);

    // With a control, writing changes the style word and reading decodes it.
    strip.setStyle(1);
    strip.setPictureBox(host);
    const quint32 placementBits[] = {0, 0x2, 0x80, 0x82};
    // The order makes each change clear old bits: going from 3 to 1 must drop 0x80 from 0x82, and
    // going from 1 to 2 must swap 0x2 for 0x80. The 0x100 of the style has to survive all of them.
    for (qint16 placement : {3, 1, 2, 0}) {
        SCOPED_TRACE(placement);
        strip.setPlacement(placement);
        EXPECT_EQ(strip.Placement(), placement);
        EXPECT_EQ(strip.WindowStyle(), Base | 0x100 | placementBits[placement]);
    }
    strip.setMultiRow(true);
    strip.setMultiSelect(true);
    EXPECT_EQ(strip.WindowStyle(), Base | 0x100 | 0x200 | 0x4);
    strip.setMultiRow(false);
    strip.setMultiSelect(false);
    EXPECT_EQ(strip.WindowStyle(), Base | 0x100);
}

TEST_F(TabStrip, TabsAsWideAsTheirTextUnlessEqual)
{
    for (qint16 widthStyle : {0, 2}) {
        SCOPED_TRACE(widthStyle);
        cTabStrip made;
        made.setTabWidthStyle(widthStyle);
        made.setPictureBox(host);
        made.TabsAdd(0, QStringLiteral("名前と場所"));
        made.TabsAdd(1, QStringLiteral("日時"));
        const QTabBar *bar = made.hwnd();
        // The captions have five and two characters, so their widths match only when equal widths
        // are in force.
        EXPECT_EQ(bar->tabRect(0).width() == bar->tabRect(1).width(), widthStyle == 2);
        EXPECT_LT(bar->tabRect(1).right(), host->width() - 1); // not stretched over the host
    }
}

TEST_F(TabStrip, PageAreaBesideTheTabs)
{
    strip.setPictureBox(host);
    strip.TabsAdd(0, QStringLiteral("サイズ"));
    const QTabBar *bar = strip.hwnd();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, bar->height()));
    EXPECT_FLOAT_EQ(strip.ClientLeft(), 30 * 15);
    // The page area is measured from the window, not from the host. A bar 20 pixels high would put
    // its top at (45 + 20) * 15 = 975 twips and leave (200 - 20) * 15 = 2700 of height.
    EXPECT_FLOAT_EQ(strip.ClientTop(), (45 + bar->height()) * 15);
    EXPECT_FLOAT_EQ(strip.ClientWidth(), 300 * 15);
    EXPECT_FLOAT_EQ(strip.ClientHeight(), (200 - bar->height()) * 15);

    strip.setPlacement(3);
    // Moving the tabs to the right turns the existing bar upright against the host's right edge.
    // The page then gets the full height back and loses width instead.
    EXPECT_EQ(bar->geometry(), QRect(300 - bar->width(), 0, bar->width(), 200));
    EXPECT_FLOAT_EQ(strip.ClientLeft(), 30 * 15);
    EXPECT_FLOAT_EQ(strip.ClientTop(), 45 * 15);
    EXPECT_FLOAT_EQ(strip.ClientWidth(), (300 - bar->width()) * 15);
    EXPECT_FLOAT_EQ(strip.ClientHeight(), 200 * 15);

    // The control follows the host's size.
    host->resize(250, 150);
    // Checked without processing events, so the bar must follow during the host's resize itself.
    EXPECT_EQ(bar->geometry(), QRect(250 - bar->width(), 0, bar->width(), 150));
    EXPECT_FLOAT_EQ(strip.ClientHeight(), 150 * 15);
}

TEST_F(TabStrip, HostValuesMoveAndFocus)
{
    strip.setPictureBox(host);
    strip.TabsAdd(0, QStringLiteral("a"));
    EXPECT_EQ(strip.Container(), &window);
    EXPECT_EQ(strip.Font(), host->font());
    EXPECT_FLOAT_EQ(strip.Left(), 450);
    EXPECT_FLOAT_EQ(strip.Top(), 675);
    EXPECT_FLOAT_EQ(strip.Width(), 4500);
    EXPECT_TRUE(strip.Visible() && strip.Enabled());
    struct Case {
        float left, top, width, height;
        QRect place;
    };
    // Twips go in and pixels come out, and each case starts from the place the previous one left.
    // In the third, 1500 becomes 100 pixels wide, but a height of 0 leaves the old 200; the fourth
    // then sets all four.
    const Case cases[] = {
        {150, 0, 3000, 3000, {10, 45, 300, 200}}, // a top of 0 drops the rest
        {300, 600, -1, 3000, {20, 40, 300, 200}}, // as does a width of 0 or less
        {300, 600, 1500, 0, {20, 40, 100, 200}},
        {450, 750, 1500, 750, {30, 50, 100, 50}},
    };
    for (const Case &c : cases) {
        strip.Move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(host->geometry(), c.place) << c.left << ' ' << c.top << ' ' << c.width << ' ' << c.height;
    }
    EXPECT_EQ(strip.hwnd()->width(), 100);
    strip.setWidth(3000);
    // Unlike a top of 0 in Move, a left of 0 is an ordinary value here.
    strip.setLeft(0);
    strip.setTop(15);
    EXPECT_EQ(host->geometry(), QRect(0, 1, 200, 50));

    // Without an active window the application has no focus widget, and the check below would fail
    // for that reason alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    strip.SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), strip.hwnd());
    // Disabling and hiding come last, because a widget in either state cannot take the focus.
    strip.setEnabled(false);
    EXPECT_FALSE(strip.Enabled());
    strip.setVisible(false);
    EXPECT_FALSE(strip.Visible());
}

TEST_F(TabStrip, EndingTheObjectRemovesTheControl)
{
    // Held by pointer so that the strip can end before its host does.
    auto made = std::make_unique<cTabStrip>();
    made->setPictureBox(host);
    made->TabsAdd(0, QStringLiteral("a"));
    made->setPictureBox(host); // a second host replaces the control
    EXPECT_EQ(host->findChildren<QTabBar *>().size(), 1);
    made.reset();
    EXPECT_TRUE(host->findChildren<QTabBar *>().isEmpty());
    // The host must also stop passing its focus on to the bar that is gone.
    EXPECT_EQ(host->focusProxy(), nullptr);
    host->resize(100, 100); // no longer watched
    QCoreApplication::processEvents();
}

} // namespace
