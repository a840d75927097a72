#pragma once

#include <QTreeView>

#include <functional>
#include <memory>

class ColumnWidthFollower;
class QMimeData;
class FindListModel;

// The result list's view. Moving to another row with the keyboard counts as
// clicking it, as the list's item click does on Windows, so that keyboard
// users get the preview too. Enter opens the selection as a double-click
// does; the right button, the Menu key and Shift+F10 ask for the context
// menu; dragged rows carry what the drag data function makes of the
// selection.
class FindListView : public QTreeView {
    Q_OBJECT
public:
    explicit FindListView(QWidget *parent);
    ~FindListView() override;

    void setListModel(FindListModel *model);
    FindListModel *listModel() const { return m_model; }

    // Estimates the column widths from now on, as rows become visible, in
    // the view's font; clearing the rows ends it.
    void followColumnWidths();
    // The follower, when it has looked at every row, none is pending, and
    // the view's font is the one it measured with; following ends either way.
    std::unique_ptr<ColumnWidthFollower> takeFollower();

    // What a drag of the selected rows carries; the caller owns it.
    void setDragData(std::function<QMimeData *()> dragData) { m_dragData = std::move(dragData); }

signals:
    void itemClick();
    void openRequested();
    // Where the menu goes, in global coordinates.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void followVisibleRows();
    QPoint keyboardMenuPosition() const;

    FindListModel *m_model = nullptr;
    std::unique_ptr<ColumnWidthFollower> m_follower;
    std::function<QMimeData *()> m_dragData;
};

// AutoSizeColumns for the result list: reads the rows where they are stored
// and takes what the view followed while they arrived.
void AutoSizeColumns(FindListView *view);
