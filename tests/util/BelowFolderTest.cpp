/*
 * Checks which relative names resolveBelowFolder accepts below a work folder and which it turns
 * down. A sandbox is built with a work folder inside it and a secret file beside it, then a table
 * of inner names is resolved and compared with the expected full path. Accepted results are also
 * encoded back to bytes and looked up on disk, which ties the returned text to a real entry.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/BelowFolder.h"
#include "platform/PathCodec.h"
#include "TreeMaker.h"

namespace {

TEST(BelowFolder, OnlyWhatLiesBelowTheFolderWithoutALinkIsFound)
{
    testsupport::RawTempDir sandbox;
    const QByteArray work = sandbox.raw() + "/work";
    ASSERT_TRUE(testsupport::makeRawFolder(work));
    ASSERT_TRUE(testsupport::makeRawFolder(work + "/doc"));
    ASSERT_TRUE(testsupport::writeRawFile(work + "/doc/readme.txt", "x"));
    // The bytes 83 5C are no valid UTF-8, and 5C alone is an ASCII backslash, so this name fails
    // if it is treated as UTF-8 or split at backslashes.
    ASSERT_TRUE(testsupport::writeRawFile(work + "/\x83\x5c.txt", "x"));
    ASSERT_TRUE(testsupport::writeRawFile(sandbox.raw() + "/secret.txt", "x"));
    // One link points at a folder and one at a file. The targets exist, so an empty result for
    // "out/secret.txt" or "leaf" comes from the link and not from a missing file.
    ASSERT_EQ(::symlink(sandbox.raw().constData(), (work + "/out").constData()), 0);
    ASSERT_EQ(::symlink((sandbox.raw() + "/secret.txt").constData(), (work + "/leaf").constData()), 0);
    ASSERT_TRUE(testsupport::makeFifo(work + "/fifo"));

    const QString folder = QString::fromUtf8(work) + u'/';
    const QString shiftJis = platform::decodeFileName(work, "\x83\x5c.txt");
    struct Case {
        QString inner;
        QString found; // empty: nothing
    };
    // Accepted names come back tidied, with "./" and the double slash gone. "doc/../../secret.txt"
    // starts inside but climbs to the sandbox, while "." and the empty name mean the folder
    // itself, which does not lie below itself.
    const Case cases[] = {
        {QStringLiteral("doc/readme.txt"), folder + QStringLiteral("doc/readme.txt")},
        {QStringLiteral("./doc//readme.txt"), folder + QStringLiteral("doc/readme.txt")},
        {QStringLiteral("doc"), folder + QStringLiteral("doc")},
        {shiftJis, folder + shiftJis},
        {QStringLiteral("../secret.txt"), {}},
        {QStringLiteral("doc/../../secret.txt"), {}},
        {QString::fromUtf8(sandbox.raw()) + QStringLiteral("/secret.txt"), {}},
        {QStringLiteral("out/secret.txt"), {}},
        {QStringLiteral("leaf"), {}},
        {QStringLiteral("fifo"), {}},
        {QStringLiteral("missing.txt"), {}},
        {QStringLiteral("."), {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inner.toStdString());
        const std::optional<QString> found = platform::resolveBelowFolder(folder, c.inner);
        // No result and an empty path compare equal here, which lets the table use an empty string
        // for "nothing".
        EXPECT_EQ(found.value_or(QString()).toStdString(), c.found.toStdString());
        if (found) {
            EXPECT_TRUE(testsupport::rawPathExists(platform::encodePath(*found)));
        }
    }
}

} // namespace
