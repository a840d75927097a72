/*
 * Checks the list model behind the search results: rows go in as raw bytes and numbers, wait as
 * pending until a flush, and come out as cell texts in display order. Column clicks are one-based
 * in SortListByColumn, while sortColumn and the model's indexes count from zero; order 0 is
 * ascending and 1 descending. Once a sort is set it outlives clear, and rows flushed later are
 * merged into their sorted places. The later tests mix sorting, flushing and a live view, because
 * selections and held indexes must follow their rows through it.
 */
#include "app/findlist/FindListModel.h"

#include "FoundEntries.h"
#include "ModelConsistency.h"
#include "TreeMaker.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTreeView>

#include <vector>

#include "platform/PathCodec.h"

namespace {

using Row = FoundEntries::Row;

// The model's rows as seen by a view: one column's texts in display order.
QStringList columnTexts(const FindListModel &model, int column)
{
    // Pending rows are left out, since rowCount covers flushed rows only.
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.data(model.index(row, column)).toString());
    return texts;
}

// Gives the order the model is measured against: QString::compare without a locale goes by UTF-16
// code units. Descending turns the comparison round instead of reversing the list, so equal texts
// keep their order in both directions.
QStringList sortedTexts(QStringList texts, bool descending)
{
    std::stable_sort(texts.begin(), texts.end(), [descending](const QString &a, const QString &b) {
        const int c = QString::compare(a, b);
        return descending ? c > 0 : c < 0;
    });
    return texts;
}

// Matches a descending sort only where no two texts are equal, because a stable sort does not turn
// ties round.
QStringList reversed(QStringList texts)
{
    std::reverse(texts.begin(), texts.end());
    return texts;
}

// Every column orders these rows differently, and text order is not value
// order ("10" before "9", capitals before small letters).
void addVariedRows(FoundEntries &entries, FindListModel &model)
{
    // The fields are name, folder, size, attributes, created, modified and accessed.
    entries.add(model, {"beta.txt", "/b/", 10, FileAttribute::ReadOnly | FileAttribute::Archive,
                        "2020/05/01 10:00:00", "2021/01/02 00:00:00", "2022/03/01 00:00:00"});
    entries.add(model, {"Alpha.txt", "/c/", 9, FileAttribute::Archive, "2019/12/31 23:59:59", "2021/01/01 00:00:00",
                        "2022/01/01 00:00:00"});
    entries.add(model, {"gamma", "/a/", 0, FileAttribute::Directory, "2020/05/01 09:00:00", "2020/06/01 00:00:00",
                        "2022/02/01 00:00:00"});
    entries.add(model, {"alpha.txt", "/a/b/", 3000, FileAttribute::Hidden | FileAttribute::Archive,
                        "2021/01/01 00:00:00", "2019/01/01 00:00:00", "2021/12/31 00:00:00"});
    // Without this the rows would still be pending, and the callers read or sort them straight
    // away.
    model.flushPending();
}

class FindListModelTest : public ::testing::Test {
protected:
    void add(const Row &row) { entries.add(model, row); }
    void addVariedRows() { ::addVariedRows(entries, model); }

    // Members are built in this order and destroyed in reverse. The watch takes the model, so it
    // has to be declared after it and goes before it.
    FoundEntries entries;
    FindListModel model;
    const ConsistencyWatch watch{model};
};

