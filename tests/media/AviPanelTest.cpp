/*
 * Drives the viewer's video panel by clicking its buttons and compares three views of the result:
 * the panel's labels, the device state reported by Multimedia32 and the number of video widgets. A
 * test previews a file with ImageTextPrint, which opens the video, and then plays, stops or seeks
 * it. The counter label follows a timer, so checks that it stays still first let that timer tick.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVideoWidget>

#include "MediaFixtures.h"
#include "viewer/Multimedia32.h"
#include "ViewerTestSupport.h"
#include "platform/gui/MciString.h"
#include "WaitUntil.h"

namespace {

// The viewer's AVI panel with the real device behind it.
class AviPanelTest : public ::testing::Test {
protected:
    // The Multimedia32 queries name no viewer, so the device state is shared beyond one fixture.
    // Previewing an empty path lets go of the clip while ui still exists.
    void TearDown() override { ui.viewer().ImageTextPrint(QString()); }

    QString avi(const QString &relativePath, int frames = 30)
    {
        const QString path = ui.write(relativePath);
        EXPECT_TRUE(MediaFixtures::makeAvi(path, QStringLiteral("mjpeg"), frames));
        return path;
    }
    void press(const char *button) { QTest::mouseClick(ui.control<QPushButton>(button), Qt::LeftButton); }
    // Gives the bytes of an intact 30-frame clip for tests to cut or alter. The checks here are
    // EXPECT because ASSERT returns without a value and so cannot be used in a function that
    // returns one.
    QByteArray goodBytes()
    {
        QFile file(avi(QStringLiteral("good.avi")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QString counter() const { return ui.labelText("Label26"); }
    // The counter's timer ticking n times: each tick would show a clip that
    // still plays (10 frames a second) at a new frame.
    ::testing::AssertionResult counterTicks(int n)
    {
        // The spy counts from its creation, so only ticks after this call are waited for.
        QSignalSpy ticked(ui.viewer().findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
        return testsupport::waitUntil([&ticked, n] { return ticked.count() >= n; });
    }
    int videoWidgets() const { return int(ui.control<QWidget>("picAvi")->findChildren<QVideoWidget *>().size()); }

    viewertest::ViewerHarness ui;
};

TEST_F(AviPanelTest, PlayAdvancesTheCounterStopHoldsItSeeksMoveThePosition)
{
    ui.viewer().ImageTextPrint(avi(QStringLiteral("clip.avi")));
    EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/30"));
    EXPECT_EQ(counter(), QStringLiteral("Label6"));
    EXPECT_EQ(videoWidgets(), 1);

    press("Command13");
    // The text "Label6" converts to 0, so this cannot pass before the counter has shown a real
    // frame number.
    EXPECT_TRUE(QTest::qWaitFor([this] { return counter().toInt() >= 3; }, 5000));
    EXPECT_EQ(ui.control<QLabel>("Label26")->accessibleName(), counter());
    press("Command14");
    const int held = Multimedia32::GetAnimationPosition();
    ASSERT_TRUE(counterTicks(3));
    EXPECT_EQ(Multimedia32::GetAnimationPosition(), held);
    const QString shown = counter();
    // The label is written on timer ticks and may lag behind the device, so it can be lower than
    // the held position but not higher.
    EXPECT_LE(shown.toInt(), held);
    EXPECT_LT(held, 30);

    // Seeks while stopped move the position, not the counter.
    press("Command16");
    // The end position equals the frame count, 30, not the index of the last frame.
    EXPECT_EQ(Multimedia32::GetAnimationPosition(), 30);
    press("Command15");
    EXPECT_EQ(Multimedia32::GetAnimationPosition(), 0);
    ASSERT_TRUE(counterTicks(3));
    EXPECT_EQ(counter(), shown);
    EXPECT_EQ(Multimedia32::GetAnimationMode(), 0);
}

TEST_F(AviPanelTest, EveryPreviewClosesTheOpenVideo)
{
    // A different length, 20 against 30, lets the label show which clip is open.
    const QString second = avi(QStringLiteral("second.avi"), 20);
    ui.viewer().ImageTextPrint(avi(QStringLiteral("with blanks/first clip.avi")));
    EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/30"));
    press("Command13");
    EXPECT_EQ(Multimedia32::GetAnimationMode(), 1);

    ui.viewer().ImageTextPrint(second);
    EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/20"));
    EXPECT_EQ(Multimedia32::GetAnimationMode(), 0);
    EXPECT_EQ(videoWidgets(), 1);

    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("notes.txt"), "text"));
    // With no device open, the mode query returns the device error code instead of 0 or 1.
    EXPECT_EQ(Multimedia32::GetAnimationMode(), qint32(platform::MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(videoWidgets(), 0);
}

TEST_F(AviPanelTest, BrokenVideoShowsNoFramesAndItsButtonsDoNothing)
{
    const QByteArray header = goodBytes().left(100);
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"text.avi", "not a video"}, {"empty.avi", {}}, {"header.avi", header}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ui.viewer().ImageTextPrint(ui.write(QString::fromLatin1(f.name), f.bytes));
        EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/0"));
        EXPECT_EQ(videoWidgets(), 0);
        for (const char *button : {"Command13", "Command14", "Command15", "Command16"})
            press(button);
        ASSERT_TRUE(counterTicks(2));
        EXPECT_EQ(counter(), QStringLiteral("Label6"));
    }
}

// A file cut short keeps its header's count and plays what it holds; one
// whose sizes lie may stall the player without an error. Either ends.
TEST_F(AviPanelTest, DamagedVideoStopsPlaying)
{
    const QByteArray good = goodBytes();
    QByteArray lying = good;
    // Sizes are little-endian, so these bytes read as 0x7fffffff. The second size is at offset 16,
    // after four fields of four bytes: RIFF, its size, the form type and LIST.
    lying.replace(4, 4, "\xff\xff\xff\x7f"); // RIFF size
    lying.replace(16, 4, "\xf0\xff\xff\x7f"); // the header list's size
    const QString cut = ui.write(QStringLiteral("cut.avi"), good.left(good.size() / 2));
    const QString lies = ui.write(QStringLiteral("lying.avi"), lying);
    for (const QString &path : {cut, lies}) {
        SCOPED_TRACE(path.toStdString());
        ui.viewer().ImageTextPrint(path);
        EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/30"));
        press("Command13");
        // The intact clip would last 3 seconds, so 8 seconds leaves room for a stalled player to
        // be given up.
        EXPECT_TRUE(QTest::qWaitFor([] { return Multimedia32::GetAnimationMode() == 0; }, 8000));
    }
}

} // namespace
