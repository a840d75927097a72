#pragma once

#include <QDialog>

class QTreeView;
class FolderTreeModel;

// A modal chooser of one folder below a root, over our own folder listing,
// so that folders whose names are not UTF-8 can be chosen too.
class FolderChooser : public QDialog {
    Q_OBJECT
public:
    FolderChooser(QWidget *owner, const QString &title, const QString &rootPath);

    // The chosen folder's full path once accepted; empty otherwise.
    QString chosenPath() const { return m_chosen; }

private:
    void acceptCurrent();

    FolderTreeModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QString m_chosen;
};
