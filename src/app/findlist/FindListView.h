#pragma once

#include <QTreeView>

#include <memory>

class ColumnWidthFollower;
class FindListModel;

// The result list's view. Moving to another row with the keyboard counts as
// clicking it, as the list's item click does on Windows, so that keyboard
// users get the preview too.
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

signals:
    void itemClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followVisibleRows();

    FindListModel *m_model = nullptr;
    std::unique_ptr<ColumnWidthFollower> m_follower;
};

// AutoSizeColumns for the result list: reads the rows where they are stored
// and takes what the view followed while they arrived.
void AutoSizeColumns(FindListView *view);
