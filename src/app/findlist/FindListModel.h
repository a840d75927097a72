#pragma once

#include "app/findlist/ResultRows.h"
#include "app/findlist/RowOrder.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

// The result list's model: rows kept in arrival order plus a display
// permutation that sorting rearranges. Rows arrive through addEntry and become
// visible in batches (flushPending, or the flush timer when a batch lingers).
// A cell's text is made when it is asked for.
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

    void addEntry(const FoundEntry &entry);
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
    // The seven texts as shown, and the tag.
    ResultItem itemAt(int row) const;
    // The same with the name and folder in the lossless path form, for
    // whatever opens the entry by its path.
    ResultItem pathItemAt(int row) const;
    QString textAt(int row, int column) const;
    const QString &tagAt(int row) const;
    // A folder on disk (listed with the size "<Dir>").
    bool isFolderAt(int row) const;
    // The entry's bytes on disk: its folder's path and its name (for an
    // entry inside an archive, the archive's path and the inner name).
    QByteArray rawPathAt(int row) const;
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
    // every change; consistencyProblem says which rule broke.
    bool isConsistent() const;
    QString consistencyProblem() const;

    // Shortest flush delay; it grows with the rows listed (1 ms per 1000).
    void setFlushInterval(int msec);
    int flushDelay() const;

    // Rows are stored (visible or not) in steps of this many between signals.
    static constexpr int StoredRowsStep = 8192;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Another StoredRowsStep rows are stored, visible or still pending.
    void rowsStored();

private:
    using RowId = ResultRows::RowId;

    std::vector<RowOrder::Key> sortKeys(const RowOrder &order) const;
    bool lessForSort(const RowOrder::Key &a, const RowOrder::Key &b) const;
    void sortVisibleRows();
    void reverseSortedRows();
    void mergePendingIntoOrder(RowId firstPending);
    void reorderKeepingPersistentIndexes(const std::function<void()> &reorder);

    ResultRows m_rows;
    std::vector<RowId> m_order; // display row -> stored row, visible rows only

    bool m_sorted = false;
    int m_sortColumn = 0;
    int m_sortOrder = 0;

    int m_minFlushDelay;
    QElapsedTimer m_sinceFlush;
    QTimer m_flushTimer;
};
