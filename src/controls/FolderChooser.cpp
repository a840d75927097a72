/*
 * Shows a folder tree in a dialog and keeps the path of the folder the user confirms. The tree
 * reads from a FolderTreeModel that the dialog owns. OK goes through acceptCurrent, which checks
 * the disk again before the path is stored and the dialog closes.
 */
#include "controls/FolderChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/FolderTreeModel.h"

FolderChooser::FolderChooser(QWidget *owner, const QString &title, const QString &rootPath)
    : QDialog(owner)
    , m_model(new FolderTreeModel(rootPath, this))
{
    setObjectName(QStringLiteral("BrowseForFolder"));
    setWindowTitle(title);
    setModal(true);
    auto *prompt = new QLabel(title, this);
    prompt->setWordWrap(true);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("FolderTree"));
    m_tree->setAccessibleName(QStringLiteral("フォルダ"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setModel(m_model);
    prompt->setBuddy(m_tree);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FolderChooser::acceptCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(360, 420);

    // Expanding the root makes the view fetch the first level, and making it current gives OK a
    // folder from the start.
    const QModelIndex root = m_model->index(0, 0);
    m_tree->expand(root);
    m_tree->setCurrentIndex(root);
    m_tree->setFocus();
}

void FolderChooser::acceptCurrent()
{
    const QModelIndex current = m_tree->currentIndex();
    // Read before confirmFolder, which may delete the node that current points to.
    const QModelIndex parent = current.parent();
    // A folder removed since it was listed leaves the list; the parent is offered instead.
    if (!m_model->confirmFolder(current)) {
        m_tree->setCurrentIndex(parent.isValid() ? parent : m_model->index(0, 0));
        return;
    }
    m_chosen = m_model->pathOf(current);
    accept();
}
