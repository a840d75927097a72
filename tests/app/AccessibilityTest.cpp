// What a screen reader is given: the status panels read what they show, and
// both windows are windows named by their captions. Qt's offscreen platform
// sends no accessibility events; tests/desktop follows them over AT-SPI.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>

#include "AppTestSupport.h"

using apptest::SearchWindowHarness;

namespace {

// The texts of the status bar, left to right; its size grip says nothing.
QStringList panelNames(QAccessibleInterface *bar)
{
    QStringList names;
    for (int i = 0; i < bar->childCount(); ++i) {
        if (bar->child(i)->role() == QAccessible::StaticText)
            names << bar->child(i)->text(QAccessible::Name);
    }
    return names;
}

TEST(Accessibility, StatusPanelsReadWhatTheyShow)
{
    QTemporaryDir tree;
    apptest::writeFile(tree.path(), QStringLiteral("one.txt"), "1");
    apptest::writeFile(tree.path(), QStringLiteral("two.txt"), "2");
    SearchWindowHarness ui;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(ui.control<QStatusBar>("StatusBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(panelNames(bar), (QStringList{QString(), QString()}));

    ui.setLocation(tree.path());
    ui.startSearch();
    EXPECT_EQ(panelNames(bar), (QStringList{QStringLiteral("2個見つかりました。"), QStringLiteral("検索完了")}));
}

TEST(Accessibility, BothWindowsAreWindowsNamedByTheirCaptions)
{
    SearchWindowHarness ui;
    for (QWidget *window : {static_cast<QWidget *>(&ui.window()), static_cast<QWidget *>(&ui.viewer())}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::Window) << window->windowTitle().toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
    }
}

} // namespace
