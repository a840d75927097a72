#include "app/findlist/FindListModel.h"

#include "ModelConsistency.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <vector>

namespace {

ResultItem makeItem(const QString &name, const QString &folder = QStringLiteral("/data/"),
                    const QString &size = QStringLiteral("1"), const QString &tag = {})
{
    ResultItem item;
    item.text[0] = name;
    item.text[1] = folder;
    item.text[2] = size;
    item.text[3] = QStringLiteral("----A-");
    item.text[4] = QStringLiteral("2020/01/01 00:00:00");
    item.text[5] = QStringLiteral("2021/01/01 00:00:00");
    item.text[6] = QStringLiteral("2022/01/01 00:00:00");
    item.tag = tag;
    return item;
}

// The model's rows as seen by a view: one column's texts in display order.
QStringList columnTexts(const FindListModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.data(model.index(row, column)).toString());
    return texts;
}

QStringList sortedTexts(QStringList texts, bool descending)
{
    std::stable_sort(texts.begin(), texts.end(), [descending](const QString &a, const QString &b) {
        const int c = QString::compare(a, b);
        return descending ? c > 0 : c < 0;
    });
    return texts;
}

class FindListModelTest : public ::testing::Test {
protected:
    // Every column orders these rows differently, and text order is not
    // value order ("10" before "9", capitals before small letters).
    void addVariedRows(FindListModel &model)
    {
        const struct {
            const char *name, *folder, *size, *attrs, *created, *updated, *accessed;
        } rows[] = {
            {"beta.txt", "/b/", "10", "R---A-", "2020/05/01 10:00:00", "2021/01/02 00:00:00", "2022/03/01 00:00:00"},
            {"Alpha.txt", "/c/", "9", "----A-", "2019/12/31 23:59:59", "2021/01/01 00:00:00", "2022/01/01 00:00:00"},
            {"gamma", "/a/", "<Dir>", "----D-", "2020/05/01 09:00:00", "2020/06/01 00:00:00", "2022/02/01 00:00:00"},
            {"alpha.txt", "/a/b/", "2KB", "-H--A-", "2021/01/01 00:00:00", "2019/01/01 00:00:00", "2021/12/31 00:00:00"},
        };
        for (const auto &r : rows) {
            ResultItem item;
            const char *texts[] = {r.name, r.folder, r.size, r.attrs, r.created, r.updated, r.accessed};
            for (int c = 0; c < FindListModel::ColumnCount; ++c)
                item.text[c] = QString::fromUtf8(texts[c]);
            model.addItem(item);
        }
        model.flushPending();
    }
};

TEST_F(FindListModelTest, HeadersWidthsAlignmentAndTag)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    const char *headers[] = {"ファイル名", "フォルダ", "サイズ", "属性", "作成日時", "更新日時", "アクセス日時"};
    const int widths[] = {1440, 1440, 700, 500, 1440, 1440, 1440};
    ASSERT_EQ(model.columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
        EXPECT_EQ(FindListModel::firstColumnWidthsTwips()[size_t(c)], widths[c]);
    }

    model.addItem(makeItem(QStringLiteral("docs/readme.txt"), QStringLiteral("/x/a.lzh"), QStringLiteral("5"),
                           QStringLiteral("LZH")));
    model.addItem(makeItem(QStringLiteral("plain.txt")));
    model.flushPending();
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        const QVariant alignment = model.data(model.index(0, c), Qt::TextAlignmentRole);
        if (c == FindListModel::SizeColumn) {
            EXPECT_EQ(alignment.toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        }
        else
            EXPECT_FALSE(alignment.toInt() & Qt::AlignRight);
    }
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("/x/a.lzh"));
    EXPECT_EQ(model.data(model.index(0, 0), FindListModel::TagRole).toString(), QStringLiteral("LZH"));
    EXPECT_EQ(model.itemAt(0).tag, QStringLiteral("LZH"));
    EXPECT_TRUE(model.itemAt(1).tag.isEmpty());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST_F(FindListModelTest, RowsBecomeVisibleOnlyWhenFlushed)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    model.setFlushInterval(60000);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    for (int i = 0; i < 3; ++i)
        model.addItem(makeItem(QStringLiteral("f%1").arg(i)));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.pendingCount(), 3);
    EXPECT_FALSE(model.index(0, 0).isValid());

    model.flushPending();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.pendingCount(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);

    model.flushPending();
    EXPECT_EQ(inserted.count(), 1);

    // A flush right after another waits for the delay; the next search's
    // first rows show at once.
    model.addItem(makeItem(QStringLiteral("f3")));
    EXPECT_FALSE(model.flushPendingIfDue());
    EXPECT_EQ(model.rowCount(), 3);
    model.clear();
    model.addItem(makeItem(QStringLiteral("g0")));
    EXPECT_TRUE(model.flushPendingIfDue());
    EXPECT_EQ(model.rowCount(), 1);
}

