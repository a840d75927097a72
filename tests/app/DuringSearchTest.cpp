#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "AppTestSupport.h"

using apptest::SearchWindowHarness;

namespace {

struct Observed {
    QString previewed;
    QString expectedPreview;
    QString location;
    int rowsWhenTyped = -1;
    bool dialogSeen = false;
};

// Picks folder in the modal folder dialog once it is up.
void answerFolderDialog(const QString &folder, Observed &seen)
{
    QTimer::singleShot(0, [folder, &seen] {
        QDialog *dialog = apptest::shownFolderChooser();
        if (!dialog)
            return;
        seen.dialogSeen = dialog->windowTitle() == QStringLiteral("検索を開始するフォルダを指定してください。");
        if (apptest::showFolderInChooser(*dialog->findChild<QTreeView *>(), folder).isValid())
            QTest::keyClick(dialog->findChild<QTreeView *>(), Qt::Key_Return);
        else
            dialog->reject();
    });
}

// Everything a user can do while the walk is suspended in its yield.
void useTheWindow(SearchWindowHarness &ui, const QString &pick, Observed &seen)
{
    // Rows become visible in batches; the walk waits meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&ui] { return ui.rowCount() > 0; }));
    int fileRow = 0;
    while (fileRow < ui.rowCount() && ui.rowTexts(fileRow)[2] == QStringLiteral("<Dir>"))
        ++fileRow;
    ui.findList()->scrollTo(ui.findList()->model()->index(fileRow, 0));
    ui.clickRow(fileRow);
    const QStringList file = ui.rowTexts(fileRow);
    seen.expectedPreview = file[1] + file[0];
    seen.previewed = ui.viewer().Tag();
    QTest::mouseDClick(ui.findList()->viewport(), Qt::LeftButton, {},
                       ui.findList()->visualRect(ui.findList()->model()->index(0, 0)).center());
    ui.clickHeader(1);
    answerFolderDialog(pick, seen);
    QTest::mouseClick(ui.button("cmdSearchPathBrowse"), Qt::LeftButton);
    seen.location = ui.textBox("SearchPath")->text();
    ui.window().resize(ui.window().width() + 50, ui.window().height() + 40);
    QCoreApplication::processEvents();
    // From now on no file holds the contained text.
    seen.rowsWhenTyped = ui.rowCount();
    ui.typeInto("txtKenStr", QStringLiteral("どのファイルにもない"));
}

// Runs action once in the walk's yield, a few folders in, so that rows are
// listed and many remain; the flag tells whether it ran.
void inTheYieldAfterFiveFolders(SearchWindowHarness &ui, bool &done, std::function<void()> action)
{
    auto foldersStarted = std::make_shared<int>(0);
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(),
                     [&done, foldersStarted, action](int panel, const QString &text) {
                         if (done || panel != 2 || !text.endsWith(QStringLiteral("を検索中！")) || ++*foldersStarted < 5)
                             return;
                         done = true;
                         QTimer::singleShot(0, action);
                         // The walk lets events run every few milliseconds and may be done
                         // before that: they run here, as its next yield would run them.
                         QCoreApplication::processEvents();
                     });
}

TEST(DuringSearch, ClicksSortingPreviewBrowsingTypingAndResizingAreSafe)
{
    QTemporaryDir tree;
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < 200; ++i)
            apptest::writeFile(tree.path(), QStringLiteral("d%1/%2.txt").arg(f, 2, 10, QChar(u'0')).arg(i), "data");
    }
    QTemporaryDir pick;
    SearchWindowHarness ui;
    ui.setLocation(tree.path());
    ui.tickSubfolders(true);
    Observed seen;
    bool used = false;
    inTheYieldAfterFiveFolders(ui, used, [&] { useTheWindow(ui, pick.path(), seen); });
    ui.startSearch();

    ASSERT_TRUE(used);
    EXPECT_EQ(seen.previewed, seen.expectedPreview);
    EXPECT_TRUE(seen.dialogSeen);
    EXPECT_EQ(seen.location, pick.path() + u'/');
    EXPECT_EQ(ui.panelText(1), QString::number(ui.rowCount()) + QStringLiteral("個見つかりました。"));
    EXPECT_GT(ui.rowCount(), 0);
    EXPECT_LT(ui.rowCount(), 30 * 201);
    // The rows held back by the list's batching were found before the edit.
    EXPECT_GE(ui.rowCount(), seen.rowsWhenTyped);
    const QStringList folders = ui.column(1);
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));
    EXPECT_EQ(ui.findList()->width(), ui.window().width());
    EXPECT_TRUE(ui.button("GoSearch")->isEnabled());
}

// An edit of the contained text in the walk's yield filters the entries
// after it: the rows hold the old text's files, then only the new text's.
TEST(DuringSearch, TypedContainedTextFiltersTheEntriesAfterTheEdit)
{
    QTemporaryDir tree;
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < 20; ++i)
            apptest::writeFile(tree.path(), QStringLiteral("d%1/f%2.txt").arg(f, 2, 10, QChar(u'0')).arg(i),
                               i % 2 ? "beta" : "alpha");
    }
    SearchWindowHarness ui;
    ui.setLocation(tree.path());
    ui.tickSubfolders(true);
    ui.typeInto("txtKenStr", QStringLiteral("alpha"));
    // Typed as the fifth folder is announced: a timer's turn may come only
    // after the last folder, since the walk lets events run at most every
    // few milliseconds.
    bool typed = false;
    int foldersStarted = 0;
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(),
                     [&](int panel, const QString &text) {
                         if (typed || panel != 2 || !text.endsWith(QStringLiteral("を検索中！")) || ++foldersStarted < 5)
                             return;
                         typed = true;
                         ui.typeInto("txtKenStr", QStringLiteral("beta"));
                     });
    ui.startSearch();

    ASSERT_TRUE(typed);
    QStringList contents;
    for (int row = 0; row < ui.rowCount(); ++row) {
        const QStringList texts = ui.rowTexts(row);
        QFile file(texts[1] + texts[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents << QString::fromUtf8(file.readAll());
    }
    const auto firstBeta = std::find(contents.begin(), contents.end(), QStringLiteral("beta"));
    EXPECT_GT(firstBeta - contents.begin(), 0);
    EXPECT_TRUE(std::all_of(contents.begin(), firstBeta, [](const QString &c) { return c == u"alpha"; }));
    EXPECT_GE(contents.end() - firstBeta, 20);
    EXPECT_TRUE(std::all_of(firstBeta, contents.end(), [](const QString &c) { return c == u"beta"; }));
    EXPECT_EQ(ui.panelText(1), QString::number(ui.rowCount()) + QStringLiteral("個見つかりました。"));
}

} // namespace