TEST_F(FindListModelTest, HeadersWidthsAlignmentAndTag)
{
    // Both tables are in column order, and the widths are in twips.
    const char *headers[] = {"ファイル名", "フォルダ", "サイズ", "属性", "作成日時", "更新日時", "アクセス日時"};
    const int widths[] = {1440, 1440, 700, 500, 1440, 1440, 1440};
    ASSERT_EQ(model.columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
        EXPECT_EQ(FindListModel::firstColumnWidthsTwips()[size_t(c)], widths[c]);
    }

    // A row found inside an archive has the archive's path as its folder and carries a tag; the
    // plain row after it has none.
    Row inArchive{"docs/readme.txt", "/x/a.lzh", 5};
    inArchive.tag = QStringLiteral("LZH");
    add(inArchive);
    add({"plain.txt"});
    model.flushPending();
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        const QVariant alignment = model.data(model.index(0, c), Qt::TextAlignmentRole);
        // Sizes alone are set to the right.
        if (c == FindListModel::SizeColumn) {
            EXPECT_EQ(alignment.toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        } else {
            EXPECT_FALSE(alignment.toInt() & Qt::AlignRight);
        }
    }
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("/x/a.lzh"));
    EXPECT_EQ(model.data(model.index(0, 0), FindListModel::TagRole).toString(), QStringLiteral("LZH"));
    EXPECT_EQ(model.itemAt(0).tag, QStringLiteral("LZH"));
    EXPECT_TRUE(model.itemAt(1).tag.isEmpty());
    // The list is flat, so a row has no children.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

// Each cell's text is made from the row's numbers and bytes as the list has
// always shown it.
TEST_F(FindListModelTest, CellTextsAreMadeFromNumbersAndBytes)
{
    struct Case {
        Row row;
        // May hold fewer than seven texts; the columns left out are not compared.
        QStringList texts; // name, folder, size, attributes, created, modified, accessed
    };
    // The size of 4096 never shows, because a folder's size cell reads <Dir>.
    Row folder{"sub", "/data/", 4096, FileAttribute::Directory};
    Row bare{"counted", "/data/", 7, FileAttribute::Archive};
    // A row that is not described leaves size and dates blank but still shows its attributes.
    bare.described = false;
    // Units are cut, not rounded: this value is one byte short of 8388608 TB and shows as
    // 8388607TB.
    Row archived{"inner/名前.txt", "/data/a.zip", 0x7FFFFFFFFFFFFFFF};
    archived.tag = QStringLiteral("ZIP");
    // The largest 64-bit value is written out in digits, without a unit.
    Row huge{"huge", "/data/x.tar", ~quint64(0)};
    huge.tag = QStringLiteral("TAR");
    // Attribute texts have six fixed places, R H S A D C, with a dash for each one not set.
    // ReadOnly, Hidden, System and Compressed together give RHS--C.
    const Case cases[] = {
        {{"a.txt", "/data/", 5}, {"a.txt", "/data/", "5", "---A--", "2020/01/01 00:00:00", "2021/01/01 00:00:00",
                                  "2022/01/01 00:00:00"}},
        {{"b", "/data/", 2049}, {"b", "/data/", "2KB"}},
        {{"c", "/data/", quint64(3) << 30}, {"c", "/data/", "3GB"}},
        {{"d", "/data/", quint64(5) << 40}, {"d", "/data/", "5TB"}},
        {folder, {"sub", "/data/", "<Dir>", "----D-"}},
        {bare, {"counted", "/data/", "", "---A--", "", "", ""}},
        {archived, {"inner/名前.txt", "/data/a.zip", "8388607TB"}},
        {huge, {"huge", "/data/x.tar", "18446744073709551615"}},
        {{"\x83\x5c\x83\x74\x83\x67", "/\x93\xfa\x96\x7b/"}, {"ソフト", "/日本/"}},
        {{"bad\xff", "/data/"}, {"bad\uFFFD"}},
        {{"old", "/data/", 1, FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System
                                   | FileAttribute::Compressed,
          "1601/01/01 00:00:00", "9999/12/31 23:59:59", "0001/01/01 00:00:00"},
         {"old", "/data/", "1", "RHS--C", "1601/01/01 00:00:00", "9999/12/31 23:59:59", "0001/01/01 00:00:00"}},
    };
    for (const Case &c : cases)
        add(c.row);
    model.flushPending();
    // No sort has been set, so row numbers equal the positions in cases.
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        const QStringList &texts = cases[row].texts;
        for (int column = 0; column < texts.size(); ++column)
            EXPECT_EQ(model.textAt(row, column), texts[column]) << "column " << column;
        const ResultItem item = model.itemAt(row);
        for (int column = 0; column < texts.size(); ++column)
            EXPECT_EQ(item.text[column], texts[column]);
    }
    // Row 4 is sub, the only row with the Directory attribute, and row 6 is the one tagged ZIP.
    EXPECT_TRUE(model.isFolderAt(4));
    EXPECT_FALSE(model.isFolderAt(6));
    EXPECT_EQ(model.tagAt(6), QStringLiteral("ZIP"));
}

