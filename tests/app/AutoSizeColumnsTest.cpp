#include "app/findlist/AutoSizeColumns.h"

#include "app/findlist/ColumnFit.h"

#include "app/findlist/FindListModel.h"
#include "app/findlist/FindListView.h"
#include "FoundEntries.h"
#include "ModelConsistency.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace {

using Row = FoundEntries::Row;

// Qt's own per-item width of a column, which leaves the header out.
template <typename View>
struct Probe : View {
    Probe() : View(nullptr) {}
    using View::sizeHintForColumn;
};
using ProbeView = Probe<FindListView>;

// The header never lets a section go below its minimum.
template <typename View>
int qtItemWidth(Probe<View> &view, int column)
{
    view.header()->setResizeContentsPrecision(-1);
    return std::max(view.sizeHintForColumn(column), view.header()->minimumSectionSize());
}

// What a fit gives: the items' width, or the caption's where that is wider.
template <typename View>
int fitWidth(Probe<View> &view, int column)
{
    return std::max(qtItemWidth(view, column), view.header()->sectionSizeHint(column));
}

class AutoSizeColumnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setListModel(&model);
        view.header()->setStretchLastSection(false);
        view.setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        view.resize(400, 200);
    }

    void addRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows)
            entries.add(model, row);
        model.flushPending();
    }

    FoundEntries entries;
    FindListModel model;
    const ConsistencyWatch watch{model};
    ProbeView view;
};

TEST_F(AutoSizeColumnsTest, FitsEachColumnToItsWidestItemOrItsCaption)
{
    // The widest text is not the longest one, dates differ only in their
    // digits, and most texts are narrower than their caption, which the
    // column then keeps whole.
    addRows({
        {"iiiiiiiiiiii", "/tmp/a/", 1, FileAttribute::Archive, "2020/01/01 00:00:00", "2021/11/11 11:11:11",
         "1999/12/31 23:59:59"},
        {"WWWWW", "/tmp/a/", 20, FileAttribute::ReadOnly | FileAttribute::Archive, "2020/08/08 08:08:08",
         "2021/01/01 00:00:00", "2000/01/01 00:00:00"},
        {"日本語の名前.txt", "/tmp/フォルダ/", 3, FileAttribute::ReadOnly, "2020/01/01 00:00:00",
         "2021/11/11 11:11:11", "2000/01/01 00:00:00"},
        {"x", "/tmp/a/", 7, FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive,
         "2020/01/01 00:00:00", "2021/11/11 11:11:11", "2000/01/01 00:00:00"},
    });
    view.show();
    for (const bool decorated : {false, true}) {
        view.setRootIsDecorated(decorated);
        AutoSizeColumns(&view);
        for (int c = 0; c < FindListModel::ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "column " << c << " decorated " << decorated);
            EXPECT_EQ(view.columnWidth(c), fitWidth(view, c));
        }
    }
    ASSERT_LT(qtItemWidth(view, 2), view.header()->sectionSizeHint(2));
    EXPECT_EQ(view.columnWidth(2), view.header()->sectionSizeHint(2));
}

// Hundreds of texts estimated alike: too many near-widest candidates to keep,
// so the fitting falls back to measuring them all, and must still find the
// one that shaping makes widest.
TEST_F(AutoSizeColumnsTest, ManyTextsOfAlmostOneWidth)
{
    std::vector<Row> rows;
    QByteArray letters = "AVTo.fiWy";
    for (int i = 0; i < 400 && std::next_permutation(letters.begin(), letters.end()); ++i)
        rows.push_back({letters, "/" + QByteArray::number(i) + "/"});
    addRows(rows);
    AutoSizeColumns(&view);
    EXPECT_EQ(view.columnWidth(0), fitWidth(view, 0));
    EXPECT_EQ(view.columnWidth(1), fitWidth(view, 1));
}

TEST_F(AutoSizeColumnsTest, MovedHeadersKeepTheirColumnsWidths)
{
    Row bare{"a-rather-long-file-name.txt", "/"};
    bare.described = false;
    addRows({bare});
    view.header()->moveSection(0, 5);
    AutoSizeColumns(&view);
    EXPECT_EQ(view.columnWidth(0), fitWidth(view, 0));
    EXPECT_EQ(view.columnWidth(1), fitWidth(view, 1));
}

