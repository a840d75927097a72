/*
 * Writes file trees for tests, starts the viewer and search windows against a temporary cache
 * folder, and drives them with simulated mouse, key and input-method events. The harness looks
 * widgets up by object name at each call and reads results back from the list's model. Its
 * constructor changes the process environment and its destructor puts the old value back, so
 * harnesses that overlap must end in reverse order. A failed assertion in a void helper ends only
 * that helper; the calling test runs on.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/findlist/FindListModel.h"

namespace apptest {

void writeFile(const QString &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = root + u'/' + relativePath;
    // mkpath also succeeds when the folder exists, so several files can share one.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

void makeFolder(const QString &root, const QString &relativePath)
{
    ASSERT_TRUE(QDir().mkpath(root + u'/' + relativePath));
}

void writeFileGrid(const QString &root, int folders, int filesPerFolder, const QString &pattern,
                   const QByteArray &content)
{
    // Each arg() fills the lowest-numbered marker left: "d%1/f%2.txt" with f = 1 and i = 0 becomes
    // "d1/f0.txt".
    for (int f = 0; f < folders; ++f) {
        for (int i = 0; i < filesPerFolder; ++i)
            writeFile(root, pattern.arg(f).arg(i), content);
    }
}

QStringList workFoldersIn(const QString &cache)
{
    return QDir(cache + QStringLiteral("/vemo-search")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

MessageBoxAnswerer::MessageBoxAnswerer()
{
    // A modal box blocks its caller in a nested event loop, so the answer has to come from a
    // timer, which still fires there.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Text is kept before the click, since the click may close and destroy the box.
        m_answered << box->windowTitle() + u'|' + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    m_timer.start(10);
}

QDialog *shownFolderChooser()
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == QStringLiteral("BrowseForFolder") ? qobject_cast<QDialog *>(modal) : nullptr;
}

QModelIndex showFolderInChooser(QTreeView &tree, const QString &path)
{
    QAbstractItemModel *model = tree.model();
    QModelIndex at = model->index(0, 0);
    // The walk starts at the model's first top-level row, which stands for "/": "/a/b" looks for
    // "a" below it, then "b" below that. The empty piece before the leading slash is skipped.
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
        tree.expand(at);
        // Models that list folders lazily report no rows until fetched, so this must come before
        // rowCount().
        if (model->canFetchMore(at))
            model->fetchMore(at);
        QModelIndex next;
        for (int row = 0; row < model->rowCount(at); ++row) {
            if (model->index(row, 0, at).data().toString() == name)
                next = model->index(row, 0, at);
        }
        if (!next.isValid())
            return {};
        at = next;
    }
    tree.setCurrentIndex(at);
    return at;
}

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/vemo-search/vemo-search.conf");
}

SearchWindowHarness::SearchWindowHarness(bool firstLayout, const StartOptions &options, Start start)
    : m_oldCache(qgetenv("XDG_CACHE_HOME"))
{
    // Must precede both windows, so that they find the temporary folder from their first lookup.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    if (start == Start::First)
        QDir(QFileInfo(settingsFile()).path()).removeRecursively();
    // The search window keeps working with a reference to the viewer, so the viewer is built first
    // and destroyed last.
    m_viewer = std::make_unique<frmImgTxt>();
    m_viewer->show();
    m_window = std::make_unique<frmSearchParty>(*m_viewer, options);
    // Connected after construction, so texts set by the window's constructor are not in the
    // history.
    QObject::connect(m_window.get(), &frmSearchParty::statusTextChanged, m_window.get(),
                     [this](int panel, const QString &text) { m_statusHistory << QString::number(panel) + u':' + text; });
    if (!firstLayout && start == Start::First)
        m_window->resize(900, 500);
    m_window->show();
    m_window->activateWindow();
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

SearchWindowHarness::~SearchWindowHarness()
{
    // Deleted, never closed: closing ends the process.
    m_window.reset();
    m_viewer.reset();
    qputenv("XDG_CACHE_HOME", m_oldCache);
}

QPushButton *SearchWindowHarness::button(const char *name) const
{
    return control<QPushButton>(name);
}

QLineEdit *SearchWindowHarness::textBox(const char *name) const
{
    return control<QLineEdit>(name);
}

QTreeView *SearchWindowHarness::findList() const
{
    return control<QTreeView>("FindList");
}

QString SearchWindowHarness::panelText(int panel) const
{
    return control<QLabel>(panel == 1 ? "StatusPanel1" : "StatusPanel2")->text();
}

void SearchWindowHarness::typeInto(const char *name, const QString &text)
{
    QLineEdit *box = textBox(name);
    box->setFocus();
    box->selectAll();
    // Deleting the selection first leaves an empty box even when the new text is empty.
    QTest::keyClick(box, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
    ASSERT_EQ(box->text(), text);
}

void SearchWindowHarness::tickSubfolders(bool on)
{
    auto *box = control<QCheckBox>("ChkSearchSub");
    // Clicks near the left edge, where the indicator is; the widget's middle may lie beyond its
    // label and toggle nothing.
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    ASSERT_EQ(box->isChecked(), on);
}

void SearchWindowHarness::startSearch()
{
    QTest::mouseClick(button("GoSearch"), Qt::LeftButton);
}

int SearchWindowHarness::rowCount() const
{
    return findList()->model()->rowCount();
}

QStringList SearchWindowHarness::rowTexts(int row) const
{
    const QAbstractItemModel *model = findList()->model();
    QStringList texts;
    for (int column = 0; column < 7; ++column)
        texts << model->index(row, column).data().toString();
    texts << model->index(row, 0).data(FindListModel::TagRole).toString();
    return texts;
}

QStringList SearchWindowHarness::column(int column) const
{
    const QAbstractItemModel *model = findList()->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

int SearchWindowHarness::rowOf(const QString &name, const QString &folder) const
{
    // Names can repeat across folders, so both columns must match on the same row; the first match
    // wins.
    const QStringList names = column(0);
    const QStringList folders = column(1);
    for (int row = 0; row < names.size(); ++row) {
        if (names[row] == name && folders[row] == folder)
            return row;
    }
    return -1;
}

void SearchWindowHarness::clickRow(int row)
{
    QTreeView *list = findList();
    // A row of -1, as rowOf() gives for no match, yields an invalid rectangle and fails below. The
    // rectangle is in viewport coordinates, hence the click on the viewport.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid()) << "row " << row << " is not on screen";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void SearchWindowHarness::clickHeader(int column)
{
    QHeaderView *header = findList()->header();
    // The position allows for horizontal scrolling: a section at 100 that is 80 wide is clicked at
    // 140, clear of the resize handles at its edges.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

} // namespace apptest
