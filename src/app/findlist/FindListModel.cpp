/*
 * Stores found entries as they arrive and shows them in batches through a display order that
 * sorting can rearrange. addEntry puts a row in m_rows and sees that the timer runs; flushPending
 * then adds the new ids to the end of m_order and, in a sorted list, merges them into place. The
 * row accessors and data() take a display row and look up its stored row in m_order. Sorting and
 * merging run inside reorderKeepingPersistentIndexes, so selections stay on their entries.
 */
#include "app/findlist/FindListModel.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int DefaultFlushDelayMs = 100;
constexpr int RowsPerFlushDelayMs = 1000;

} // namespace

FindListModel::FindListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_minFlushDelay(DefaultFlushDelayMs)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &FindListModel::flushPending);
}

FindListModel::~FindListModel() = default;

const std::array<QString, FindListModel::ColumnCount> &FindListModel::headerTexts()
{
    // The position in the array is the column number, so the order here must match the column
    // constants of ResultRows.
    static const std::array<QString, ColumnCount> texts = {
        QStringLiteral("ファイル名"), QStringLiteral("フォルダ"),   QStringLiteral("サイズ"),
        QStringLiteral("属性"),       QStringLiteral("作成日時"),   QStringLiteral("更新日時"),
        QStringLiteral("アクセス日時"),
    };
    return texts;
}

const std::array<int, FindListModel::ColumnCount> &FindListModel::firstColumnWidthsTwips()
{
    static const std::array<int, ColumnCount> widths = {1440, 1440, 700, 500, 1440, 1440, 1440};
    return widths;
}

void FindListModel::addEntry(const FoundEntry &entry)
{
    // append returns a zero-based id, so id 8191 completes the first step of 8192 rows and id
    // 16383 the second.
    if (m_rows.append(entry) % StoredRowsStep == StoredRowsStep - 1)
        emit rowsStored();
    // A running timer is left alone: restarting it for each entry would put off the flush for as
    // long as entries keep coming.
    if (!m_flushTimer.isActive())
        m_flushTimer.start(flushDelay());
}

void FindListModel::flushPending()
{
    m_flushTimer.stop();
    // Shown rows are always the first stored ones, so the count shown is also the first pending
    // id. With 5 shown and 8 stored, rows 5 to 7 are inserted.
    const RowId first = RowId(m_order.size());
    const RowId end = m_rows.size();
    if (first == end)
        return;
    // Started before the insertion, so the time the views spend on it counts towards the delay.
    m_sinceFlush.start();
    // The rows go in at the end even in a sorted list, because an insertion can only announce one
    // contiguous range. Their scattered sorted places follow as a layout change.
    beginInsertRows({}, int(first), int(end - 1));
    for (RowId id = first; id < end; ++id)
        m_order.push_back(id);
    endInsertRows();
    // New rows go to their sorted place, so a sorted list stays sorted while
    // a search keeps adding to it.
    if (m_sorted)
        reorderKeepingPersistentIndexes([this, first] { mergePendingIntoOrder(first); });
}

bool FindListModel::flushPendingIfDue()
{
    if (pendingCount() == 0)
        return false;
    // The clock is invalid until the first flush and again after clear(), so the first rows of a
    // search show at once.
    if (m_sinceFlush.isValid() && m_sinceFlush.elapsed() < flushDelay())
        return false;
    flushPending();
    return true;
}

void FindListModel::clear()
{
    // The sort column and direction outlast clearing, so rows added later are sorted the same way.
    m_flushTimer.stop();
    m_sinceFlush.invalidate();
    beginResetModel();
    m_rows.clear();
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    m_order = decltype(m_order)();
    endResetModel();
}

int FindListModel::pendingCount() const
{
    return int(m_rows.size() - m_order.size());
}

int FindListModel::itemCount() const
{
    return int(m_order.size());
}

ResultItem FindListModel::itemAt(int row) const
{
    Q_ASSERT(row >= 0 && row < itemCount());
    return m_rows.item(m_order[size_t(row)]);
}

ResultItem FindListModel::pathItemAt(int row) const
{
    Q_ASSERT(row >= 0 && row < itemCount());
    return m_rows.pathItem(m_order[size_t(row)]);
}