TEST_F(AutoSizeColumnsTest, WorksOnAnyItemModel)
{
    QStandardItemModel other(0, 2);
    other.setHorizontalHeaderLabels({QStringLiteral("a very long header text"), QStringLiteral("h")});
    other.appendRow({new QStandardItem(QStringLiteral("short")), new QStandardItem(QStringLiteral("much wider text"))});
    Probe<QTreeView> plain;
    plain.setFont(view.font());
    plain.header()->setStretchLastSection(false);
    plain.setModel(&other);
    AutoSizeColumns(&plain);
    // The caption is wider than the item in the first column, narrower in the second.
    ASSERT_GT(plain.header()->sectionSizeHint(0), qtItemWidth(plain, 0));
    EXPECT_EQ(plain.columnWidth(0), plain.header()->sectionSizeHint(0));
    EXPECT_EQ(plain.columnWidth(1), fitWidth(plain, 1));
}

// Rows that arrive while the view follows their widths, over several
// blocks of rows, with the widest texts late and in every column; the fit at
// the end must equal the one that reads every row. The dates are measured
// once where the digits share one width, else one by one; a date of another
// form is kept as a text.
TEST_F(AutoSizeColumnsTest, WidthsFollowedWhileRowsArriveFitAsAFullPass)
{
    const auto rowAt = [](int i) {
        const QString date = QStringLiteral("2020/01/%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        Row row{QStringLiteral("file%1.txt").arg(i).toUtf8(), QStringLiteral("/tmp/d%1/").arg(i / 300).toUtf8(),
                quint64(i % 1000), FileAttribute::Archive, date, date, date};
        if (i == 19001)
            row = {"WWWWWWWWWWWWWWWW", "/tmp/フォルダの名前/", 999 * 1024 * 1024 + 5,
                   FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive,
                   "8888/08/08 08:08:08", "-12345/01/01 00:00:00", "0001/01/01 00:00:00"};
        if (i == 19002)
            row.name = "\xf0\x9f\x98\x80\xf0\x9f\x98\x80 beyond the table";
        return row;
    };
    struct Font {
        const char *family;
        bool tabularDigits;
    };
    const Font fonts[] = {{"IPAPGothic", true}, {"Z003", false}};
    struct Case {
        const char *what;
        bool changeFont;
        bool leaveRowsPending;
    };
    const Case cases[] = {{"followed", false, false}, {"font changed", true, false}, {"rows pending", false, true}};
    for (const Font &font : fonts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << font.family << ", " << c.what);
            model.clear();
            view.setFont(QFont(QString::fromUtf8(font.family), 9));
            ASSERT_EQ(TextWidths(view.font()).digitsAreTabular(), font.tabularDigits);
            view.followColumnWidths();
            for (int i = 0; i < 20000; ++i) {
                entries.add(model, rowAt(i));
                if (i == 4000 || (i == 19400 && !c.leaveRowsPending))
                    model.flushPending();
            }
            if (!c.leaveRowsPending)
                model.flushPending();
            if (c.changeFont)
                view.setFont(QFont(QString::fromUtf8(font.family), 12));
            AutoSizeColumns(&view);
            for (int column = 0; column < FindListModel::ColumnCount; ++column) {
                SCOPED_TRACE(column);
                EXPECT_EQ(view.columnWidth(column), fitWidth(view, column));
            }
        }
    }
}

// Following ends with the rows it reads, whether they are cleared, the model
// goes away mid-search, or the search lists nothing.
TEST_F(AutoSizeColumnsTest, FollowingEndsWithTheRows)
{
    for (int round = 0; round < 3; ++round) {
        view.followColumnWidths();
        for (int i = 0; i < 5000; ++i)
            entries.add(model, {QStringLiteral("name%1").arg(i).toUtf8(), "/"});
        model.flushPending();
        model.clear();
    }
    view.followColumnWidths();
    AutoSizeColumns(&view);
    {
        FindListModel leaving;
        view.setListModel(&leaving);
        view.followColumnWidths();
        for (int i = 0; i < 5000; ++i)
            entries.add(leaving, {QStringLiteral("name%1").arg(i).toUtf8()});
        leaving.flushPending();
        view.setListModel(&model);
    }
    addRows({{"after", "/"}});
    AutoSizeColumns(&view);
    EXPECT_EQ(view.columnWidth(0), fitWidth(view, 0));
}

TEST_F(AutoSizeColumnsTest, ListWithoutRowsKeepsItsWidths)
{
    for (int c = 0; c < FindListModel::ColumnCount; ++c)
        view.setColumnWidth(c, 50 + c);
    AutoSizeColumns(&view);
    for (int c = 0; c < FindListModel::ColumnCount; ++c)
        EXPECT_EQ(view.columnWidth(c), 50 + c);
}

} // namespace
