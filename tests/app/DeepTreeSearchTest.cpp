// A search through the window of a tree deeper than recursion allows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "TreeMaker.h"

namespace {

// Deeper than PATH_MAX and than a walk by recursion could go on the test
// build's stack; the window lays out every folder text, 8 KB at the bottom.
TEST(DeepTreeSearch, ChainOfFoldersIsListedWhole)
{
    QTemporaryDir dir;
    dir.setAutoRemove(false); // its paths pass PATH_MAX; rm takes them
    const QString root = dir.path() + QStringLiteral("/T/");
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0755), 0);
    constexpr int depth = 4000;
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);

    apptest::SearchWindowHarness harness;
    harness.setLocation(root);
    harness.tickSubfolders(true);
    harness.startSearch();
    EXPECT_EQ(harness.panelText(1), QStringLiteral("%1個見つかりました。").arg(depth));
    EXPECT_EQ(harness.rowCount(), depth);
    testsupport::removeTreeOfAnyDepth(dir.path());
}

} // namespace
