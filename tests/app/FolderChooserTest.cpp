/*
 * Works the folder chooser from inside its own event loop, opened either by the search window's
 * browse button or by CommonDialog::BrowseForFolder. Opening it blocks the caller until it closes,
 * so a test first queues its steps with whenChooserShows, then opens the chooser, and checks the
 * outcome once that call returns. The folders are made from raw bytes, so a name that is not UTF-8
 * can be followed from the disk to the tree and back.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "AppTestSupport.h"
#include "controls/CommonDialog.h"
#include "platform/PathCodec.h"
#include "TreeMaker.h"

using apptest::SearchWindowHarness;

namespace {

// The second byte, 0x5c, is also the ASCII backslash, so the name would break if its bytes were
// split at backslashes.
const QByteArray shiftJisName = "\x83\x5c\x83\x74\x83\x67"; // ソフト in Shift_JIS

// What the user does once the chooser shows, run from the event loop.
using Steps = std::function<void(QDialog &dialog, QTreeView &tree)>;

// Call this before opening the chooser: the zero timer fires only when an event loop runs, which
// is then the dialog's. The steps are copied into the timer, but what they capture by reference
// must outlive the dialog.
void whenChooserShows(const Steps &steps)
{
    QTimer::singleShot(0, [steps] {
        QDialog *dialog = apptest::shownFolderChooser();
        ASSERT_TRUE(dialog);
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("FolderTree"));
        ASSERT_TRUE(tree);
        // A failed ASSERT inside steps returns from steps alone, so the closing below still runs.
        steps(*dialog, *tree);
        // A chooser left open by a failed step would hold the test forever.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The model loads children on demand, so without fetchMore a folder not yet opened would count no
// rows. One fetch is expected to bring in the whole list.
QStringList childNames(QTreeView &tree, const QModelIndex &folder)
{
    QAbstractItemModel *model = tree.model();
    if (model->canFetchMore(folder))
        model->fetchMore(folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << model->index(row, 0, folder).data().toString();
    return names;
}

// Clicks the real button, so the dialog itself decides whether OK closes it; the test with the
// removed folder depends on that.
void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
}

class FolderChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Beside these folders the tree holds a hidden one and a plain file, which the chooser
        // must leave out.
        ASSERT_TRUE(testsupport::makeRawFolder(m_tree.raw() + "/plain"));
        ASSERT_TRUE(testsupport::makeRawFolder(m_tree.raw() + "/plain/inner"));
        ASSERT_TRUE(testsupport::makeRawFolder(m_tree.raw() + "/.hidden"));
        ASSERT_TRUE(testsupport::makeRawFolder(m_tree.raw() + '/' + shiftJisName));
        ASSERT_TRUE(testsupport::writeRawFile(m_tree.raw() + "/file.txt", "not a folder"));
    }

    testsupport::RawTempDir m_tree;
};

TEST_F(FolderChooserTest, TheButtonPutsTheChosenFolderIntoTheLocation)
{
    SearchWindowHarness ui;
    QString title;
    whenChooserShows([&](QDialog &dialog, QTreeView &tree) {
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.parentWidget(), &ui.window());
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("/"));
        const QModelIndex folder = apptest::showFolderInChooser(tree, m_tree.path());
        ASSERT_TRUE(folder.isValid());
        // The two are "plain" and the Shift_JIS name.
        EXPECT_EQ(childNames(tree, folder).size(), 2); // no file, no hidden folder
        ASSERT_TRUE(apptest::showFolderInChooser(tree, m_tree.path() + QStringLiteral("/plain")).isValid());
        // The keyboard alone: into the subfolder, then Enter for OK.
        QTest::keyClick(&tree, Qt::Key_Right);
        // Right has opened "plain", so Down steps onto its only child.
        QTest::keyClick(&tree, Qt::Key_Down);
        EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("inner"));
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    // This click returns only after the chooser has closed, so the title and the location are
    // final below.
    QTest::mouseClick(ui.button("cmdSearchPathBrowse"), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("検索を開始するフォルダを指定してください。"));
    // The location box gets the folder with a slash at its end.
    EXPECT_EQ(ui.textBox("SearchPath")->text(), m_tree.path() + QStringLiteral("/plain/inner/"));

    whenChooserShows([&](QDialog &dialog, QTreeView &tree) {
        apptest::showFolderInChooser(tree, m_tree.path());
        press(dialog, QDialogButtonBox::Cancel);
    });
    QTest::mouseClick(ui.button("cmdSearchPathBrowse"), Qt::LeftButton);
    // Cancel keeps the earlier choice although another folder was selected in the tree.
    EXPECT_EQ(ui.textBox("SearchPath")->text(), m_tree.path() + QStringLiteral("/plain/inner/"));
}

TEST_F(FolderChooserTest, AFolderWhoseNameIsNotUtf8IsListedAndChosenWithItsBytes)
{
    whenChooserShows([&](QDialog &dialog, QTreeView &tree) {
        const QModelIndex folder = apptest::showFolderInChooser(tree, m_tree.path());
        const QString shown = platform::decodeFileName(m_tree.raw(), shiftJisName);
        EXPECT_EQ(shown, QStringLiteral("ソフト"));
        EXPECT_EQ(childNames(tree, folder), (QStringList{QStringLiteral("plain"), shown}));
        ASSERT_TRUE(apptest::showFolderInChooser(tree, m_tree.path() + u'/' + shown).isValid());
        press(dialog, QDialogButtonBox::Ok);
    });
    // Called directly, the chooser returns the path without the closing slash seen in the location
    // box.
    const QString chosen = CommonDialog::BrowseForFolder(nullptr, QStringLiteral("t"), 0);
    // The path must turn back into the six bytes on disk; encoding the shown text as UTF-8 would
    // give nine bytes and name another folder.
    EXPECT_EQ(platform::encodePath(chosen), m_tree.raw() + '/' + shiftJisName);
}

TEST_F(FolderChooserTest, AFolderThatDisappearsWhileTheChooserIsOpen)
{
    whenChooserShows([&](QDialog &dialog, QTreeView &tree) {
        const QModelIndex plain = apptest::showFolderInChooser(tree, m_tree.path() + QStringLiteral("/plain"));
        ASSERT_TRUE(plain.isValid());
        // The folder goes after the tree has shown it, so the tree still holds a row for something
        // no longer on disk.
        testsupport::removeRawTree(m_tree.raw() + "/plain");
        // Opening it lists nothing; confirming it takes it out and offers its parent.
        EXPECT_TRUE(childNames(tree, plain).isEmpty());
        // The first OK is turned down because the selected folder is gone; the dialog stays open
        // with the selection moved.
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.isVisible());
        // Takes the last part of the path: "/tmp/abc" gives "abc", the text the parent's row
        // shows.
        EXPECT_EQ(tree.currentIndex().data().toString(), m_tree.path().section(u'/', -1));
        EXPECT_EQ(childNames(tree, tree.currentIndex()), QStringList{QStringLiteral("ソフト")});
        // The parent still exists, so the second OK closes the dialog and its path is returned.
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(CommonDialog::BrowseForFolder(nullptr, QStringLiteral("t"), 0), m_tree.path());
}

} // namespace
