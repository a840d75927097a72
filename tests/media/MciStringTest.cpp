/*
 * Exercises mciSendString as a text protocol: a command goes in, and a code and a reply come back.
 * The fixture supplies a shown parent widget, whose handle goes into the open command, and clips
 * made on demand. The tests share the alias Animation for the device, which stays open between
 * commands until it is closed. Some tests check parsing, codes and replies; others let the clip
 * run and watch its position, its frames and the video widget inside the parent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>

#include "MediaFixtures.h"
#include "platform/gui/MciString.h"
#include "platform/gui/WindowHandles.h"
#include "WaitUntil.h"

using namespace platform;

namespace {

struct Sent {
    MCIERROR code;
    QString reply;
};

// Sends one command and returns its code and reply together, so that a test can check either.
// replyLength is the buffer size the caller claims, and the default leaves ample room for the
// replies used here.
Sent send(const QString &command, int replyLength = 128)
{
    QString reply;
    const MCIERROR code = mciSendString(command, &reply, replyLength);
    return {code, reply};
}

class MciStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.resize(200, 150);
        host.show();
        handle = QString::number(windowHandleOf(&host));
    }
    // The alias outlives the fixture unless it is closed, and the next test's open would then fail
    // as a duplicate. The code is ignored because a test may already have closed the device.
    void TearDown() override { mciSendString(QStringLiteral("close Animation"), nullptr, 0); }

    QString avi(const QString &name, const QString &codec = QStringLiteral("mjpeg"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(MediaFixtures::makeAvi(path, codec));
        return path;
    }
    QString openCommand(const QString &path)
    {
        // The two-argument form of arg replaces both markers in one pass, so a percent sign in the
        // path is not taken for the second marker.
        return QStringLiteral("open %1 type AVIVideo alias Animation parent %2 style 1073741824 wait")
            .arg(mciQuotedPath(path), handle);
    }
    int sinkFrames() const { return m_frames; }
    // Must follow a successful open, since the video widget is looked up under host. Closing the
    // device removes that widget, so counting has to be set up again after each open.
    void countSinkFrames()
    {
        auto *video = host.findChild<QVideoWidget *>();
        ASSERT_NE(video, nullptr);
        QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, &host, [this] { ++m_frames; });
    }
    // An empty reply converts to 0, so a failed status command looks like the start position.
    qint64 position() { return send(QStringLiteral("status Animation position")).reply.toLongLong(); }

    QTemporaryDir dir;
    QWidget host;
    QString handle;
    int m_frames = 0;
};

TEST_F(MciStringTest, CommandsGiveTheirCodesAndReplies)
{
    const QString good = avi(QStringLiteral("a b.avi"));
    const QString broken = dir.filePath(QStringLiteral("broken.avi"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the text contains NULs. The 20 bytes are RIFF, a size, "AVI ",
    // LIST and a list size of 0x7fffffff, with nothing after it to fill that list.
    file.write("RIFF\x10\0\0\0AVI LIST\xff\xff\xff\x7f", 20);
    file.close();

    struct Case {
        QString command;
        MCIERROR code;
        QString reply;
    };
    // The rows run in order against one device, so their order matters. The failed opens leave no
    // device behind, which the first play row confirms by still getting a device name error. After
    // the good open, seeking to the end gives position 30, and play there succeeds but leaves the
    // mode at stopped; the seek to start then brings the position back to 0. The rows in other
    // letter case show that keywords and the alias ignore case. After the close row, the alias is
    // unknown again.
    const Case cases[] = {
        {QStringLiteral("status Animation mode"), MCIERR_INVALID_DEVICE_NAME, {}},
        {openCommand(dir.filePath(QStringLiteral("missing.avi"))), MCIERR_FILE_NOT_FOUND, {}},
        {openCommand(broken), MCIERR_INVALID_FILE, {}},
        {openCommand(dir.path()), MCIERR_FILE_NOT_FOUND, {}},
        {QStringLiteral("open %1 type WaveAudio alias Animation").arg(mciQuotedPath(good)), MCIERR_INVALID_DEVICE_NAME, {}},
        {QStringLiteral("open %1 type AVIVideo alias Animation parent 12345").arg(mciQuotedPath(good)), MCIERR_CREATEWINDOW, {}},
        {QStringLiteral("open %1 type AVIVideo alias Animation parent x").arg(mciQuotedPath(good)), MCIERR_BAD_INTEGER, {}},
        {QStringLiteral("open %1 type AVIVideo alias").arg(mciQuotedPath(good)), MCIERR_MISSING_PARAMETER, {}},
        {QStringLiteral("open %1 shareable").arg(mciQuotedPath(good)), MCIERR_UNRECOGNIZED_KEYWORD, {}},
        {QStringLiteral("open \"") + good, MCIERR_NO_CLOSING_QUOTE, {}},
        {QStringLiteral("   "), MCIERR_MISSING_COMMAND_STRING, {}},
        {QStringLiteral("play Animation"), MCIERR_INVALID_DEVICE_NAME, {}},
        {openCommand(good), 0, {}},
        {openCommand(good).replace(QStringLiteral("Animation"), QStringLiteral("ANIMATION")), MCIERR_DUPLICATE_ALIAS, {}},
        {QStringLiteral("put Animation window at 0 0 120 90 wait"), 0, {}},
        {QStringLiteral("put Animation window at 0 0 -1 90"), MCIERR_OUTOFRANGE, {}},
        {QStringLiteral("put Animation destination at 0 0 1 1"), MCIERR_UNRECOGNIZED_KEYWORD, {}},
        {QStringLiteral("status Animation length wait"), 0, QStringLiteral("30")},
        {QStringLiteral("status Animation mode"), 0, QStringLiteral("stopped")},
        {QStringLiteral("status Animation position"), 0, QStringLiteral("0")},
        {QStringLiteral("status Animation volume"), MCIERR_UNRECOGNIZED_KEYWORD, {}},
        {QStringLiteral("status Animation"), MCIERR_MISSING_PARAMETER, {}},
        {QStringLiteral("seek Animation to end"), 0, {}},
        {QStringLiteral("status Animation position"), 0, QStringLiteral("30")},
        {QStringLiteral("play Animation"), 0, {}},
        {QStringLiteral("status Animation mode"), 0, QStringLiteral("stopped")},
        {QStringLiteral("SEEK animation TO START WAIT"), 0, {}},
        {QStringLiteral("status Animation position wait"), 0, QStringLiteral("0")},
        {QStringLiteral("seek Animation to 5"), MCIERR_UNRECOGNIZED_KEYWORD, {}},
        {QStringLiteral("stop Animation"), 0, {}},
        {QStringLiteral("stop Animation now"), MCIERR_UNRECOGNIZED_KEYWORD, {}},
        {QStringLiteral("pause Animation"), MCIERR_UNRECOGNIZED_COMMAND, {}},
        {QStringLiteral("close Other"), MCIERR_INVALID_DEVICE_NAME, {}},
        {QStringLiteral("close Animation wait"), 0, {}},
        {QStringLiteral("close Animation"), MCIERR_INVALID_DEVICE_NAME, {}},
        {QStringLiteral("status Animation length"), MCIERR_INVALID_DEVICE_NAME, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const Sent sent = send(c.command);
        EXPECT_EQ(sent.code, c.code);
        // The reply is compared for failing commands too, which must leave it empty.
        EXPECT_EQ(sent.reply, c.reply);
    }
}

TEST_F(MciStringTest, ReplyLongerThanTheBufferOverflows)
{
    ASSERT_EQ(send(openCommand(avi(QStringLiteral("a.avi")))).code, 0u);
    // "stopped" has 7 characters and needs one more place for a terminator: a length of 8 holds it
    // and 7 does not. An overflow gives no shortened reply.
    EXPECT_EQ(send(QStringLiteral("status Animation mode"), 8).reply, QStringLiteral("stopped"));
    const Sent sent = send(QStringLiteral("status Animation mode"), 7);
    EXPECT_EQ(sent.code, MCIERR_PARAM_OVERFLOW);
    EXPECT_TRUE(sent.reply.isEmpty());
}

TEST_F(MciStringTest, AnyNameOpensQuoted)
{
    // The second name imitates the command syntax. If its quotes ended the path early, the rest
    // would be read as an alias, so the test checks that Other is unknown and that Animation can
    // be closed.
    for (const char *name : {"blank folder/a b.avi", "quote \"x\" alias Other.avi", "line\nbreak.avi"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        QDir().mkpath(QFileInfo(path).path());
        // The clip is made under a plain name and then renamed, so ffmpeg never has to handle the
        // odd one. The rename also frees made.avi for the next round.
        const QString made = dir.filePath(QStringLiteral("made.avi"));
        ASSERT_TRUE(MediaFixtures::makeAvi(made, QStringLiteral("mjpeg")));
        ASSERT_TRUE(QFile::rename(made, path));
        EXPECT_EQ(send(openCommand(path)).code, 0u);
        EXPECT_EQ(send(QStringLiteral("status Animation length")).reply, QStringLiteral("30"));
        EXPECT_EQ(send(QStringLiteral("close Other")).code, MCIERR_INVALID_DEVICE_NAME);
        EXPECT_EQ(send(QStringLiteral("close Animation")).code, 0u);
    }
}

TEST_F(MciStringTest, PlayAdvancesAndStopHolds)
{
    for (const char *codec : {"mjpeg", "cinepak", "msvideo1"}) {
        SCOPED_TRACE(codec);
        ASSERT_EQ(send(openCommand(avi(QStringLiteral("%1.avi").arg(codec), QString::fromLatin1(codec)))).code, 0u);
        ASSERT_EQ(send(QStringLiteral("put Animation window at 0 0 120 90 wait")).code, 0u);
        auto *video = host.findChild<QVideoWidget *>();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->geometry(), QRect(0, 0, 120, 90));
        // The count carries over between codecs, so it is cleared before the new widget's sink is
        // connected.
        m_frames = 0;
        countSinkFrames();

        ASSERT_EQ(send(QStringLiteral("play Animation")).code, 0u);
        EXPECT_EQ(send(QStringLiteral("status Animation mode")).reply, QStringLiteral("playing"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= 4; }, 5000));
        // One frame fewer than the position is accepted, as the sink's count and the device's
        // position need not move together.
        EXPECT_GE(sinkFrames(), 3);
        ASSERT_EQ(send(QStringLiteral("stop Animation")).code, 0u);
        const qint64 held = position();
        EXPECT_GE(held, 4);
        // A position below 30 shows that the stop command halted the clip, not its end.
        EXPECT_LT(held, 30);
        EXPECT_EQ(send(QStringLiteral("status Animation mode")).reply, QStringLiteral("stopped"));
        // A stopped device reports nothing to wait for; three frame times
        // (10 frames a second) would show one that still plays move on.
        QTest::qWait(300);
        EXPECT_EQ(position(), held);
        EXPECT_EQ(send(QStringLiteral("close Animation")).code, 0u);
        // The widget must be gone, or the next round's findChild could return the old one.
        EXPECT_EQ(host.findChild<QVideoWidget *>(), nullptr);
    }
}

TEST_F(MciStringTest, PlayToTheEndStopsThere)
{
    ASSERT_EQ(send(openCommand(avi(QStringLiteral("a.avi")))).code, 0u);
    ASSERT_EQ(send(QStringLiteral("play Animation")).code, 0u);
    // Thirty frames at 10 a second take 3 seconds, so the 8-second limit leaves a wide margin.
    EXPECT_TRUE(QTest::qWaitFor([&] { return send(QStringLiteral("status Animation mode")).reply == QLatin1String("stopped"); }, 8000));
    EXPECT_EQ(position(), 30);
    // From the start it plays again.
    ASSERT_EQ(send(QStringLiteral("seek Animation to start")).code, 0u);
    ASSERT_EQ(send(QStringLiteral("play Animation")).code, 0u);
    // Both bounds test a single reading. The upper one rules out a device still standing at 30
    // from the first run.
    EXPECT_TRUE(QTest::qWaitFor([&] { const qint64 p = position(); return p >= 2 && p < 30; }, 5000));
}

// The viewer may go while its video plays; the device outlives its area and
// the handle goes stale.
TEST_F(MciStringTest, ParentGoneWhilePlaying)
{
    const QString path = avi(QStringLiteral("a.avi"));
    // The area is a separate child on the heap so that it can be deleted while host stays. Its
    // handle is kept as text and remains in the open command after the widget has gone.
    auto *area = new QWidget(&host);
    area->show();
    const QString areaHandle = QString::number(windowHandleOf(area));
    const QString open = QStringLiteral("open %1 type AVIVideo alias Animation parent %2 style 1073741824")
                             .arg(mciQuotedPath(path), areaHandle);
    ASSERT_EQ(send(open).code, 0u);
    ASSERT_EQ(send(QStringLiteral("play Animation")).code, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() >= 2; }, 5000));
    delete area;
    // It plays on without its area.
    const qint64 before = position();
    // Two more frames are required, so a position that merely stays readable is not enough.
    ASSERT_TRUE(testsupport::waitUntil([&] { return position() >= before + 2; }));
    EXPECT_EQ(send(QStringLiteral("put Animation window at 0 0 10 10")).code, 0u);
    EXPECT_EQ(send(QStringLiteral("stop Animation")).code, 0u);
    EXPECT_EQ(send(QStringLiteral("status Animation mode")).reply, QStringLiteral("stopped"));
    EXPECT_EQ(send(QStringLiteral("close Animation")).code, 0u);
    // The device is closed first, so the alias is free and the failure can only come from the
    // stale parent handle.
    EXPECT_EQ(send(open).code, MCIERR_CREATEWINDOW);
}

} // namespace
