#pragma once

#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QByteArray>

// The folders below one root, listed through our own directory listing and
// path codec so that every name shows, whatever its bytes, and each folder's
// path gives back the bytes on disk. A folder is listed when the view first
// asks for its children. Hidden folders (a name starting with ".") and links
// are left out.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(const QString &rootPath, QObject *parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The folder's full path in the lossless form of PathCodec.
    QString pathOf(const QModelIndex &index) const;
    // False, and the folder taken out of the list, when it is no longer there.
    bool confirmFolder(const QModelIndex &index);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void listChildren(Node &node);

    std::unique_ptr<Node> m_invisibleRoot;
};
