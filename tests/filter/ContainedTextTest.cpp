#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "search/ContainedText.h"
#include "search/ResultFilter.h"
#include "TreeMaker.h"

namespace {

const QString someDate = QStringLiteral("2000/02/15 09:05:07");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The filter as the window uses it: pattern "*", a contained text, and the
// texts of an entry on disk in `dir`.
bool listed(const QString &text, const QString &dir, const QString &name, const QString &size = "1",
            qint32 attributes = 0x20)
{
    const ResultFilter filter(SearchCriteria(), text);
    return filter.passes(name, dir, size, someDate, someDate, someDate, attributes);
}

} // namespace

TEST(ContainedText, textsInEachKindOfFile)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QByteArray needle; // UTF-8; a byte order mark in front is dropped
        bool found;
    };
    const Case cases[] = {
        {"plain", "xxABCxx", "ABC", true},
        {"case matters", "xxABCxx", "abc", false},
        {"absent", "hello", "help", false},
        {"UTF-8 Japanese", "日本語のテキスト", "テキスト", true},
        {"Shift_JIS Japanese", "\x93\xFA\x96\x7B\x8C\xEA", "日本語", true},
        {"Shift_JIS text in a UTF-8 file", "\xE6\x97\xA5 \x93\xFA", "日", true},
        {"UTF-8 bytes read as Shift_JIS", "\xE6\x97\xA5\xFF", "日", false},
        // 表 is 0x95 0x5C and ソ 0x83 0x5C: the trail byte is no backslash.
        {"trail byte like a backslash", "\x95\x5C\x83\x5C", "\\", false},
        {"a real backslash after a pair", "\x95\x5C\\", "\\", true},
        {"trail byte like @", "\x81\x40", "@", false},
        {"trail byte like a letter", "\x83\x41\x83\x43", "A", false},
        {"a lone lead byte before a digit", "\x81" "1", "1", true},
        {"a lead run shifts the pairs", "\x81\x81\x81\x41", "A", false},
        {"an even lead run", "\x81\x81\x41", "A", true},
        {"NUL in the middle", QByteArray("ab\0cd", 5), "cd", true},
        {"NUL in the text", QByteArray("ab\0cd", 5), QByteArray("b\0c", 3), true},
        {"duplicate code of ≒ (NEC row 13)", "\x87\x90", "≒", true},
        {"duplicate code of 纊 (IBM)", "\xFA\x5C", "纊", true},
        {"the mark of a faulty byte", "a\x80" "b", "\xEF\xBF\xBD", true},
        {"byte order mark is not text", "\xEF\xBB\xBFhi", "\xEF\xBB\xBF\xEF\xBB\xBFhi", false},
        {"a second byte order mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFhi", "\xEF\xBB\xBF\xEF\xBB\xBFhi", true},
        {"text after the byte order mark", "\xEF\xBB\xBFhi", "hi", true},
        {"empty file", "", "a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ContainedText contained(QString::fromUtf8(c.needle));
        EXPECT_EQ(contained.bytesContain(c.bytes), c.found);
    }
}

TEST(ContainedText, neverListsFoldersArchiveEntriesEmptyOrHiddenFiles)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path() + '/';
    ASSERT_TRUE(QDir(dir).mkdir("ABC"));
    ASSERT_TRUE(writeFile(dir + "plain.txt", "has ABC inside"));
    ASSERT_TRUE(writeFile(dir + ".hidden", "has ABC inside"));
    ASSERT_TRUE(writeFile(dir + "empty.txt", ""));
    ASSERT_TRUE(writeFile(dir + "x.lzhplain.txt", "has ABC inside"));
    ASSERT_TRUE(testsupport::makeFifo(QFile::encodeName(dir + "fifo")));

    EXPECT_TRUE(listed("ABC", dir, "plain.txt"));
    EXPECT_FALSE(listed("abc", dir, "plain.txt"));
    EXPECT_FALSE(listed("ABC", dir, "ABC", "<Dir>"));
    EXPECT_FALSE(listed("ABC", dir, ".hidden"));
    EXPECT_FALSE(listed("ABC", dir, "empty.txt", "0"));
    EXPECT_FALSE(listed("ABC", dir, "fifo", "0")); // must not hang either
    EXPECT_FALSE(listed("ABC", dir, "missing.txt"));
    // An archive entry: its folder text is the archive's path, even when that
    // path and the entry's name happen to spell a file.
    EXPECT_FALSE(listed("ABC", dir + "x.lzh", "plain.txt"));
    // With no text, everything is listed.
    EXPECT_TRUE(listed("", dir, "ABC", "<Dir>"));
    EXPECT_TRUE(listed("", dir, ".hidden"));
}