// Opening goes by the path form, which gives back every name's bytes.
TEST_F(FindListModelTest, PathsOfEveryNameLeadBackToItsBytes)
{
    testsupport::RawTempDir dir;
    const QByteArray folder = dir.raw() + "/\x93\xfa\x96\x7b/";
    ASSERT_TRUE(testsupport::makeRawFolder(folder));
    // One plain name, one in Shift_JIS, one with bytes that are not valid text, and one with a
    // line break.
    const QByteArray names[] = {"plain.txt", "\x83\x5c\x83\x74\x83\x67.txt", "bad\xff\xfe", "nl\nname"};
    for (const QByteArray &name : names) {
        ASSERT_TRUE(testsupport::writeRawFile(folder + name, "x"));
        add({name, folder});
    }
    model.flushPending();
    for (int row = 0; row < model.itemCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.rawPathAt(row), folder + names[row]);
        // The shown text could not serve here: a byte that does not decode shows as U+FFFD, and
        // the original cannot be found again from that. The texts of pathItemAt are in the form
        // encodePath turns back into the same bytes.
        const ResultItem item = model.pathItemAt(row);
        EXPECT_EQ(platform::encodePath(item.text[1] + item.text[0]), folder + names[row]);
    }
}

TEST_F(FindListModelTest, RowsBecomeVisibleOnlyWhenFlushed)
{
    // A minute is far longer than the test runs, so the timer cannot show rows on its own.
    model.setFlushInterval(60000);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    for (int i = 0; i < 3; ++i)
        add({QByteArray("f") + QByteArray::number(i)});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.pendingCount(), 3);
    // A pending row has no index yet, so a view cannot reach it.
    EXPECT_FALSE(model.index(0, 0).isValid());

    model.flushPending();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.pendingCount(), 0);
    // The three rows arrive as a single insertion covering 0 to 2, not as three signals.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);

    model.flushPending();
    // Flushing with nothing pending sends no signal.
    EXPECT_EQ(inserted.count(), 1);

    // A flush right after another waits for the delay; the next search's
    // first rows show at once.
    add({"f3"});
    EXPECT_FALSE(model.flushPendingIfDue());
    EXPECT_EQ(model.rowCount(), 3);
    // Clearing also ends the wait, so the row added next is due at once despite the interval of a
    // minute.
    model.clear();
    add({"g0"});
    EXPECT_TRUE(model.flushPendingIfDue());
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(FindListModelTest, LingeringRowsAreShownByTheTimer)
{
    // Nothing calls a flush in this test; waiting lets the model's own timer do it.
    model.setFlushInterval(10);
    add({"late"});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(testsupport::waitUntil([this] { return model.rowCount() == 1; }));
}

