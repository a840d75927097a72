/*
 * Exercises the animation control at two levels. Some tests drive a cAnimate directly on a bare
 * host widget, find the SearchClip it places there as a child and read its open, playing and frame
 * state. The others run whole searches in the window and sample the clip from inside the status
 * signal, because startSearch returns only when the walk is over. Frames advance on a timer, so
 * events have to run before movement can be seen.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "controls/SearchClip.h"
#include "controls/cAnimate.h"

using apptest::SearchWindowHarness;

namespace {

TEST(AnimateStyle, WordAndFrameRange)
{
    struct Case {
        bool autoPlay, center;
        quint32 style;
    };
    // Bit 2 follows autoPlay and bit 0 follows center, while 0x50000002 is present in every case:
    // autoplay without centring gives 0x50000002 + 4 = 0x50000006.
    const Case cases[] = {{true, true, 0x50000007}, {true, false, 0x50000006}, {false, true, 0x50000003},
                          {false, false, 0x50000002}};
    QWidget host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        cAnimate animation;
        animation.setAutoPlay(c.autoPlay);
        animation.setCenter(c.center);
        EXPECT_EQ(animation.WindowStyle(), c.style);
        animation.setPictureBox(&host);
        EXPECT_EQ(animation.WindowStyle(), c.style);
    }
    // The first frame goes in the low word and the last in the high word, each cut to 16 bits: 0
    // and -1 give 0xFFFF0000, which is -65536 as a signed int.
    EXPECT_EQ(cAnimate::PackFrameRange(0, -1), -65536);
    EXPECT_EQ(cAnimate::PackFrameRange(3, 7), 0x00070003);
    EXPECT_EQ(cAnimate::PackFrameRange(-1, 2), 0x0002FFFF);
}

class Animate : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(81, 57);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Looked up afresh on each call, so it turns null once the control is gone.
    SearchClip *clip() const { return host.findChild<SearchClip *>(); }
    bool advances() const
    {
        // Waiting runs the event loop, which the clip's timer needs; the result is false if the
        // frame is unchanged when qWaitFor times out.
        const int first = clip()->currentFrame();
        return QTest::qWaitFor([this, first] { return clip()->currentFrame() != first; });
    }
    QWidget host;
};

TEST_F(Animate, StillUntilPlayedAndHaltsOnItsFrame)
{
    cAnimate animation;
    animation.setAutoPlay(false);
    animation.setPictureBox(&host);
    ASSERT_TRUE(clip());
    EXPECT_EQ(clip()->geometry(), QRect(QPoint(0, 0), host.frameGeometry().size()));
    animation.AnimateStop(); // nothing open: nothing happens
    animation.AnimatePlay(-1, 0, -1);
    EXPECT_FALSE(clip()->isOpen() || clip()->isPlaying());

    animation.AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 151);
    EXPECT_TRUE(clip()->isOpen());
    EXPECT_FALSE(clip()->isPlaying());
    EXPECT_EQ(clip()->currentFrame(), 0);
    // An end of -1 is accepted, unlike the FrameCount end refused below.
    animation.AnimatePlay(-1, 0, -1);
    EXPECT_TRUE(advances());
    animation.AnimateStop();
    // Stopping keeps the current frame rather than rewinding; the events processed next give a
    // leftover timer event the chance to move it.
    const int halted = clip()->currentFrame();
    EXPECT_FALSE(clip()->isPlaying());
    QCoreApplication::processEvents();
    EXPECT_EQ(clip()->currentFrame(), halted);

    // A range outside the clip plays nothing.
    animation.AnimatePlay(-1, 0, SearchClip::FrameCount);
    // Both ends lie inside the clip here, but a start after the end is refused too.
    animation.AnimatePlay(-1, 5, 2);
    EXPECT_FALSE(clip()->isPlaying());
    animation.AnimatePlay(-1, 2, 5);
    EXPECT_TRUE(clip()->isPlaying());
}

TEST_F(Animate, AutoPlayStartsOnOpening)
{
    // setAutoPlay is not called, so this also pins autoplay as the default.
    cAnimate animation;
    animation.setPictureBox(&host);
    animation.AnimateOtherResOpen(QStringLiteral("shell32.dll"), 151);
    EXPECT_TRUE(clip()->isPlaying());
    EXPECT_TRUE(advances());
}

TEST_F(Animate, UnknownResourcesLeaveItEmpty)
{
    cAnimate animation;
    animation.setPictureBox(&host);
    animation.AnimateOtherResOpen(QStringLiteral("nosuch.dll"), 151);
    EXPECT_FALSE(clip()->isOpen());
    animation.AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 152);
    EXPECT_FALSE(clip()->isOpen());
    // An unknown module leaves an open clip as it was, an unknown number empties it.
    animation.AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 151);
    animation.AnimateOtherResOpen(QStringLiteral("nosuch.dll"), 1);
    EXPECT_TRUE(clip()->isOpen());
    animation.AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 1);
    EXPECT_FALSE(clip()->isOpen());
    EXPECT_FALSE(clip()->isPlaying());
}

TEST_F(Animate, ReleasingTheObjectRemovesTheControl)
{
    auto animation = std::make_unique<cAnimate>();
    animation->setPictureBox(&host);
    animation->AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 151);
    animation.reset();
    // The clip must be gone as soon as its owner is, with no turn of the event loop in between.
    EXPECT_EQ(clip(), nullptr);

    animation = std::make_unique<cAnimate>();
    animation->setPictureBox(&host);
    animation->Destroy();
    EXPECT_EQ(clip(), nullptr);
    animation->AnimatePlay(-1, 0, -1); // no control: nothing
    // Destroy has already removed the clip, so the destructor must cope with having none.
    animation.reset();
}

// The clip runs on its own timer, which the walk's yields let fire.
TEST(SearchAnimation, StillMovingDuringTheWalkStillAfter)
{
    QTemporaryDir tree;
    apptest::writeFileGrid(tree.path(), 3, 8, QStringLiteral("d%1/%2.txt"), "x");
    SearchWindowHarness ui;
    auto *clip = ui.control<QWidget>("picAni")->findChild<SearchClip *>();
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->isOpen());
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrame(), 0);

    ui.setLocation(tree.path());
    ui.tickSubfolders(true);
    QList<int> frames;
    bool playing = true;
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(), [&](int panel, const QString &text) {
        if (panel != 2 || !text.endsWith(QStringLiteral("を検索中！")))
            return;
        // One sample with the clip halted makes this false for good.
        playing = playing && clip->isPlaying();
        frames << clip->currentFrame();
        // Only the first message holds the walk; later ones just record their frame.
        if (frames.size() > 1)
            return;
        // Hold the walk past a frame's time without running the event loop,
        // so only the walk's own yields can let the clip's timer fire.
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < SearchClip::FrameIntervalMs + 20) {
        }
    });
    ui.startSearch();
    ASSERT_GE(frames.size(), 3);
    EXPECT_TRUE(playing);
    EXPECT_NE(frames.first(), frames.last()) << frames.size();
    EXPECT_FALSE(clip->isPlaying());
    const int halted = clip->currentFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(clip->currentFrame(), halted);
}

TEST(SearchAnimation, StopHaltsItAtOnce)
{
    QTemporaryDir tree;
    for (int f = 0; f < 4; ++f)
        apptest::writeFile(tree.path(), QStringLiteral("d%1/a.txt").arg(f), "x");
    SearchWindowHarness ui;
    auto *clip = ui.control<QWidget>("picAni")->findChild<SearchClip *>();
    ui.setLocation(tree.path());
    ui.tickSubfolders(true);
    // Starts true, so the test also fails if no message ever gives the chance to click.
    bool stillPlaying = true;
    QObject::connect(&ui.window(), &frmSearchParty::statusTextChanged, &ui.window(), [&](int panel, const QString &text) {
        // Sampled straight after click() returns, still inside the walk, so a halt that came only
        // at the end of the search would fail.
        if (panel == 2 && text.endsWith(QStringLiteral("を検索中！")) && ui.button("cmdCancel")->isEnabled()) {
            ui.button("cmdCancel")->click();
            stillPlaying = clip->isPlaying();
        }
    });
    ui.startSearch();
    EXPECT_FALSE(stillPlaying);
    EXPECT_EQ(ui.panelText(2), QStringLiteral("検索完了"));
}

} // namespace
