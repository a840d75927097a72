/*
 * Pins down what VemoModule::ReadWholeFile returns: decoded text for a readable regular file, and
 * an empty string for everything else tried here. Each test builds its files in the fixture's own
 * temporary folder, passes their paths to the reader and compares the text. A reader that opened a
 * FIFO or read a device to its end would hang instead of failing.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "TreeMaker.h"
#include "util/VemoModule.h"

namespace {

class ReadWholeFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QByteArray rawPath(const char *name) const { return path(name).toUtf8(); }
    QString write(const char *name, QByteArrayView content) const
    {
        // EXPECT, not ASSERT: a fatal assertion returns nothing, so it cannot stand in a function
        // that returns a value.
        EXPECT_TRUE(testsupport::writeRawFile(rawPath(name), content));
        return path(name);
    }

    QTemporaryDir m_dir;
};

TEST_F(ReadWholeFileTest, GivesTheDecodedContentOfRegularFiles)
{
    struct Case {
        const char *name;
        QByteArray content;
        QString text;
    };
    // The explicit length 5 keeps the bytes after the NUL, where a plain literal would stop at
    // "ab". The split literals end the \x67 escape, which would otherwise take "abcd" as more hex
    // digits.
    const Case cases[] = {
        {"sjis.txt", "\x83\x5c\x83\x74\x83\x67" "abcd", u"ソフトabcd"_qs},
        {"utf8.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", u"日本語"_qs},
        {"nul.bin", QByteArray("ab\0cd", 5), u"ab"_qs + QChar(0) + u"cd"_qs},
        {"lead.txt", "ab\x82", u"ab\ufffd"_qs},
        {"empty.txt", "", u""_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = VemoModule::ReadWholeFile(write(c.name, c.content));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.size(), c.text.size());
    }
}

TEST_F(ReadWholeFileTest, ShiftJisFileOfTenBytesGivesSevenCharacters)
{
    EXPECT_EQ(VemoModule::ReadWholeFile(write("ten.txt", "\x83\x5c\x83\x74\x83\x67" "abcd")).size(), 7);
}

TEST_F(ReadWholeFileTest, ReadsReadOnlyFilesAndLinksToFiles)
{
    const QString file = write("ro.txt", "kept");
    ASSERT_EQ(::chmod(rawPath("ro.txt").constData(), 0444), 0);
    EXPECT_EQ(VemoModule::ReadWholeFile(file), u"kept");
    // The link's target is relative, so it resolves against the folder that holds the link.
    ASSERT_EQ(::symlink("ro.txt", rawPath("link.txt").constData()), 0);
    EXPECT_EQ(VemoModule::ReadWholeFile(path("link.txt")), u"kept");
}

TEST_F(ReadWholeFileTest, WhatIsNoVisibleRegularFileGivesEmptyText)
{
    write(".hidden", "secret");
    ASSERT_TRUE(testsupport::makeRawFolder(rawPath("folder")));
    // Opening a FIFO for reading would wait for a writer forever.
    ASSERT_TRUE(testsupport::makeFifo(rawPath("fifo")));
    ASSERT_EQ(::symlink("fifo", rawPath("fifolink").constData()), 0);
    ASSERT_EQ(::symlink("missing", rawPath("dangling").constData()), 0);

    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = rawPath("sock");
    // Strictly less leaves room for a closing NUL, which the zeroed address supplies.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const QString paths[] = {path("missing.txt"), path(".hidden"), path("folder"), path("fifo"),
                             path("fifolink"), path("dangling"), path("sock"), u"/dev/zero"_qs,
                             u"/dev/null"_qs, u""_qs, path("folder/")};
    for (const QString &p : paths) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(VemoModule::ReadWholeFile(p), u"");
    }
    ::close(sock);
}

TEST_F(ReadWholeFileTest, UnreadableFileGivesEmptyText)
{
    const QString file = write("denied.txt", "secret");
    const QString open = write("open.txt", "open");
    // Only the owner may read denied.txt. The folder is opened below because QTemporaryDir makes
    // it for its owner alone.
    ASSERT_EQ(::chmod(rawPath("denied.txt").constData(), 0600), 0);
    // Let nobody reach the folder but not read the file.
    ASSERT_EQ(::chmod(m_dir.path().toUtf8().constData(), 0755), 0);
    // 0 means the denied file read as empty, 1 that its text came through.
    const int result = testsupport::runAsNobody([&] {
        if (VemoModule::ReadWholeFile(open) != u"open")
            return 2; // the child could not read at all: the test would prove nothing
        return VemoModule::ReadWholeFile(file).isEmpty() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
