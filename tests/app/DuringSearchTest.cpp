#include <gtest/gtest.h>

#include <algorithm>

#include <QDialog>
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
    int foldersStarted = 0;
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(),
                     [&](int panel, const QString &text) {
                         // A few folders in, so that rows are listed and many remain.
                         if (used || panel != 2 || !text.endsWith(QStringLiteral("を検索中！")) || ++foldersStarted < 5)
                             return;
                         used = true;
                         QTimer::singleShot(0, [&] { useTheWindow(ui, pick.path(), seen); });
                     });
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

} // namespace
