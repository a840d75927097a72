/*
 * Carries out what the user does with the result list through its menu, two shortcuts and
 * dragging. The constructor builds one set of actions and shares them between the context menu,
 * the list and the window. The handlers that act on rows read the selection afresh through
 * selectedItems, in the path form for opening and in the shown form for copied text, then hand
 * over to ResultOpening or ResultTransfer. Saving ignores the selection: it sends the model's
 * whole content through ResultExport to the file chosen in a dialog.
 */
#include "app/ResultActions.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSet>

#include "app/ResultExport.h"
#include "app/ResultOpening.h"
#include "app/ResultTransfer.h"
#include "app/findlist/FindListModel.h"
#include "app/findlist/FindListView.h"
#include "search/ResultItem.h"

namespace {

// These two texts also serve as keys: the save dialog reports the chosen filter by its text, which
// saveResults compares with TsvFilter.
const QString CsvFilter = QStringLiteral("CSV (コンマ区切り) (*.csv)");
const QString TsvFilter = QStringLiteral("TSV (タブ区切り) (*.tsv *.txt)");

QString spokenText(const QString &text)
{
    QString spoken = text;
    // Cuts the mnemonic off, so 開く(&O) becomes 開く; a text without "(&" comes back whole.
    const qsizetype open = spoken.indexOf(QStringLiteral("(&"));
    if (open >= 0)
        spoken.truncate(open);
    return spoken;
}

} // namespace

ResultActions::ResultActions(QWidget &window, FindListView &list, FindListModel &model, ResultSteps &openSteps,
                             std::function<quintptr()> ownerHandle, Archiver::MessageFunction messageBox)
    : QObject(&window)
    , m_window(window)
    , m_list(list)
    , m_model(model)
    , m_openSteps(openSteps)
    , m_ownerHandle(std::move(ownerHandle))
    , m_messageBox(std::move(messageBox))
    , m_saveFolder(QDir::homePath())
{
    // The list is the menu's parent and the menu owns its actions, so Qt deletes them and the
    // destructor has nothing to do.
    m_menu = new QMenu(&list);
    m_menu->setObjectName(QStringLiteral("FindListMenu"));
    m_menu->setAccessibleName(QStringLiteral("検索結果のメニュー"));
    m_open = addAction(QStringLiteral("開く(&O)"), &ResultActions::openSelected);
    m_extractAndOpen = addAction(QStringLiteral("展開して開く(&E)"), &ResultActions::extractAndOpenSelected);
    m_openFolder = addAction(QStringLiteral("フォルダーを開く(&F)"), &ResultActions::openSelectedFolders);
    m_menu->addSeparator();
    m_copyPaths = addAction(QStringLiteral("フルパスをコピー(&C)"), &ResultActions::copySelectedPaths);
    m_copyNames = addAction(QStringLiteral("名前をコピー(&N)"), &ResultActions::copySelectedNames);
    m_menu->addSeparator();
    m_save = addAction(QStringLiteral("結果を保存…(&S)"), &ResultActions::saveResults);

    // Ctrl+C on the list only: in a text box it copies the box's text.
    m_copyPaths->setShortcut(QKeySequence::Copy);
    m_copyPaths->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut answers only while a widget that holds the action has the focus, so the
    // list must hold it besides the menu.
    m_list.addAction(m_copyPaths);
    m_save->setShortcut(QKeySequence::Save);
    m_save->setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(m_save);

    connect(&m_list, &FindListView::contextMenuRequested, this, &ResultActions::showMenu);
    // Called when the list needs drag data, so it reads the selection of that moment. Both calls
    // sort the same rows, which keeps the two forms matched item for item.
    m_list.setDragData(
        [this] { return ResultTransfer::MimeData(selectedItems(Form::Shown), selectedItems(Form::Path)); });
}

ResultActions::~ResultActions() = default;