// Links are read where they lead; an entry listed as a plain file that has
// since become a link or a FIFO is refused, without hanging.
TEST(ContainedText, linksAndEntriesThatChangedKind)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path() + '/';
    ASSERT_TRUE(writeFile(dir + "target.txt", "has ABC inside"));
    ASSERT_TRUE(QFile::link(dir + "target.txt", dir + "link.txt"));
    ASSERT_TRUE(testsupport::makeFifo(QFile::encodeName(dir + "fifo")));
    ASSERT_TRUE(QFile::link(dir + "fifo", dir + "fifolink"));
    const qint32 link = 0x400 | 0x20;
    EXPECT_TRUE(listed("ABC", dir, "link.txt", "1", link));
    EXPECT_FALSE(listed("ABC", dir, "fifolink", "1", link));
    EXPECT_FALSE(listed("ABC", dir, "link.txt", "1", 0x20));
    EXPECT_FALSE(listed("ABC", dir, "fifo", "1", 0x20));
    EXPECT_FALSE(listed("ABC", dir, "fifo", "1", 0x04));
    EXPECT_FALSE(listed("ABC", dir, "target.txt", "1", 0x20 | 0x02));
}

TEST(ContainedText, socketsAreNeverOpened)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray path = QFile::encodeName(temp.filePath("sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    EXPECT_FALSE(listed("a", temp.path() + '/', "sock", "0"));
    ::close(fd);
}

// Hits right at a block seam and at the very end of a file of several blocks.
TEST(ContainedText, hitsAcrossBlockSeams)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const size_t block = ContainedText::defaultBlockSize;
    const QByteArray needle = "\x93\xFA\x96\x7B"; // 日本 in Shift_JIS
    for (qsizetype at : {qsizetype(block) - 3, qsizetype(block) - 1, qsizetype(block), 2 * qsizetype(block) + 5}) {
        SCOPED_TRACE(at);
        QByteArray bytes(2 * qsizetype(block) + 9, 'x');
        bytes[0] = '\xFF'; // not UTF-8
        bytes.replace(at, needle.size(), needle);
        const QString path = temp.filePath("seam.txt");
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_TRUE(ContainedText("日本").fileContains(path));
        EXPECT_FALSE(ContainedText("日本語").fileContains(path));
        // One lead byte in front shifts every pair: 0x?? 0x93 | 0xFA 0x96 | 0x7B
        bytes[at - 1] = '\x81';
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_FALSE(ContainedText("日本").fileContains(path));
    }
}

// Another process keeps cutting and refilling the file while it is read: the
// search ends every time, on whatever it saw.
TEST(ContainedText, fileChangingSizeWhileRead)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath("moving.txt");
    ASSERT_TRUE(writeFile(path, QByteArray(1 << 20, 'x')));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite))
                continue;
            file.resize(i % 2 ? 0 : (1 << 20) + i % 4096);
            file.seek(file.size());
            file.write(QByteArray(4096, 'y'));
        }
    });
    ContainedText contained("NEEDLE", {}, 4096);
    for (int i = 0; i < 300; ++i)
        EXPECT_FALSE(contained.fileContains(path));
    stop = true;
    writer.join();
}

TEST(ContainedText, unreadableFileHoldsNoText)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ExeOther | QFile::ReadOther));
    const QString path = temp.filePath("secret.txt");
    ASSERT_TRUE(writeFile(path, "ABC"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    const int result = testsupport::runAsNobody([&] { return ContainedText("ABC").fileContains(path) ? 1 : 0; });
    ASSERT_NE(result, -1);
    EXPECT_EQ(result, 0);
}