QString FindListModel::textAt(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < itemCount() && column >= 0 && column < ColumnCount);
    return m_rows.text(m_order[size_t(row)], column);
}

const QString &FindListModel::tagAt(int row) const
{
    Q_ASSERT(row >= 0 && row < itemCount());
    return m_rows.tag(m_order[size_t(row)]);
}

bool FindListModel::isFolderAt(int row) const
{
    Q_ASSERT(row >= 0 && row < itemCount());
    return m_rows.isFolderOnDisk(m_order[size_t(row)]);
}

QByteArray FindListModel::rawPathAt(int row) const
{
    Q_ASSERT(row >= 0 && row < itemCount());
    return m_rows.rawFullPath(m_order[size_t(row)]);
}

void FindListModel::SortListByColumn(int n)
{
    if (n < 1 || n > ColumnCount)
        return;
    reorderKeepingPersistentIndexes([this, n] {
        // Setting the flag sorts by the old key first; with a stable sort
        // that decides the order of rows the new key ties.
        if (!m_sorted) {
            // Column 0 counts as the current key from the start, so a first call with n = 3 sorts
            // by column 0 and then by column 2, while a first call with n = 1 sorts ascending and
            // then turns to descending.
            m_sorted = true;
            sortVisibleRows();
        }
        if (n == m_sortColumn + 1) {
            m_sortOrder = 1 - m_sortOrder;
            reverseSortedRows();
            return;
        }
        // Both fields must be set before the sort, which reads them.
        m_sortOrder = 0;
        m_sortColumn = n - 1;
        sortVisibleRows();
    });
}

// The rows are sorted by this column already: the stable sort the other way
// round is the reversed order with each run of equal keys turned back.
void FindListModel::reverseSortedRows()
{
    const RowOrder order(m_rows, m_sortColumn);
    // Keys a1 a2 b3 become b3 a2 a1 here, and turning back each run gives b3 a1 a2, with ties in
    // their earlier order. This takes one pass of key comparisons instead of a sort.
    std::reverse(m_order.begin(), m_order.end());
    auto runStart = m_order.begin();
    while (runStart != m_order.end()) {
        const RowOrder::Key key = order.keyOf(*runStart);
        // The search starts after runStart, so a run has at least one row and the loop moves on.
        auto runEnd = std::find_if(runStart + 1, m_order.end(),
                                   [&](RowId id) { return RowOrder::compare(order.keyOf(id), key) != 0; });
        std::reverse(runStart, runEnd);
        runStart = runEnd;
    }
}

bool FindListModel::isSorted() const
{
    return m_sorted;
}

int FindListModel::sortColumn() const
{
    return m_sortColumn;
}

int FindListModel::sortOrder() const
{
    return m_sortOrder;
}

bool FindListModel::isConsistent() const
{
    const QString problem = consistencyProblem();
    if (!problem.isEmpty())
        qWarning("FindListModel: %s", qPrintable(problem));
    return problem.isEmpty();
}

QString FindListModel::consistencyProblem() const
{
    if (m_order.size() > m_rows.size())
        return QStringLiteral("more rows shown (%1) than stored (%2)").arg(m_order.size()).arg(m_rows.size());
    std::vector<bool> seen(m_order.size(), false);
    for (size_t row = 0; row < m_order.size(); ++row) {
        const RowId id = m_order[row];
        // This also keeps the index into seen within range. Once all ids are below the row count
        // and none repeats, every shown row is accounted for, so a left-out row needs no check of
        // its own.
        if (id >= m_order.size())
            return QStringLiteral("row %1 shows stored row %2, which is still pending").arg(row).arg(id);
        if (seen[id])
            return QStringLiteral("stored row %1 is shown twice").arg(id);
        seen[id] = true;
    }
    if (!m_sorted)
        return {};
    const RowOrder order(m_rows, m_sortColumn);
    for (size_t row = 1; row < m_order.size(); ++row) {
        const int c = order.compare(m_order[row - 1], m_order[row]);
        // Equal keys pass in either direction; the order among ties is not checked.
        if (m_sortOrder == 0 ? c > 0 : c < 0)
            return QStringLiteral("rows %1 and %2 are out of order by column %3").arg(row - 1).arg(row).arg(m_sortColumn);
    }
    return {};
}

