/*
 * Drives the whole viewer window through ImageTextPrint and checks what a user would then find in
 * it: the panel, the caption, the labels, the picture or text, and the recorded messages. Each
 * test builds its own ViewerHarness, so no window state or message carries over from one test to
 * the next, while inside a test the order of the calls matters. Files are first written to the
 * harness's temporary folder, then shown by path. Short texts and pictures are checked straight
 * after the call, whereas long texts and resizes need the event loop and are waited for. Many of
 * the expected positions are pixels worked out from twips, at 15 twips to the pixel.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "controls/ScreenTwips.h"
#include "viewer/TextFeeder.h"
#include "EncodedText.h"
#include "ViewerTestSupport.h"
#include "WaitUntil.h"

using viewertest::ViewerHarness;

namespace {

// Encoding into memory leaves the file name to the caller, so a test can store BMP bytes under an
// extension that says something else.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A window system may apply a resize only after the call has returned, so this waits for the new
// size; geometry read earlier could still belong to the old one.
void resizeClient(frmImgTxt &viewer, int width, int height)
{
    viewer.resize(width, height);
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewer.size() == QSize(width, height); }));
}

// Every file holds the same BMP bytes, so only the name can account for a different panel.
TEST(ViewerWindow, PanelByExtension)
{
    ViewerHarness ui;
    const QByteArray bmp = encoded(viewertest::patternImage(4, 3), "BMP");
    struct Case {
        const char *path;
        const char *panel;
    };
    // Near misses matter here: .jpg is a picture but .jpeg is not, .html is text but .htm is not.
    // Upper and lower case count the same, and the dot in the folder name a.b gives readme no
    // extension.
    const Case cases[] = {
        {"photo.jpg", "picCntBmp"}, {"PHOTO.JPG", "picCntBmp"}, {"photo.Jpg", "picCntBmp"},
        {"photo.jpeg", "picInfo"},  {"page.htm", "picInfo"},    {"song.mid", "picInfo"},
        {"README", "picInfo"},      {"a.b/readme", "picInfo"},  {"page.html", "Text1"},
        {"notes.TXT", "Text1"},     {"setup.ini", "Text1"},     {"sound.wav", "picCntWav"},
        {"clip.AVI", "picCntAvi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = ui.write(QString::fromLatin1(c.path), bmp);
        ui.viewer().ImageTextPrint(path);
        EXPECT_EQ(ui.visiblePanel(), QString::fromLatin1(c.panel));
        EXPECT_EQ(ui.viewer().Tag(), path);
        EXPECT_EQ(ui.labelText("Label21"), path);
    }
    // The .wav and .AVI files hold no sound or video, yet choosing their panels raises no message.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(u',').toStdString();

    // An empty path is the way to show nothing: it hides the panel left by the last case and
    // clears the Tag.
    ui.viewer().ImageTextPrint(QString());
    EXPECT_EQ(ui.visiblePanel(), QString());
    EXPECT_EQ(ui.viewer().Tag(), QString());
}

// The content cannot be played, which leaves the frame count at "/0" and Label26 at its design
// text, but the path still shows and the four buttons stay enabled. The path also replaces the
// accessible name that Label28 starts with.
TEST(ViewerWindow, VideoPanelShowsItsFileAndFrameCount)
{
    ViewerHarness ui;
    const QString path = ui.write(QStringLiteral("clip.avi"), "not a video");
    ui.viewer().ImageTextPrint(path);
    EXPECT_EQ(ui.labelText("Label28"), path);
    EXPECT_EQ(ui.control<QLabel>("Label28")->accessibleName(), path);
    EXPECT_EQ(ui.labelText("Label27"), QStringLiteral("/0"));
    EXPECT_EQ(ui.labelText("Label26"), QStringLiteral("Label6"));
    for (const char *name : {"Command13", "Command14", "Command15", "Command16"})
        EXPECT_TRUE(ui.control<QPushButton>(name)->isEnabled()) << name;
}

TEST(ViewerWindow, ResizeSetsTheScrollRangesAndPullsValuesBack)
{
    // All the figures below assume 15 twips to the pixel, so another scale ends the test here
    // instead of failing line after line.
    ASSERT_EQ(ScreenTwips::perPixelX(), 15);
    ASSERT_EQ(ScreenTwips::perPixelY(), 15);
    ViewerHarness ui;
    auto *hScroll = ui.control<QScrollBar>("HScroll1");
    auto *vScroll = ui.control<QScrollBar>("VScroll1");
    auto *picture = ui.control<QLabel>("picBmp");

    // 300 × 200 pixels are 4500 × 3000 twips.
    resizeClient(ui.viewer(), 300, 200);
    EXPECT_EQ(ui.control<QWidget>("picCntBmp")->size(), QSize(300, 200));
    // Division to pixels drops the fraction: the top is 2710 / 15 = 180.67, giving 180, and the
    // width 4210 / 15 = 280.67, giving 280. The vertical bar's height, 2950 / 15 = 196.67, becomes
    // 196 in the same way.
    EXPECT_EQ(hScroll->geometry(), QRect(0, 180, 280, 15)); // top 3000-225-65, width 4500-290
    EXPECT_EQ(vScroll->geometry(), QRect(280, 0, 15, 196)); // left 4500-225-65, height 3000-50
    // The picture's label is four times the panel in both directions.
    EXPECT_EQ(picture->size(), QSize(1200, 800));
    // One scroll unit is 10 twips, and the range covers the label's full size: 1200 pixels are
    // 18000 twips, hence 1800, and 800 pixels are 12000 twips, hence 1200.
    EXPECT_EQ(hScroll->maximum(), 1800);
    EXPECT_EQ(vScroll->maximum(), 1200);
    EXPECT_EQ(picture->pos(), QPoint(0, 0));

    hScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(hScroll->value(), 10);
    // 100 / 15 is 6.67, and the offset is cut towards zero, not rounded to -7.
    EXPECT_EQ(picture->x(), -6); // 100 twips
    hScroll->setValue(1800);
    vScroll->setValue(900);
    // At its maximum the horizontal bar moves the label by its whole width; 900 on the vertical
    // one is 9000 twips, or 600 pixels.
    EXPECT_EQ(picture->pos(), QPoint(-1200, -600));

    // 200 × 150 pixels: the maxima fall to 1200 and 900; the value above is pulled back.
    resizeClient(ui.viewer(), 200, 150);
    EXPECT_EQ(hScroll->maximum(), 1200);
    EXPECT_EQ(vScroll->maximum(), 900);
    // Only the horizontal value, 1800, lay above its new maximum. The vertical one stays at 900,
    // which is now exactly its limit, and the label has to follow both values.
    EXPECT_EQ(hScroll->value(), 1200);
    EXPECT_EQ(vScroll->value(), 900);
    EXPECT_EQ(picture->pos(), QPoint(-800, -600));
    EXPECT_EQ(picture->size(), QSize(800, 600));

    // Smaller than the scroll bars' margins: they shrink to nothing, nothing breaks.
    resizeClient(ui.viewer(), 10, 2);
    // 10 × 2 pixels are 150 × 30 twips, so 150 - 290 and 30 - 50 would both be negative; the sizes
    // stop at zero.
    EXPECT_EQ(hScroll->width(), 0);
    EXPECT_EQ(vScroll->height(), 0);
}

TEST(ViewerWindow, ASmallPictureShowsWholeFromThePanelsCorner)
{
    ViewerHarness ui;
    const QImage icon = viewertest::patternImage(16, 16);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("small.bmp"), encoded(icon, "BMP")));
    ASSERT_EQ(ui.visiblePanel(), QStringLiteral("picCntBmp"));
    // Grabbing the panel checks what is painted, not merely the picture held: a frame, an offset
    // or scaling would change these 16 × 16 pixels.
    const QImage shown = ui.control<QWidget>("picCntBmp")->grab().toImage().copy(0, 0, 16, 16);
    EXPECT_EQ(viewertest::largestDifference(icon, shown), 0);
}

// The bad file starts with a JPEG's opening bytes, so both its name and its first bytes promise a
// picture and the failure comes from decoding it.
TEST(ViewerWindow, BrokenPictureKeepsTheOldOneAndAGoodOneShowsAfter)
{
    ViewerHarness ui;
    const QImage first = viewertest::patternImage(5, 4);
    const QImage second = viewertest::patternImage(7, 2, 200);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("first.bmp"), encoded(first, "BMP")));
    EXPECT_EQ(viewertest::largestDifference(first, ui.picture()), 0);

    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("broken.jpg"), "\xFF\xD8\xFF garbage"));
    EXPECT_EQ(ui.messages(), QStringList{QCoreApplication::applicationName() + QStringLiteral("|読み込みに失敗しました")});
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("picCntBmp"));
    EXPECT_EQ(viewertest::largestDifference(first, ui.picture()), 0);

    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("second.dib"), encoded(second, "BMP")));
    // Messages add up over the harness's life, so a count still at 1 means the good file raised
    // none.
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(viewertest::largestDifference(second, ui.picture()), 0);
}

TEST(ViewerWindow, ClosedViewerLoadsHiddenAndReopensWithTheContent)
{
    ViewerHarness ui;
    QSignalSpy unloaded(&ui.viewer(), &frmImgTxt::unloaded);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("a.txt"), "first"));
    // A value other than zero, set only so that its loss on closing can be seen further down.
    ui.control<QScrollBar>("HScroll1")->setValue(50);

    ui.viewer().close();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(ui.viewer().isVisible());
    EXPECT_EQ(ui.viewer().Tag(), QString());

    // Showing a file in a closed viewer loads it without opening the window; the Tag, emptied by
    // closing, is set again.
    const QString second = ui.write(QStringLiteral("b.txt"), "二番目");
    ui.viewer().ImageTextPrint(second);
    EXPECT_FALSE(ui.viewer().isVisible());
    EXPECT_EQ(ui.viewer().Tag(), second);
    EXPECT_EQ(ui.control<QPlainTextEdit>("Text1")->toPlainText(), QStringLiteral("二番目"));
    // Unloading lost the controls' state.
    EXPECT_EQ(ui.control<QScrollBar>("HScroll1")->value(), 0);

    // Showing the window must not start it afresh: the text loaded while it was hidden has to
    // survive, and no second unloaded signal may come.
    ui.viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.viewer()));
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("Text1"));
    EXPECT_EQ(ui.control<QPlainTextEdit>("Text1")->toPlainText(), QStringLiteral("二番目"));
    EXPECT_EQ(unloaded.count(), 1);
}

TEST(ViewerWindow, ControlsAtStart)
{
    ViewerHarness ui;
    EXPECT_EQ(ui.viewer().windowTitle(), QStringLiteral("Vemo  ビューワ"));
    EXPECT_FALSE(ui.viewer().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    struct Label {
        const char *name;
        const char *text;
        qreal points;
    };
    const Label labels[] = {
        {"Label20", "ファイルの情報", 15.75}, {"Label1", "ファイル名", 12}, {"Label18", "ファイルの種類", 12},
        {"Label22", "Waveﾌｧｲﾙ", 20.25},       {"Label23", "AVIﾌｧｲﾙ", 20.25}, {"Label25", "ﾌﾚｰﾑ:", 9},
        {"Label28", "filename", 9},           {"Label27", "Label5", 9},
    };
    for (const Label &l : labels) {
        SCOPED_TRACE(l.name);
        const auto *label = ui.control<QLabel>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        // The sizes are compared exactly, which works because quarters such as 15.75 and 20.25
        // have an exact binary form.
        EXPECT_EQ(label->font().pointSizeF(), l.points);
    }
    // Design texts are no values to read out: the labels are named for what they show.
    const std::pair<const char *, const char *> spoken[] = {
        {"Label28", "AVIファイルのパス"}, {"Label26", "現在のフレーム"}, {"Label27", "フレーム数"}};
    for (const auto &[name, text] : spoken)
        EXPECT_EQ(ui.control<QLabel>(name)->accessibleName(), QString::fromUtf8(text)) << name;
    EXPECT_TRUE(ui.control<QLabel>("Label1")->alignment() & Qt::AlignRight);
    EXPECT_EQ(ui.control<QLabel>("Label22")->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    EXPECT_TRUE(ui.control<QLabel>("Label20")->font().italic());
    // 1800,2280 and 1215 × 495 twips.
    EXPECT_EQ(ui.control<QPushButton>("cmdLoop")->geometry(), QRect(120, 152, 81, 33));
    for (const char *name : {"cmdWav", "cmdLoop", "cmdWavStop", "Command13", "Command14", "Command15", "Command16"}) {
        const auto *button = ui.control<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(ui.control<QPushButton>("cmdWav")->text(), QStringLiteral("Play"));
    // This button carries an icon and no text, so its accessible name is all a screen reader has
    // to go by.
    EXPECT_TRUE(ui.control<QPushButton>("Command13")->text().isEmpty());
    // Whatever takes the focus has a name for screen readers.
    for (const QWidget *control : ui.viewer().findChildren<QWidget *>()) {
        // The bit test binds tighter than &&, so this reads as "takes the Tab focus, and is not
        // one of Qt's own inner widgets", whose object names begin with qt_.
        if (control->focusPolicy() & Qt::TabFocus && !control->objectName().startsWith(u"qt_")) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
}

} // namespace

namespace {

// The box returns its line ends as a single \n whatever the file used, so expected texts are
// written without CR.
QString plainText(const ViewerHarness &ui)
{
    return ui.control<QPlainTextEdit>("Text1")->toPlainText();
}

TEST(ViewerText, JapaneseTextInEitherEncoding)
{
    ViewerHarness ui;
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("utf8.txt"), "日本語のテキスト\r\n二行目"));
    EXPECT_EQ(plainText(ui), QStringLiteral("日本語のテキスト\n二行目"));
    // In Shift_JIS the second byte of ソ and of 能 is 0x5C, the ASCII backslash; a reader that took
    // bytes one at a time would break both characters.
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("sjis.ini"), "[\x83\x5c\x83\x74\x83\x67]\nkey=\x94\x5c"));
    EXPECT_EQ(plainText(ui), QStringLiteral("[ソフト]\nkey=能"));
    // A missing text file still selects the text panel and empties the box, so the previous file's
    // text is not left under the new name.
    ui.viewer().ImageTextPrint(ui.folder() + QStringLiteral("/missing.txt"));
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("Text1"));
    EXPECT_EQ(plainText(ui), QString());
}

// Each text in its own encoding, named in the caption while it shows.
TEST(ViewerText, EveryJapaneseEncodingReadsAndIsNamed)
{
    ViewerHarness ui;
    const QString text = QStringLiteral("議事録（第３回）\nﾃﾞｰﾀ確認\n");
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932, TextEncoding::EucJp,
                                        TextEncoding::Iso2022Jp, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        SCOPED_TRACE(encodingName(encoding).toStdString());
        // ICU writes no JIS X 0201 katakana in ISO-2022-JP: leave them out there.
        const QString written = encoding == TextEncoding::Iso2022Jp ? text.left(9) : text;
        // The first nine characters are the first line with its \n, so the ISO-2022-JP file lacks
        // just the line with the half-width katakana. The encoding's name serves as the file name,
        // giving each round a file of its own.
        const QString path = ui.write(encodingName(encoding) + QStringLiteral(".txt"),
                                      *testsupport::encodedAs(written, encoding));
        ui.viewer().ImageTextPrint(path);
        EXPECT_EQ(plainText(ui), written);
        EXPECT_EQ(ui.viewer().windowTitle(), QStringLiteral("Vemo  ビューワ - ") + encodingName(encoding));
    }
    // A log cut in its last character reads as UTF-8 still.
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("cut.txt"), "起動しました\n\xE7\xB5"));
    // 0xE7 opens a sequence of three bytes and only two are there; the incomplete character is
    // left out instead of showing as a replacement mark.
    EXPECT_EQ(plainText(ui), QStringLiteral("起動しました\n"));
    EXPECT_EQ(ui.viewer().windowTitle(), QStringLiteral("Vemo  ビューワ - UTF-8"));
    // Any other kind of file goes back to the plain caption.
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("other.bin"), "x"));
    EXPECT_EQ(ui.viewer().windowTitle(), QStringLiteral("Vemo  ビューワ"));
}

TEST(ViewerText, LongTextArrivesWholeAndTheNextPreviewReplacesIt)
{
    ViewerHarness ui;
    QByteArray log;
    // The emoji takes two UTF-16 units, so a part that ended between them would damage the text;
    // the log repeats it on every line to give the cuts many chances to hit one.
    for (int line = 0; log.size() < 400'000; ++line)
        log += "line " + QByteArray::number(line) + " 日本語 \xf0\x9f\x98\x80\n";
    const QString expected = QString::fromUtf8(log);
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("long.log.txt"), log));
    // The start shows at once, the rest follows from the event loop.
    EXPECT_TRUE(expected.startsWith(plainText(ui)));
    // Comparing sizes keeps each wait cheap; the full comparison follows once everything is there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return plainText(ui).size() == expected.size(); }));
    EXPECT_EQ(plainText(ui), expected);

    // A text still arriving gives way to the next one.
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("long2.txt"), log));
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("short.txt"), "short"));
    // A feed left running would add a part of long2.txt on each pass of the
    // event loop: as many passes as it has parts would show one.
    for (qsizetype pass = 0; pass <= log.size() / TextFeeder::PartChars + 1; ++pass)
        QCoreApplication::processEvents();
    // The loop's bound divides bytes, which outnumber the characters here, so it makes more passes
    // than the text has parts.
    EXPECT_EQ(plainText(ui), QStringLiteral("short"));
}

} // namespace

namespace {

TEST(ViewerText, LinesTooLongToLayOutShowBroken)
{
    ViewerHarness ui;
    // One line of 10 000 characters, a pair of surrogates across the first break.
    QString line = QString(4095, u'a') + QStringLiteral("😀") + QString(5903, u'b');
    ui.viewer().ImageTextPrint(ui.write(QStringLiteral("one-line.txt"), (line + u"\nend"_qs).toUtf8()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ui.control<QPlainTextEdit>("Text1")->document()->isEmpty(); }));
    const QStringList lines = ui.control<QPlainTextEdit>("Text1")->toPlainText().split(u'\n');
    // A break after 4096 units would split the emoji, so the first piece stops at 4095. The second
    // takes the emoji's 2 units and 4094 of the b's, the third the remaining 1809, and "end" is
    // the fourth line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString(4095, u'a'));
    EXPECT_EQ(lines[1].size(), 4096);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("😀")));
    // Joined again, the pieces give the original line: breaking adds line ends but drops no
    // character.
    EXPECT_EQ(lines[0] + lines[1] + lines[2], line);
    EXPECT_EQ(lines[3], QStringLiteral("end"));
}

} // namespace

namespace {

// A FIFO under a picture's or a text's name must not hang the window.
TEST(ViewerWindow, FifosAreNotRead)
{
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does so here. A viewer that tried would stop the test inside ImageTextPrint.
    ViewerHarness ui;
    const QString picture = ui.folder() + QStringLiteral("/pipe.jpg");
    const QString text = ui.folder() + QStringLiteral("/pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(text).constData(), 0600), 0);
    ui.viewer().ImageTextPrint(picture);
    // The picture is refused with a message; the text below simply shows as empty, with its file
    // name still filled in.
    EXPECT_EQ(ui.messages().size(), 1);
    ui.viewer().ImageTextPrint(text);
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("Text1"));
    EXPECT_EQ(ui.control<QPlainTextEdit>("Text1")->toPlainText(), QString());
    EXPECT_EQ(ui.labelText("Label5"), QStringLiteral("pipe.txt"));
}

} // namespace

namespace {

// The searched text's first hit, far down the text, selected, marked and in
// view, whatever the encoding, the foldings, CR LF line ends and a line
// broken for the box before it; the background reading and the parts that
// arrive later included (the UTF-8 text is long).
TEST(ViewerText, TheFirstHitShowsSelectedInView)
{
    struct Case {
        TextEncoding encoding;
        int lines;
    };
    const Case cases[] = {{TextEncoding::Utf8, 30'000}, {TextEncoding::Cp932, 3'000}, {TextEncoding::EucJp, 3'000}};
    ViewerHarness ui;
    TextMatching matching;
    // Both foldings are needed: the searched text mixes hiragana with full-width katakana, while
    // the first hit is written in half-width katakana.
    matching.foldWidth = true;
    matching.foldKana = true;
    ui.viewer().setSearchedText(QStringLiteral("でーたベース"), matching);
    auto *box = ui.control<QPlainTextEdit>("Text1");
    for (const Case &c : cases) {
        SCOPED_TRACE(encodingName(c.encoding).toStdString());
        // The 6000 characters go in as blocks of 4096 and 1904, so positions in the file and in
        // the box differ from here on; CR LF line ends, one character in the box, add to the
        // shift.
        QString text = QString(6'000, u'長') + QStringLiteral("\r\n");
        for (int line = 0; line < c.lines; ++line)
            text += QStringLiteral("%1行目 表示\\確認 ソフト\r\n").arg(line);
        // The second spelling would match as well, so selecting it instead of the first would show
        // in the selected text.
        text += QStringLiteral("ここに ﾃﾞｰﾀﾍﾞｰｽ の設定、次の データベース は二つ目\r\n");
        for (int line = 0; line < 500; ++line)
            text += QStringLiteral("後の行\r\n");
        ui.viewer().ImageTextPrint(ui.write(encodingName(c.encoding) + QStringLiteral(".txt"),
                                            *testsupport::encodedAs(text, c.encoding)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return box->textCursor().hasSelection(); }));
        // The hit has 8 characters against the 6 searched for, because the half-width voicing
        // marks stand alone; the selection must take its length from the text.
        EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ"));
        // Should there be no mark, value(0) gives an empty one, and the checks fail without
        // reading past the list.
        const QTextEdit::ExtraSelection mark = box->extraSelections().value(0);
        EXPECT_EQ(mark.cursor.selectedText(), QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ"));
        EXPECT_TRUE(mark.format.hasProperty(QTextFormat::BackgroundBrush));
        EXPECT_EQ(box->textCursor().blockNumber(), c.lines + 2); // the long line went in as two
        // QPlainTextEdit scrolls by lines, so this value can be set against a line count. The 500
        // lines after the hit leave room to scroll past it, which the next check rules out.
        EXPECT_GT(box->verticalScrollBar()->value(), c.lines / 2);
        EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect()));
        EXPECT_EQ(ui.viewer().windowTitle(), QStringLiteral("Vemo  ビューワ - ") + encodingName(c.encoding));
    }
    // Without a hit, and without a searched text, a text shows from its start.
    for (const QString &searched : {QStringLiteral("見つからない"), QString()}) {
        // The file is full of the word found above, so a search still using the earlier text would
        // give itself away with a selection.
        ui.viewer().setSearchedText(searched, matching);
        ui.viewer().ImageTextPrint(ui.write(QStringLiteral("plain.txt"), *testsupport::encodedAs(
                                                QStringLiteral("データベース\n").repeated(3'000), TextEncoding::Utf8)));
        EXPECT_FALSE(box->textCursor().hasSelection());
        EXPECT_TRUE(box->extraSelections().isEmpty());
        EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    }
}

} // namespace
