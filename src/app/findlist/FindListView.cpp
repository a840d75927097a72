#include "app/findlist/FindListView.h"

#include "app/findlist/ColumnWidthFollower.h"
#include "app/findlist/FindListModel.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

FindListView::FindListView(QWidget *parent) : QTreeView(parent)
{
    connect(this, &QTreeView::clicked, this, &FindListView::itemClick);
}

FindListView::~FindListView() = default;

void FindListView::setListModel(FindListModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_follower.reset();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &FindListView::followVisibleRows);
    // Rows still pending are followed too, so that the follower keeps pace
    // when the view's batches grow long.
    connect(model, &FindListModel::rowsStored, this, [this] {
        if (m_follower)
            m_follower->follow(m_model->storedRows(), m_model->storedRows().size());
    });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_follower.reset(); });
}

void FindListView::followColumnWidths()
{
    if (!m_model)
        return;
    m_follower = std::make_unique<ColumnWidthFollower>(font());
    followVisibleRows();
}

std::unique_ptr<ColumnWidthFollower> FindListView::takeFollower()
{
    std::unique_ptr<ColumnWidthFollower> follower = std::move(m_follower);
    // The coded columns are fitted from every stored row's texts, so no row
    // may be pending.
    if (follower && m_model && m_model->pendingCount() == 0
        && follower->followed() == m_model->storedRows().size() && follower->font() == font())
        return follower;
    return nullptr;
}

// Visible rows are the first stored ones, whatever the display order.
void FindListView::followVisibleRows()
{
    if (m_follower)
        m_follower->follow(m_model->storedRows(), ResultRows::RowId(m_model->itemCount()));
}

void FindListView::keyPressEvent(QKeyEvent *event)
{
    // Taken here: the window would take Enter for its default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        emit openRequested();
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit contextMenuRequested(keyboardMenuPosition());
        return;
    }
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex().row() != before.row())
        emit itemClick();
}

void FindListView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                          : keyboardMenuPosition());
}

// Below the current row's name, or at the list's top left without one.
QPoint FindListView::keyboardMenuPosition() const
{
    const QRect current = visualRect(currentIndex());
    const QPoint local = current.isValid() ? current.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(local);
}

void FindListView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    if (!m_dragData || selectionModel()->selectedRows().isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_dragData());
    // A copy is all a search result offers: a drop never moves its files.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