// Sizes by their byte counts with folders after them, dates by time; names,
// folders and attributes by their texts.
TEST_F(FindListModelTest, FirstClickOnEachHeaderAndSecondClickReverses)
{
    // The size column shows that the sort does not use the text: 3000 bytes read 2KB and come
    // after 10, although by text 10 and 2KB would both stand before 9.
    const QStringList ascending[] = {
        {"Alpha.txt", "alpha.txt", "beta.txt", "gamma"},
        {"/a/", "/a/b/", "/b/", "/c/"},
        {"9", "10", "2KB", "<Dir>"},
        {"----D-", "---A--", "-H-A--", "R--A--"},
        {"2019/12/31 23:59:59", "2020/05/01 09:00:00", "2020/05/01 10:00:00", "2021/01/01 00:00:00"},
        {"2019/01/01 00:00:00", "2020/06/01 00:00:00", "2021/01/01 00:00:00", "2021/01/02 00:00:00"},
        {"2021/12/31 00:00:00", "2022/01/01 00:00:00", "2022/02/01 00:00:00", "2022/03/01 00:00:00"},
    };
    for (int n = 1; n <= FindListModel::ColumnCount; ++n) {
        SCOPED_TRACE(n);
        // A fresh model for each column, since the first click's direction depends on the sort
        // state left by earlier clicks.
        FoundEntries own;
        FindListModel m;
        const ConsistencyWatch ownWatch(m);
        ::addVariedRows(own, m);
        // The starting state of column 0 ascending is only a default; the rows stay in the order
        // they came until the first click.
        EXPECT_FALSE(m.isSorted());

        // The list starts as column 0 ascending, so "ファイル名" first sorts descending.
        const bool firstDescending = n == 1;
        m.SortListByColumn(n);
        EXPECT_TRUE(m.isSorted());
        EXPECT_EQ(m.sortColumn(), n - 1);
        EXPECT_EQ(m.sortOrder(), firstDescending ? 1 : 0);
        const QStringList &up = ascending[n - 1];
        // Reversing the expected list is valid because no column of these rows has two equal
        // texts.
        EXPECT_EQ(columnTexts(m, n - 1), firstDescending ? reversed(up) : up);

        m.SortListByColumn(n);
        EXPECT_EQ(m.sortOrder(), firstDescending ? 0 : 1);
        EXPECT_EQ(columnTexts(m, n - 1), firstDescending ? up : reversed(up));
    }
}

TEST_F(FindListModelTest, SortKeepsRowsTogether)
{
    addVariedRows();
    model.SortListByColumn(3);
    EXPECT_EQ(columnTexts(model, 2), (QStringList{"9", "10", "2KB", "<Dir>"}));
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"Alpha.txt", "beta.txt", "alpha.txt", "gamma"}));
    // Going to another column starts ascending again, so the names end up ascending here, unlike a
    // first click on them in a new list.
    model.SortListByColumn(2);
    model.SortListByColumn(1);
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"Alpha.txt", "alpha.txt", "beta.txt", "gamma"}));
    // Alpha.txt must still have its own folder, which shows that whole rows moved and not single
    // cells.
    EXPECT_EQ(model.itemAt(0).text[1], QStringLiteral("/c/"));
}

// Years the date text writes with more or fewer than four digits, or with a
// sign, sort by time, where their texts would not.
TEST_F(FindListModelTest, DatesSortByTimeAndEmptyFirst)
{
    // All three date columns get the same text, so one expected list serves for them.
    const char *times[] = {"10000/01/01 00:00:00", "-5/01/01 00:00:00", "2020/01/01 00:00:00", "0001/01/01 00:00:00",
                           "2020/01/01 00:00:01"};
    for (const char *time : times)
        add({"n", "/data/", 1, FileAttribute::Archive, QString::fromLatin1(time), QString::fromLatin1(time),
             QString::fromLatin1(time)});
    Row bare{"n"};
    // Its dates are blank, and blank ones are expected before even the year -5.
    bare.described = false;
    add(bare);
    model.flushPending();
    for (int column = 4; column < 7; ++column) {
        SCOPED_TRACE(column);
        model.SortListByColumn(column + 1);
        // A click on the column already in use flips its direction, so a second click is made only
        // if the first gave descending.
        if (model.sortOrder() != 0)
            model.SortListByColumn(column + 1);
        EXPECT_EQ(columnTexts(model, column),
                  (QStringList{"", "-5/01/01 00:00:00", "0001/01/01 00:00:00", "2020/01/01 00:00:00",
                               "2020/01/01 00:00:01", "10000/01/01 00:00:00"}));
    }
}