// Size, attribute and tag texts are kept once each under a 16-bit number;
// beyond that many distinct ones every cell must still read back exactly.
TEST_F(FindListModelTest, MoreDistinctCodedTextsThanNumbersReadBackExactly)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    constexpr int rows = 70000;
    for (int i = 0; i < rows; ++i) {
        ResultItem item = makeItem(QStringLiteral("f%1").arg(i), QStringLiteral("/d/"), QStringLiteral("s%1").arg(i),
                                   QStringLiteral("T%1").arg(i));
        item.text[3] = QStringLiteral("a%1").arg(i);
        model.addItem(std::move(item));
    }
    model.flushPending();
    ASSERT_EQ(model.rowCount(), rows);
    for (int i : {0, 1, 65533, 65534, 65535, 69999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.textAt(i, 2), QStringLiteral("s%1").arg(i));
        EXPECT_EQ(model.textAt(i, 3), QStringLiteral("a%1").arg(i));
        EXPECT_EQ(model.tagAt(i), QStringLiteral("T%1").arg(i));
        EXPECT_EQ(model.itemAt(i).text[0], QStringLiteral("f%1").arg(i));
    }
}

// Dates of the usual form are kept as numbers: every date text, of that form
// or not, must read back as it came and sort as the texts do.
TEST_F(FindListModelTest, DateTextsOfAnyFormReadBackAndSortAsTexts)
{
    QStringList dates{"",
                      "0000/00/00 00:00:00",
                      "9999/99/99 99:99:99",
                      "2020/01/01 00:00:00",
                      "2020/01/01 00:00:00",
                      "-5/01/01 00:00:00",
                      "10000/01/01 00:00:00",
                      "2020/1/01 00:00:00",
                      "2020-01-01 00:00:00",
                      "2020/01/01 00:00:0x",
                      "２０２０/01/01 00:00:00",
                      "2020/01/01 00:00:00 "};
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        dates.append(QStringLiteral("%1/%2/%3 %4:%5:%6")
                         .arg(1980 + random.bounded(60))
                         .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                         .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'))
                         .arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                         .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                         .arg(random.bounded(60), 2, 10, QLatin1Char('0')));
    }
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        FindListModel model;
        const ConsistencyWatch watch(model);
        for (int i = 0; i < dates.size(); ++i) {
            ResultItem item = makeItem(QStringLiteral("f%1").arg(i));
            // Each date column gets the texts in another order.
            for (int e = 0; e < 3; ++e)
                item.text[4 + e] = dates[(i + e * 5) % dates.size()];
            model.addItem(std::move(item));
        }
        model.flushPending();
        const QStringList unsorted = columnTexts(model, 4 + d);
        for (int i = 0; i < dates.size(); ++i)
            ASSERT_EQ(unsorted[i], dates[(i + d * 5) % dates.size()]) << i;
        EXPECT_EQ(model.itemAt(1).text[4 + d], unsorted[1]);
        model.SortListByColumn(5 + d);
        EXPECT_EQ(columnTexts(model, 4 + d), sortedTexts(unsorted, false));
        model.SortListByColumn(5 + d);
        EXPECT_EQ(columnTexts(model, 4 + d), sortedTexts(unsorted, true));
        // Both clicks keep rows of one date in the order of their names, by
        // which the first click sorted before it sorted by the date.
        QStringList tiedNames;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.textAt(row, 4 + d) == QStringLiteral("2020/01/01 00:00:00"))
                tiedNames.append(model.textAt(row, 0));
        }
        ASSERT_EQ(tiedNames.size(), 2);
        EXPECT_LT(tiedNames[0], tiedNames[1]);
    }
}

