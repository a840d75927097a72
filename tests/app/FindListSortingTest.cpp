/*
 * Clicks and drags the column headers of the result list and checks the order of its rows. The
 * fixture searches a fresh folder of three files before each test, so a test starts with three
 * rows and column 0 ascending. Names and sizes rank differently on purpose: a.txt has 5 bytes,
 * c.txt 100 and b.txt 3000.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"

using apptest::SearchWindowHarness;

namespace {

QStringList sorted(QStringList texts, bool descending)
{
    std::sort(texts.begin(), texts.end());
    if (descending)
        std::reverse(texts.begin(), texts.end());
    return texts;
}

// Presses on a header section, moves right by a section and a half, releases.
void dragHeader(QHeaderView *header, int logical, int byPixels)
{
    QWidget *area = header->viewport();
    const QPoint from(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                      header->height() / 2);
    const QPoint to = from + QPoint(byPixels, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    // The header treats a move as part of a drag only while a button is held, so each event names
    // the left button as down. A byPixels of 200 gives stops at 50, 100, 150 and 200.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
}

class FindListSorting : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = tree.path();
        apptest::writeFile(root, QStringLiteral("b.txt"), QByteArray(3000, 'x')); // 2KB
        apptest::writeFile(root, QStringLiteral("a.txt"), "12345");               // 5
        apptest::writeFile(root, QStringLiteral("c.txt"), QByteArray(100, 'x'));  // 100
        ui.setLocation(root);
        ui.startSearch();
        ASSERT_EQ(ui.rowCount(), 3);
    }
    // Declared before the window, so the folder is removed only after the window is gone.
    QTemporaryDir tree;
    SearchWindowHarness ui;
};

TEST_F(FindListSorting, FirstClickOnEachHeaderAndASecondClick)
{
    // The list starts on column 0 ascending, so its header's first click turns it round.
    ui.clickHeader(0);
    EXPECT_EQ(ui.column(0), (QStringList{"c.txt", "b.txt", "a.txt"}));
    ui.clickHeader(0);
    EXPECT_EQ(ui.column(0), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QHeaderView *header = ui.findList()->header();
    for (int column = 1; column < 7; ++column) {
        SCOPED_TRACE(column);
        ui.clickHeader(column);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Column 2 is left out because its texts rank as 100, 2KB, 5, while its rows go by bytes:
        // 5, 100, 3000.
        if (column != 2) {
            EXPECT_EQ(ui.column(column), sorted(ui.column(column), false));
        }
        ui.clickHeader(column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        if (column != 2) {
            EXPECT_EQ(ui.column(column), sorted(ui.column(column), true));
        }
    }
    // Sizes sort by their byte counts, not by their texts.
    ui.clickHeader(2);
    EXPECT_EQ(ui.column(2), (QStringList{"5", "100", "2KB"}));
}

TEST_F(FindListSorting, DraggedHeadersKeepTheirColumnNumbers)
{
    QHeaderView *header = ui.findList()->header();
    dragHeader(header, 2, header->sectionSize(3) + header->sectionSize(4) + 5);
    // Without a real move the clicks below would pass and prove nothing about logical against
    // visual numbers.
    ASSERT_NE(header->visualIndex(2), 2) << "the drag did not move the header";
    ui.clickHeader(2);
    EXPECT_EQ(ui.column(2), (QStringList{"5", "100", "2KB"}));
    ui.clickHeader(2);
    EXPECT_EQ(ui.column(2), (QStringList{"2KB", "100", "5"}));
}

TEST_F(FindListSorting, ANewSearchKeepsTheSortOrder)
{
    // Turns the list to descending; a search that fell back to the starting order would then show
    // a.txt first.
    ui.clickHeader(0);
    ui.startSearch();
    EXPECT_EQ(ui.column(0), (QStringList{"c.txt", "b.txt", "a.txt"}));
}

} // namespace
