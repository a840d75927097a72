#pragma once

#include "app/findlist/ResultRows.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

// The result list's model: rows kept in arrival order plus a display
// permutation that sorting rearranges. Rows arrive through addItem and become
// visible in batches (flushPending, or the flush timer when a batch lingers).
class FindListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = ResultRows::ColumnCount;
    static constexpr int SizeColumn = ResultRows::SizeColumn;
    // SizeRole: the byte count of a file or archive entry (qint64); nothing
    // for a folder or where it is not known.
    enum Role { TagRole = Qt::UserRole + 1, SizeRole };

    explicit FindListModel(QObject *parent = nullptr);
    ~FindListModel() override;

    // Header texts and first widths in twips, in column order.
    static const std::array<QString, ColumnCount> &headerTexts();
    static const std::array<int, ColumnCount> &firstColumnWidthsTwips();

    // byteSize: the entry's size in bytes, -1 where it has none (a folder).
    void addItem(ResultItem item, qint64 byteSize = -1);
    // Makes every pending row visible now.
    void flushPending();
    // Flushes only when the last flush is older than the flush delay and
    // returns whether rows became visible; the flush timer shows the rest.
    // Each flush costs the tree view a relayout of every row, so a streaming
    // search must not flush faster than that.
    bool flushPendingIfDue();
    void clear();
    int pendingCount() const;

    // Rows visible in the view, addressed in the current display order.
    int itemCount() const;
    ResultItem itemAt(int row) const;
    QString textAt(int row, int column) const;
    const QString &tagAt(int row) const;
    // The rows in the order they arrived, whatever the sort; the visible ones
    // come first (itemCount of them). A pass over every row reads memory in
    // the order it was filled.
    const ResultRows &storedRows() const { return m_rows; }

    // Sorts by column n (1-based) the way a header click does: the same
    // column again reverses the order, another column sorts ascending.
    void SortListByColumn(int n);
    bool isSorted() const;
    int sortColumn() const; // 0-based
    int sortOrder() const;  // 0 ascending, 1 descending

    // The display order is a permutation of the visible rows, which are the
    // first stored ones, and a sorted list is in order. Tests assert it after
    // every change.
    bool isConsistent() const;

    // Shortest flush delay; it grows with the rows listed (1 ms per 1000).
    void setFlushInterval(int msec);
    int flushDelay() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    using RowId = ResultRows::RowId;

    struct SortKey;
    std::vector<SortKey> sortKeys(std::vector<RowId>::const_iterator first,
                                  std::vector<RowId>::const_iterator last) const;
    bool lessForSort(const SortKey &a, const SortKey &b) const;
    void sortVisibleRows();
    void reverseSortedRows();
    void mergePendingIntoOrder(RowId firstPending);
    void reorderKeepingPersistentIndexes(const std::function<void()> &reorder);

    ResultRows m_rows;
    std::vector<qint64> m_byteSizes; // by stored row
    std::vector<RowId> m_order; // display row -> stored row, visible rows only

    bool m_sorted = false;
    int m_sortColumn = 0;
    int m_sortOrder = 0;

    int m_minFlushDelay;
    QElapsedTimer m_sinceFlush;
    QTimer m_flushTimer;
};
