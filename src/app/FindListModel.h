#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <vector>

// One listed entry: the seven column texts and the tag (the archive kind of an
// entry inside an archive, empty for disk entries).
struct ResultItem {
    QString text[7];
    QString tag;
};

// The result list's model: a plain vector of rows plus a sort permutation.
// Rows arrive through addItem and become visible in batches (flushPending).
class FindListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FindListModel(QObject *parent = nullptr);

    void addItem(ResultItem item);
    void flushPending();
    void clear();

    int itemCount() const;                 // rows visible in the view
    const ResultItem &itemAt(int row) const; // in the current display order

    // Sorts by column n (1-based) the way a header click does: the same
    // column again reverses the order, another column sorts ascending.
    void SortListByColumn(int n);
    bool isSorted() const;
    int sortColumn() const;   // 0-based
    int sortOrder() const;    // 0 ascending, 1 descending

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