QAction *ResultActions::addAction(const QString &text, void (ResultActions::*slot)())
{
    // The menu must exist before this is called, and the order of the calls is the order of the
    // entries.
    QAction *action = m_menu->addAction(text);
    action->setObjectName(spokenText(text));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QList<ResultItem> ResultActions::selectedItems(Form form) const
{
    QModelIndexList rows = m_list.selectionModel()->selectedRows();
    // The selection model promises no order, and its rows can come in the order they were clicked.
    // Sorting makes rows picked as 5, 2, 9 open, copy and drag as 2, 5, 9.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<ResultItem> items;
    for (const QModelIndex &row : rows)
        items << (form == Form::Path ? m_model.pathItemAt(row.row()) : m_model.itemAt(row.row()));
    return items;
}

// 開く for what is on disk, 展開して開く for archive entries: each the
// double-click's own way for its rows.
void ResultActions::prepareMenu()
{
    bool onDisk = false;
    bool inArchive = false;
    // An empty tag marks an item on disk, any other an archive entry. A mixed selection sets both
    // flags and so shows both open actions.
    for (const ResultItem &item : selectedItems(Form::Shown))
        (item.tag.isEmpty() ? onDisk : inArchive) = true;
    m_open->setVisible(onDisk);
    m_extractAndOpen->setVisible(inArchive);
    // With both kinds selected 開く is the default; with nothing selected there is none.
    m_menu->setDefaultAction(onDisk ? m_open : (inArchive ? m_extractAndOpen : nullptr));
    for (QAction *action : {m_openFolder, m_copyPaths, m_copyNames})
        action->setEnabled(onDisk || inArchive);
    m_save->setEnabled(m_model.itemCount() > 0);
}

void ResultActions::showMenu(const QPoint &globalPos)
{
    // Must come before popup, since the visible entries depend on the selection.
    prepareMenu();
    m_menu->popup(globalPos);
}

void ResultActions::openSelected()
{
    // The selection is copied into a list first, so a change to it during the loop does not
    // matter. Archive entries are passed over here and left to extractAndOpenSelected.
    for (const ResultItem &item : selectedItems(Form::Path)) {
        if (item.tag.isEmpty())
            ResultOpening::OpenResult({m_openSteps, m_ownerHandle(), m_messageBox}, item);
    }
}

void ResultActions::extractAndOpenSelected()
{
    // Each call adds to the shared steps, so a second entry waits there until the extraction of
    // the first has ended.
    for (const ResultItem &item : selectedItems(Form::Path)) {
        if (!item.tag.isEmpty())
            ResultOpening::OpenResult({m_openSteps, m_ownerHandle(), m_messageBox}, item);
    }
}

void ResultActions::openSelectedFolders()
{
    // One window per folder: a file in /a/ and an entry of the archive /a/x.zip both give "/a/",
    // which opens once.
    QSet<QString> opened;
    for (const ResultItem &item : selectedItems(Form::Path)) {
        const QString folder = ResultOpening::ContainingFolder(item);
        if (!opened.contains(folder)) {
            opened.insert(folder);
            ResultOpening::OpenContainingFolder(item, m_messageBox);
        }
    }
}

void ResultActions::copySelectedPaths()
{
    const QList<ResultItem> items = selectedItems(Form::Shown);
    // With nothing selected the clipboard keeps what it had.
    if (!items.isEmpty())
        QApplication::clipboard()->setText(ResultTransfer::PathsText(items));
}

void ResultActions::copySelectedNames()
{
    const QList<ResultItem> items = selectedItems(Form::Shown);
    if (!items.isEmpty())
        QApplication::clipboard()->setText(ResultTransfer::NamesText(items));
}

void ResultActions::saveResults()
{
    // Ctrl+S comes here without passing through showMenu, so the count is checked here too.
    if (m_model.itemCount() == 0)
        return;
    // Qt's own dialog: the same on every desktop, and reachable for tests.
    QFileDialog dialog(&m_window, QStringLiteral("結果を保存"), m_saveFolder);
    dialog.setObjectName(QStringLiteral("SaveResults"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({CsvFilter, TsvFilter});
    // Added to a name typed without a suffix: "list" is saved as "list.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("検索結果.csv"));
    // The suffix has to follow the filter because writeResults picks the format by the file name
    // alone. A name typed in full as "a.csv" is written as CSV even under the TSV filter.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString &filter) { dialog.setDefaultSuffix(filter == TsvFilter ? "tsv" : "csv"); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // Kept before the writing, so the next dialog starts in this folder even when the save fails.
    m_saveFolder = QFileInfo(path).absolutePath();
    if (!writeResults(path) && m_messageBox)
        m_messageBox(QStringLiteral("「%1」に保存できませんでした。").arg(QFileInfo(path).fileName()),
                     QStringLiteral("エラー"));
}

bool ResultActions::writeResults(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rows are fetched one at a time as they are written. No return may come between setting the
    // wait cursor and restoring it, or the cursor would stay.
    const bool written =
        ResultExport::Write(file, ResultExport::FormatOfFileName(path), m_model.itemCount(), [this](int row) {
            // The exact byte count comes from the model's role, as the size cell holds text; an
            // invalid value becomes no count and ends as an empty cell.
            const QVariant bytes = m_model.index(row, 0).data(FindListModel::SizeRole);
            return ResultExport::Row{m_model.itemAt(row),
                                     bytes.isValid() ? std::optional<qint64>(bytes.toLongLong()) : std::nullopt};
        });
    QApplication::restoreOverrideCursor();
    return written && file.commit();
}
