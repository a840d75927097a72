#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "archive/Archiver.h"

class QAction;
class QMenu;
class QWidget;
class FindListModel;
class FindListView;
class ResultSteps;
struct ResultItem;

// What the user does with the listed results besides previewing and
// double-clicking: the list's context menu (開く, 展開して開く, フォルダーを
// 開く, フルパスをコピー, 名前をコピー, 結果を保存…), Ctrl+C on the list,
// Ctrl+S in the window, and dragging rows out.
class ResultActions : public QObject {
    Q_OBJECT
public:
    // window: owns the shortcuts and the dialogs; openSteps: the window's
    // turn of opening, shared with its double-click; ownerHandle: the
    // archivers' owner window; messageBox: the window's own messages.
    ResultActions(QWidget &window, FindListView &list, FindListModel &model, ResultSteps &openSteps,
                  std::function<quintptr()> ownerHandle, Archiver::MessageFunction messageBox);
    ~ResultActions() override;

    // The menu as it shows for the current selection; for tests and for a
    // screen reader's sake it is the one that pops up.
    QMenu &menu() { return *m_menu; }
    void showMenu(const QPoint &globalPos);

    void openSelected();
    void extractAndOpenSelected();
    void openSelectedFolders();
    void copySelectedPaths();
    void copySelectedNames();
    void saveResults();

    // Where the save dialog starts; it then keeps the folder last saved to.
    QString saveFolder() const { return m_saveFolder; }
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }

private:
    QAction *addAction(const QString &text, void (ResultActions::*slot)());
    // The selected rows in list order, as shown (for texts a user reads) or
    // in the lossless path form (for whatever finds them on disk).
    enum class Form { Shown, Path };
    QList<ResultItem> selectedItems(Form form) const;
    void prepareMenu();
    bool writeResults(const QString &path);

    QWidget &m_window;
    FindListView &m_list;
    FindListModel &m_model;
    ResultSteps &m_openSteps;
    std::function<quintptr()> m_ownerHandle;
    Archiver::MessageFunction m_messageBox;
    QMenu *m_menu = nullptr;
    QAction *m_open = nullptr;
    QAction *m_extractAndOpen = nullptr;
    QAction *m_openFolder = nullptr;
    QAction *m_copyPaths = nullptr;
    QAction *m_copyNames = nullptr;
    QAction *m_save = nullptr;
    QString m_saveFolder;
};