TEST_F(FindListModelTest, LingeringRowsAreShownByTheTimer)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    model.setFlushInterval(10);
    model.addItem(makeItem(QStringLiteral("late")));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&model] { return model.rowCount() == 1; }));
}

TEST_F(FindListModelTest, FirstClickOnEachHeaderAndSecondClickReverses)
{
    for (int n = 1; n <= FindListModel::ColumnCount; ++n) {
        SCOPED_TRACE(n);
        FindListModel model;
        const ConsistencyWatch watch(model);
        addVariedRows(model);
        const QStringList unsorted = columnTexts(model, n - 1);
        EXPECT_FALSE(model.isSorted());

        // The list starts as column 0 ascending, so "ファイル名" first sorts descending.
        const bool firstDescending = n == 1;
        model.SortListByColumn(n);
        EXPECT_TRUE(model.isSorted());
        EXPECT_EQ(model.sortColumn(), n - 1);
        EXPECT_EQ(model.sortOrder(), firstDescending ? 1 : 0);
        EXPECT_EQ(columnTexts(model, n - 1), sortedTexts(unsorted, firstDescending));

        model.SortListByColumn(n);
        EXPECT_EQ(model.sortOrder(), firstDescending ? 0 : 1);
        EXPECT_EQ(columnTexts(model, n - 1), sortedTexts(unsorted, !firstDescending));
    }
}

TEST_F(FindListModelTest, SortComparesCodeUnitsAndKeepsRowsTogether)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    addVariedRows(model);
    model.SortListByColumn(3);
    EXPECT_EQ(columnTexts(model, 2), (QStringList{"10", "2KB", "9", "<Dir>"}));
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"beta.txt", "alpha.txt", "Alpha.txt", "gamma"}));
    model.SortListByColumn(2);
    model.SortListByColumn(1);
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"Alpha.txt", "alpha.txt", "beta.txt", "gamma"}));
    EXPECT_EQ(model.itemAt(0).text[1], QStringLiteral("/c/"));
}

TEST_F(FindListModelTest, SortIsStableAndTheOldKeyOrdersTies)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    const char *rows[][2] = {{"b", "/x/"}, {"a", "/y/"}, {"c", "/x/"}, {"a", "/x/"}};
    for (const auto &r : rows)
        model.addItem(makeItem(QString::fromUtf8(r[0]), QString::fromUtf8(r[1])));
    model.flushPending();

    // Setting the sorted flag sorts by name ascending first; the folder sort
    // then keeps that order among rows of one folder.
    model.SortListByColumn(2);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{"/x/", "/x/", "/x/", "/y/"}));
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "b", "c", "a"}));

    model.SortListByColumn(2);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{"/y/", "/x/", "/x/", "/x/"}));
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "a", "b", "c"}));
}

TEST_F(FindListModelTest, ClearKeepsSortStateAndNewRowsGoToTheirSortedPlace)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    addVariedRows(model);
    model.SortListByColumn(1);
    model.SortListByColumn(1);
    ASSERT_EQ(model.sortOrder(), 0);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.pendingCount(), 0);
    EXPECT_TRUE(model.isSorted());
    EXPECT_EQ(model.sortColumn(), 0);
    EXPECT_EQ(model.sortOrder(), 0);

    for (const char *name : {"m", "c", "x"})
        model.addItem(makeItem(QString::fromUtf8(name), QStringLiteral("/first/")));
    model.flushPending();
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"c", "m", "x"}));
    for (const char *name : {"a", "m", "z"})
        model.addItem(makeItem(QString::fromUtf8(name), QStringLiteral("/second/")));
    model.flushPending();
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "c", "m", "m", "x", "z"}));
    // A new row with a listed row's text comes after it.
    EXPECT_EQ(model.itemAt(2).text[1], QStringLiteral("/first/"));
    EXPECT_EQ(model.itemAt(3).text[1], QStringLiteral("/second/"));
}