// Names and folders order as their shown texts do in UTF-16, whatever their
// bytes: Shift_JIS, bytes that decode to nothing, characters past U+FFFF
// (below U+E000 in UTF-16), names alike but for a "-" (before "/").
TEST_F(FindListModelTest, NamesAndFoldersSortAsTheirShownTexts)
{
    // Some names differ in bytes but show the same text, so they count as ties. In UTF-8 the
    // four-byte name would be last by bytes, but in UTF-16 it starts with a surrogate and falls
    // before U+E000.
    const QByteArray names[] = {"a", "A", "a-b", "ab", "\xef\xbc\x81", "\xf0\x9f\x98\x80", "\xee\x80\x80",
                                "\x83\x5c", "\xff", "\xfe", "\xe3\x82\xbd", "", "zz"};
    const QByteArray folders[] = {"/a/", "/a-b/", "/a/b/", "/a/b-c/", "/a/b/c.zip", "/a/b/c-d/", "/\xff/", "/\xfe/x/",
                                  "/\xef\xbc\x81/", "/\xf0\x9f\x98\x80/", "/\xee\x80\x80/", "/\x83\x5c/",
                                  "/\xe3\x82\xbd/", "/"};
    // The fixed seed gives the same rows in every run. There are 13 names and 14 folders, thus 182
    // pairs, so 400 rows are certain to include duplicates.
    QRandomGenerator random(5);
    for (int i = 0; i < 400; ++i) {
        Row row{names[random.bounded(int(std::size(names)))], folders[random.bounded(int(std::size(folders)))]};
        // A folder without a closing slash is an archive's path, so the row is tagged like one
        // found in an archive.
        if (!row.folder.endsWith('/'))
            row.tag = QStringLiteral("ZIP");
        add(row);
    }
    model.flushPending();
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        model.SortListByColumn(column + 1);
        // Needed for the names, whose first click in a new list gives descending.
        if (model.sortOrder() != 0)
            model.SortListByColumn(column + 1);
        const QStringList texts = columnTexts(model, column);
        // The texts are taken in the model's order, so equality means that sorting them again
        // moves nothing.
        EXPECT_EQ(texts, sortedTexts(texts, false));
        model.SortListByColumn(column + 1);
        EXPECT_EQ(columnTexts(model, column), sortedTexts(texts, true));
    }
}

TEST_F(FindListModelTest, SortIsStableAndTheOldKeyOrdersTies)
{
    // The two rows named a differ only in folder, and the one in /y/ came first.
    const char *rows[][2] = {{"b", "/x/"}, {"a", "/y/"}, {"c", "/x/"}, {"a", "/x/"}};
    for (const auto &r : rows)
        add({r[0], r[1]});
    model.flushPending();

    // Setting the sorted flag sorts by name ascending first; the folder sort
    // then keeps that order among rows of one folder.
    model.SortListByColumn(2);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{"/x/", "/x/", "/x/", "/y/"}));
    // By name the rows are a of /y/, a of /x/, b, c; sorting by folder then leaves a, b, c in /x/
    // followed by the a of /y/.
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "b", "c", "a"}));

    model.SortListByColumn(2);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{"/y/", "/x/", "/x/", "/x/"}));
    // Turning the folders round does not turn their ties round: /x/ still lists a, b, c.
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "a", "b", "c"}));
}

TEST_F(FindListModelTest, ClearKeepsSortStateAndNewRowsGoToTheirSortedPlace)
{
    addVariedRows();
    // The first click gives descending and the second ascending, which the assertion below makes
    // sure of.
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
        add({name, "/first/"});
    model.flushPending();
    // The rows came as m, c, x and no column was clicked since clear, so the kept sort state
    // placed them.
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"c", "m", "x"}));
    for (const char *name : {"a", "m", "z"})
        add({name, "/second/"});
    model.flushPending();
    EXPECT_EQ(columnTexts(model, 0), (QStringList{"a", "c", "m", "m", "x", "z"}));
    // A new row with a listed row's text comes after it.
    EXPECT_EQ(model.itemAt(2).text[1], QStringLiteral("/first/"));
    EXPECT_EQ(model.itemAt(3).text[1], QStringLiteral("/second/"));
}

