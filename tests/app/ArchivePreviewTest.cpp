/*
 * Searches a folder that holds an LZH archive and a plain file, then previews rows of the result
 * by clicking them. An archive entry has no path of its own on disk, so its preview goes through a
 * copy in the work folder, and the viewer's Tag tells which file is on show. Previews may arrive
 * after the click returns, hence the waits.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"
#include "ArchiveFixtures.h"
#include "app/MainModule.h"

using apptest::SearchWindowHarness;

namespace {

// Gives -1 when no row has that name, so callers assert on the result before using it as a row
// index.
int rowNamed(const SearchWindowHarness &ui, const QString &name)
{
    return int(ui.column(0).indexOf(name));
}

TEST(ArchivePreview, EntriesAreExtractedIntoTheWorkFolderFirst)
{
    SearchWindowHarness ui;
    auto *lzh = ui.control<QCheckBox>("ChkLZH");
    if (!lzh->isEnabled())
        GTEST_SKIP() << "the LZH plugin is not built";
    QTemporaryDir tree;
    const std::string archive = testsupport::makeLzh(tree.path().toStdString(), "docs.lzh", 5, 2);
    ASSERT_FALSE(archive.empty());
    apptest::writeFile(tree.path(), QStringLiteral("plain.txt"), "plain");

    ui.setLocation(tree.path());
    ui.typeInto("SearchName", QStringLiteral("*.txt"));
    QTest::mouseClick(lzh, Qt::LeftButton, {}, QPoint(5, 5));
    ui.startSearch();
    const int entry = rowNamed(ui, QStringLiteral("doc/readme.txt"));
    ASSERT_GE(entry, 0) << ui.column(0).join(u',').toStdString();
    const QStringList texts = ui.rowTexts(entry);
    EXPECT_EQ(texts[1], QString::fromStdString(archive));
    EXPECT_EQ(texts[7], QStringLiteral("LZH"));

    const QString extracted = MainModule::WorkFolder() + QStringLiteral("doc/readme.txt");
    ui.clickRow(entry);
    EXPECT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag() == extracted; })) << ui.viewer().Tag().toStdString();
    // The information panel names the entry, not the archive.
    EXPECT_EQ(ui.viewer().findChild<QLabel *>(QStringLiteral("Label5"))->text(), QStringLiteral("readme.txt"));
    QFile file(extracted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().isEmpty());

    // With several rows selected each is previewed in list order; the last one stays.
    const int plain = rowNamed(ui, QStringLiteral("plain.txt"));
    ASSERT_GE(plain, 0);
    const QRect plainRect = ui.findList()->visualRect(ui.findList()->model()->index(plain, 0));
    QTest::mouseClick(ui.findList()->viewport(), Qt::LeftButton, Qt::ControlModifier, plainRect.center());
    // The order of the list is not fixed here, so the expected file follows from the two rows:
    // with the entry at 0 and plain.txt at 1 the plain file stays, the other way round the
    // extracted copy does.
    const QString last = plain > entry ? tree.path() + QStringLiteral("/plain.txt") : extracted;
    EXPECT_TRUE(testsupport::waitUntil([&] { return ui.viewer().Tag() == last; })) << ui.viewer().Tag().toStdString();
}

} // namespace