// A column click during a search: rows keep arriving in batches while the
// user re-sorts; the selection and held indexes must follow their rows.
TEST_F(FindListModelTest, ResortWhileRowsArriveKeepsSelectionAndPersistentIndexes)
{
    FindListModel model;
    const ConsistencyWatch watch(model);
    model.setFlushInterval(0);
    // Checks every signal and count the model gives against what it reports.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(600, 300);
    view.show();

    int next = 0;
    auto addBatch = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            // Names, folders and sizes in different orders, with ties.
            model.addItem(makeItem(QStringLiteral("n%1").arg((next * 7919) % 1000, 4, 10, QChar(u'0')),
                                   QStringLiteral("/d%1/").arg(next % 13), QString::number(next % 97)));
        }
        model.flushPending();
        QCoreApplication::processEvents();
    };
    addBatch(50);

    const QStringList chosen = {model.itemAt(3).text[0], model.itemAt(17).text[0], model.itemAt(40).text[0]};
    view.selectionModel()->setCurrentIndex(model.index(17, 2), QItemSelectionModel::NoUpdate);
    for (int row : {3, 17, 40})
        view.selectionModel()->select(model.index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPersistentModelIndex held(model.index(40, 5));

    for (int round = 0; round < 30; ++round) {
        model.SortListByColumn(1 + round % 3);
        addBatch(37 + round);
        // Half-arrived rows may still be pending when the user clicks.
        model.addItem(makeItem(QStringLiteral("pending%1").arg(round)));

        ASSERT_TRUE(held.isValid());
        EXPECT_EQ(model.itemAt(held.row()).text[0], chosen[2]);
        EXPECT_EQ(held.column(), 5);
        const QModelIndex current = view.currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(model.itemAt(current.row()).text[0], chosen[1]);

        QStringList selected;
        for (const QModelIndex &index : view.selectionModel()->selectedRows()) {
            ASSERT_LT(index.row(), model.rowCount());
            selected.append(model.itemAt(index.row()).text[0]);
        }
        selected.sort();
        QStringList expected = chosen;
        expected.sort();
        EXPECT_EQ(selected, expected);
    }
    model.flushPending();
    EXPECT_EQ(model.rowCount(), next + 30);
    const int column = model.sortColumn();
    const QStringList texts = columnTexts(model, column);
    EXPECT_EQ(texts, sortedTexts(texts, model.sortOrder() == 1));
}

} // namespace

// Size texts are numbered through a table by count and unit; texts that look
// alike must never share a number.
TEST_F(FindListModelTest, EverySizeTextReadsBackExactly)
{
    QStringList sizes = {QStringLiteral("<Dir>"), QString(), QStringLiteral("02"), QStringLiteral("2049"),
                         QStringLiteral("2KB "), QStringLiteral("kb"), QStringLiteral("2kb"),
                         QStringLiteral("4294967296"), QStringLiteral("9223372036854775807")};
    for (int n = 0; n <= 2048; ++n) {
        sizes.append(QString::number(n));
        for (const char *unit : {"KB", "MB", "GB", "TB"})
            sizes.append(QString::number(n) + QLatin1String(unit));
    }
    FindListModel model;
    const ConsistencyWatch watch(model);
    for (int round = 0; round < 2; ++round) {
        for (const QString &size : sizes)
            model.addItem(makeItem(QStringLiteral("f"), QStringLiteral("/d/"), size));
    }
    model.flushPending();
    ASSERT_EQ(model.rowCount(), 2 * sizes.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        ASSERT_EQ(model.textAt(row, 2), sizes.at(row % sizes.size())) << row;
    }
}