// A column click during a search: rows keep arriving in batches while the
// user re-sorts, new folders among them; the selection and held indexes
// must follow their rows.
TEST_F(FindListModelTest, ResortWhileRowsArriveKeepsSelectionAndPersistentIndexes)
{
    model.setFlushInterval(0);
    // Checks every signal and count the model gives against what it reports.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    // Lets several rows be selected at once, which the checks below need.
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(600, 300);
    view.show();

    int next = 0;
    // 7919 shares no factor with 1000, so the names take 1000 rows to repeat: row 1 is n0919, row
    // 2 is n0838. The remainders by 13, 3 and 97 give folders and sizes their ties.
    auto addBatch = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            // Names, folders and sizes in different orders, with ties.
            add({QStringLiteral("n%1").arg((next * 7919) % 1000, 4, 10, QChar(u'0')).toUtf8(),
                 QStringLiteral("/d%1/e%2/").arg(next % 13).arg(next % 3).toUtf8(), quint64(next % 97)});
        }
        model.flushPending();
        // Lets the view work off the insertion before the next step, as it would between batches
        // of a search.
        QCoreApplication::processEvents();
    };
    addBatch(50);

    // Rows are remembered by name because their numbers change with each sort; the first 50 names
    // are all different.
    const QStringList chosen = {model.itemAt(3).text[0], model.itemAt(17).text[0], model.itemAt(40).text[0]};
    // NoUpdate sets the current index without touching the selection, which is made separately
    // below.
    view.selectionModel()->setCurrentIndex(model.index(17, 2), QItemSelectionModel::NoUpdate);
    for (int row : {3, 17, 40})
        view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Column 5 is taken on purpose: a sort must move the index to the new row and leave its column
    // alone.
    const QPersistentModelIndex held(model.index(40, 5));

    for (int round = 0; round < 30; ++round) {
        // Goes round name, folder and size, so each click changes the column.
        model.SortListByColumn(1 + round % 3);
        addBatch(37 + round);
        // Half-arrived rows may still be pending when the user clicks.
        add({QByteArray("pending") + QByteArray::number(round)});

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
        // The selected rows are compared as a set, since their order depends on the current sort.
        selected.sort();
        QStringList expected = chosen;
        expected.sort();
        EXPECT_EQ(selected, expected);
    }
    model.flushPending();
    // next counts only the rows of addBatch; the 30 are the pending rows, one for each round. That
    // is 1595 + 30 = 1625.
    EXPECT_EQ(model.rowCount(), next + 30);
    EXPECT_TRUE(model.isConsistent());
}

// A chain of folders as deep as a walk goes: the rows share the folder
// records, and a folder's text is made when it is asked for.
TEST_F(FindListModelTest, DeepChainKeepsOneRecordPerFolder)
{
    constexpr int depth = 3000;
    FolderNode::Ptr folder = FolderNode::top("/", QStringLiteral("/"));
    std::vector<QByteArray> names;
    // Keeps the byte arrays from moving as the vector grows, as entries are set from them one by
    // one.
    names.reserve(depth);
    for (int i = 0; i < depth; ++i) {
        names.push_back("d");
        FoundEntry entry;
        // Row i lies in the folder i levels below the top; only after it is added does folder step
        // one level down.
        entry.folder = folder.get();
        entry.rawName = names.back();
        entry.attributes = FileAttribute::Directory;
        model.addEntry(entry);
        folder = FolderNode::child(folder, "d");
    }
    model.flushPending();
    // 3001 folders were made with the top one, but the last has no row in it and so no record
    // here.
    EXPECT_EQ(model.storedRows().folders().size(), size_t(depth));
    // Row 2999 is 2999 levels down, hence depth - 1 repeats.
    EXPECT_EQ(model.textAt(depth - 1, 1), QStringLiteral("/") + QStringLiteral("d/").repeated(depth - 1));
    // Gives up the test's own hold on the chain, so the sort and the text below depend on what the
    // model keeps.
    folder.reset();
    model.SortListByColumn(2);
    // The top folder's text is the beginning of every other one, so it comes first in ascending
    // order.
    EXPECT_EQ(model.textAt(0, 1), QStringLiteral("/"));
    model.clear(); // lets go of the chain one record at a time
}

} // namespace
