/*
 * Checks how files are opened, sized and read through platform::openRegularFile, and how hidden
 * names are told. The reading tests cover a whole file too large for a 32-bit length and a smaller
 * one taken block by block. Another test offers paths that must not open, and the last one is
 * about the text of a path and needs no disk.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QTemporaryDir>

#include "platform/FileAccess.h"
#include "TreeMaker.h"

namespace {

TEST(FileAccess, ReadsFilesOfTwoGibibytesAndMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.bin"_qs);
    // This is 2147483653, six more than a signed 32-bit integer holds, so a size kept in an int
    // would go wrong.
    const qint64 size = (qint64(1) << 31) + 5;
    ASSERT_TRUE(testsupport::makeSparseFile(path.toUtf8(), size, "tail!"));

    auto file = platform::openRegularFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), size);
    const std::optional<QByteArray> bytes = file->readAll();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), size);
    EXPECT_TRUE(bytes->endsWith("tail!"));
    // The middle byte, at offset 1073741826, lies in the hole, which reads as zero.
    EXPECT_EQ(bytes->at(size / 2), '\0');
}

TEST(FileAccess, ReadsInBlocksToTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blocks.bin"_qs);
    QByteArray content;
    // Since 26 does not divide 4096, neighbouring blocks start on different letters, and a
    // repeated or swapped block would show.
    for (int i = 0; i < 100000; ++i)
        content.append(char('a' + i % 26));
    ASSERT_TRUE(testsupport::writeRawFile(path.toUtf8(), content));

    auto file = platform::openRegularFile(path);
    ASSERT_TRUE(file);
    QByteArray read;
    std::vector<char> block(4096);
    qint64 got;
    // Appends got bytes, not the whole block: 100000 is 24 blocks of 4096 and a rest of 1696.
    while ((got = file->read(block.data(), qint64(block.size()))) > 0)
        read.append(block.data(), got);
    // Zero means the end of the file; a negative result would also leave the loop. Reading again
    // at the end must give zero once more.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read, content);
    EXPECT_EQ(file->read(block.data(), qint64(block.size())), 0);
}

TEST(FileAccess, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::makeFifo(dir.filePath(u"fifo"_qs).toUtf8()));
    // The fifo has no writer, so an ordinary blocking open for reading would hang the test here.
    const QString paths[] = {dir.path(), dir.filePath(u"fifo"_qs), dir.filePath(u"none"_qs),
                             u"/dev/null"_qs, u"/dev/tty"_qs, u""_qs};
    for (const QString &p : paths) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(platform::openRegularFile(p));
    }
}

TEST(FileAccess, HiddenNamesStartWithADot)
{
    struct Case {
        const char *path;
        bool hidden;
    };
    // The last part of the path decides: "/home/.me/file" is not hidden despite its folder, while
    // "/tmp/.." counts because ".." starts with a dot.
    const Case cases[] = {
        {".profile", true}, {"/home/me/.cache", true}, {"/home/.me/file", false},
        {"a.txt", false},   {"", false},                {"/tmp/..", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::isHiddenName(QString::fromUtf8(c.path)), c.hidden);
    }
}

} // namespace
