#pragma once

#include <QTreeView>

// The result list's view. Moving to another row with the keyboard counts as
// clicking it, as the list's item click does on Windows, so that keyboard
// users get the preview too.
class FindListView : public QTreeView {
    Q_OBJECT
public:
    explicit FindListView(QWidget *parent);

signals:
    void itemClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
