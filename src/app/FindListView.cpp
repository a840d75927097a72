/*
 * Turns mouse clicks and keyboard moves to another row into one itemClick signal.
 */
#include "FindListView.h"

#include <QKeyEvent>

FindListView::FindListView(QWidget *parent) : QTreeView(parent)
{
    connect(this, &QTreeView::clicked, this, &FindListView::itemClick);
}

void FindListView::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class handles the key and moves the current index.
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex().row() != before.row())
        emit itemClick();
}