void FindListModel::setFlushInterval(int msec)
{
    // A timer already running keeps its interval; the new value counts from its next start.
    m_minFlushDelay = msec;
}

int FindListModel::flushDelay() const
{
    // Integer division: up to 100,999 rows the default 100 ms holds, and 250,000 rows give 250 ms.
    return std::max(m_minFlushDelay, itemCount() / RowsPerFlushDelayMs);
}

// Makes one key per row up front, in display order, which is what lets the stable sorts keep the
// current order of ties.
std::vector<RowOrder::Key> FindListModel::sortKeys(const RowOrder &order) const
{
    std::vector<RowOrder::Key> keys;
    keys.reserve(m_order.size());
    for (RowId id : m_order)
        keys.push_back(order.keyOf(id));
    return keys;
}

bool FindListModel::lessForSort(const RowOrder::Key &a, const RowOrder::Key &b) const
{
    const int c = RowOrder::compare(a, b);
    // Equal keys give false both ways, as the standard algorithms require, so descending order
    // keeps ties in place too.
    return m_sortOrder == 0 ? c < 0 : c > 0;
}

void FindListModel::sortVisibleRows()
{
    const RowOrder order(m_rows, m_sortColumn);
    std::vector<RowOrder::Key> keys = sortKeys(order);
    std::stable_sort(keys.begin(), keys.end(),
                     [this](const RowOrder::Key &a, const RowOrder::Key &b) { return lessForSort(a, b); });
    for (size_t row = 0; row < keys.size(); ++row)
        m_order[row] = keys[row].id;
}

// Expects the first firstPending rows of m_order to be in order already and the new ones behind
// them, as flushPending leaves them. Only the new part is sorted, then both parts are merged,
// which spares sorting the whole list for each batch.
void FindListModel::mergePendingIntoOrder(RowId firstPending)
{
    const auto less = [this](const RowOrder::Key &a, const RowOrder::Key &b) { return lessForSort(a, b); };
    // New folders take their places among the old, whose order stays.
    const RowOrder order(m_rows, m_sortColumn);
    std::vector<RowOrder::Key> keys = sortKeys(order);
    const auto middle = keys.begin() + firstPending;
    std::stable_sort(middle, keys.end(), less);
    // Listed rows stay ahead of new rows with the same text.
    std::inplace_merge(keys.begin(), middle, keys.end(), less);
    for (size_t row = 0; row < keys.size(); ++row)
        m_order[row] = keys[row].id;
}

void FindListModel::reorderKeepingPersistentIndexes(const std::function<void()> &reorder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since views may create persistent indexes in answer to it. The stored
    // ids are noted before the reorder because display rows mean something else afterwards.
    const QModelIndexList from = persistentIndexList();
    std::vector<RowId> ids;
    ids.reserve(size_t(from.size()));
    for (const QModelIndex &index : from)
        ids.push_back(m_order[size_t(index.row())]);

    // The callback may only permute m_order: a changed set of rows would break the id lookup
    // below.
    reorder();

    if (!from.isEmpty()) {
        // Visible rows are the first stored ones, so ids index this directly.
        std::vector<int> rowOf(m_order.size());
        // Inverts the order once, so each index is then a plain lookup. An index on display row 2
        // showing stored row 7 moves to row 0 if 7 is now first.
        for (size_t row = 0; row < m_order.size(); ++row)
            rowOf[m_order[row]] = int(row);
        QModelIndexList to;
        to.reserve(from.size());
        for (qsizetype i = 0; i < from.size(); ++i)
            to.append(createIndex(rowOf[ids[size_t(i)]], from[i].column()));
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FindListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : itemCount();
}

int FindListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags FindListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Dragged rows carry what the view makes of them (FindListView).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QVariant FindListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= itemCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case TagRole:
        return tagAt(index.row());
    case SizeRole: {
        const RowId id = m_order[size_t(index.row())];
        // A count above INT64_MAX would turn negative as qint64. The empty value keeps an unknown
        // size apart from a real 0.
        if (m_rows.isFolderOnDisk(id) || !m_rows.described(id) || m_rows.byteCount(id) > quint64(INT64_MAX))
            return {};
        return qint64(m_rows.byteCount(id));
    }
    default:
        return {};
    }
}

QVariant FindListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return headerTexts()[size_t(section)];
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}
