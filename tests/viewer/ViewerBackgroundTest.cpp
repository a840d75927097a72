// What could hold the viewer for seconds (playing a metafile, reading and
// decoding a long text) runs off the window's thread and stops when another
// file is shown.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTest>

#include "HostileMetafiles.h"
#include "MetafileWriter.h"
#include "ViewerTestSupport.h"

using viewertest::ViewerHarness;

namespace {

QByteArray bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A WMF of 20 × 10 pixels filled black.
QByteArray smallWmf()
{
    metafile::test::WmfWriter w;
    w.bbox = QRect(0, 0, 20, 10);
    w.record(0x02FC, metafile::test::Fields().u16(0).u32(0).u16(0)); // a solid black brush
    w.record(0x012D, {0});
    w.record(0x041B, {10, 20, 0, 0}); // RECTANGLE: bottom, right, top, left
    return w.finish();
}

QByteArray logLines(qsizetype bytes)
{
    QByteArray text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + QByteArray::number(line) + " 日本語のログ\n";
    return text;
}

QPlainTextEdit *textBox(const ViewerHarness &ui)
{
    return ui.control<QPlainTextEdit>("Text1");
}

TEST(ViewerBackground, MetafilesPlayOffTheWindowsThreadAndGiveWayToTheNextFile)
{
    ViewerHarness ui;
    const QImage first = viewertest::patternImage(5, 4);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("first.bmp"), bmp(first)));
    for (const auto &[name, bytes] : {std::pair{"dashed.wmf", metafile::test::dashedLinesWmf()},
                                      std::pair{"wide-pen.wmf", metafile::test::widePenWmf()}}) {
        SCOPED_TRACE(name);
        ui.viewer().ImageTextPrint(ui.write(QString::fromLatin1(name), bytes));
        // Seconds of playback still to come: nothing has changed yet.
        EXPECT_EQ(ui.visiblePanel(), QStringLiteral("picCntBmp"));
        EXPECT_EQ(viewertest::largestDifference(first, ui.picture()), 0);
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(u',').toStdString();
    }
    // The small one waits behind what the hostile ones left; they said nothing.
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("small.wmf"), smallWmf()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.picture().size() == QSize(20, 10); }, 60000));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(u',').toStdString();
}

TEST(ViewerBackground, ALongTextIsReadOffTheWindowsThreadAndNeverShownLate)
{
    ViewerHarness ui;
    // More characters than a document is freed at once.
    const QByteArray log = logLines(5 << 20);
    const QString longText = ui.write(QStringLiteral("long.txt"), log);
    ui.viewer().ImageTextPrint(longText);
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("Text1"));
    EXPECT_TRUE(textBox(ui)->document()->isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return textBox(ui)->toPlainText().size() == QString::fromUtf8(log).size(); },
                                60000));

    // Read again, then superseded before it has arrived.
    ui.viewer().ImageTextPrint(longText);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("short.txt"), "short"));
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("small.wmf"), smallWmf()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.picture().size() == QSize(20, 10); }, 60000));
    EXPECT_EQ(textBox(ui)->toPlainText(), QStringLiteral("short"));
    // The long text's document is let go of in parts, in the end whole.
    EXPECT_TRUE(QTest::qWaitFor([&] { return textBox(ui)->findChildren<QTextDocument *>().size() == 1; }, 60000));
}

// A text that fills the box in parts stops filling it once another file shows.
TEST(ViewerBackground, FillingTheTextBoxStopsForTheNextFile)
{
    ViewerHarness ui;
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("parts.txt"), logLines(900'000)));
    const int shown = textBox(ui)->document()->characterCount();
    ASSERT_GT(shown, 1);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("picture.bmp"), bmp(viewertest::patternImage(3, 3))));
    EXPECT_FALSE(QTest::qWaitFor([&] { return textBox(ui)->document()->characterCount() != shown; }, 300));
}

} // namespace
