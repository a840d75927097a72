/*
 * Shows one file at a time in one of five overlapping panels: picture, text, wave sound, video or
 * file information. ImageTextPrint builds the controls if they are gone, drops the preview under
 * way, hides the panels and shows the one the extension calls for. Long texts and metafiles are
 * prepared on a background thread, and their results reach the controls only while their preview
 * is current. Closing the form deletes the controls, so code that uses them must run after
 * ensureLoaded or check m_loaded.
 */
#include "viewer/frmImgTxt.h"

#include <cmath>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "controls/ControlPlacement.h"
#include "search/ContainedText.h"
#include "util/GetFile.h"
#include "viewer/PictureLoader.h"
#include "controls/ScreenTwips.h"
#include "viewer/TextFeeder.h"
#include "viewer/TransportIcons.h"
#include "util/VemoModule.h"

namespace {

// Outer position and size in twips, as are the places and sizes given to PlaceControl below.
constexpr int OuterLeft = 1365;
constexpr int OuterTop = 5340;
constexpr int OuterWidth = 4965;
constexpr int OuterHeight = 3495;

// One scroll unit moves the picture by this much, so a bar's maximum is the distance in twips
// divided by 10.
constexpr int ScrollStepTwips = 10;
constexpr int ScrollBarThickness = 225;
// Scroll ranges are 16-bit.
constexpr int ScrollMaxLimit = 32767;
// The layout puts the picture box 120 twips left of the panel, where a
// border it no longer has once hid nothing: at 0 no picture loses its
// leftmost 8 pixels.
constexpr int PictureLeft = 0;
// A text longer than this shows its start only: a log of several GiB must
// neither exhaust memory nor hold the window for long.
constexpr qint64 TextPreviewBytes = 64LL * 1024 * 1024;
// A text up to this size is read and decoded at once, in a few milliseconds;
// a longer one off the window's thread.
constexpr qint64 TextReadAtOnceBytes = 1024 * 1024;

const QString ViewerCaption = QStringLiteral("Vemo  ビューワ");

const QString JapaneseFace = QStringLiteral("ＭＳ Ｐゴシック");
const QColor DarkBlue(0, 0, 0xC0);
// Windows' default colour of active window borders (system colour 10).
const QColor ActiveBorder(180, 180, 180);

enum class FileKind { Picture, Text, Wave, Video, Other };

// The comparison is exact and the lists are in upper case, so the extension has to arrive in upper
// case without its dot. Whatever is not listed gets the information panel.
FileKind kindOfExtension(const QString &extension)
{
    static const QStringList pictures{QStringLiteral("BMP"), QStringLiteral("DIB"), QStringLiteral("ICO"),
                                      QStringLiteral("CUR"), QStringLiteral("WMF"), QStringLiteral("EMF"),
                                      QStringLiteral("JPG"), QStringLiteral("JIF"), QStringLiteral("GIF")};
    static const QStringList texts{QStringLiteral("TXT"), QStringLiteral("HTML"), QStringLiteral("INI")};
    if (pictures.contains(extension))
        return FileKind::Picture;
    if (texts.contains(extension))
        return FileKind::Text;
    if (extension == QStringLiteral("WAV"))
        return FileKind::Wave;
    if (extension == QStringLiteral("AVI"))
        return FileKind::Video;
    return FileKind::Other;
}

// The nearest whole number, a half to the even neighbour.
int roundHalfEven(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
    // and 4.
    return static_cast<int>(std::nearbyint(value));
}

QLabel *placeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                   int height)
{
    auto *label = PlaceControl<QLabel>(parent, name, left, top, width, height);
    label->setText(caption);
    return label;
}

void setJapaneseFont(QWidget *control, qreal pointSize, bool bold = false, bool italic = false)
{
    QFont font(JapaneseFace);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    control->setFont(font);
}

void setTextColour(QWidget *control, const QColor &colour)
{
    // The palette is copied, changed in one role and set again, so the control's other colours
    // stay as they were.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

// A label that shows a value is read out as that value.
void showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

// A label's design text ("filename", "Label5") is no value: until it shows
// one it is read out as what it will show.
void showDesignText(QLabel *label, const QString &text, const QString &spoken)
{
    label->setText(text);
    label->setAccessibleName(spoken);
}

QPushButton *placeButton(QWidget *parent, const char *name, const QString &caption, const QIcon &icon,
                         const QString &spoken, int left, int top, int width, int height)
{
    auto *button = PlaceControl<QPushButton>(parent, name, left, top, width, height);
    button->setText(caption);
    button->setIcon(icon);
    // The spoken text is passed separately because some buttons, such as those of the video panel,
    // have an icon and no caption.
    DescribeControl(button, spoken, spoken);
    return button;
}

// A media panel's emblem in its top-left corner.
QLabel *placeEmblem(QWidget *panel, const char *name, const QPixmap &emblem, int left, int width)
{
    auto *label = PlaceControl<QLabel>(panel, name, left, 240, width, 495);
    label->setPixmap(emblem);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A media panel's title beside its emblem.
QLabel *placeTitle(QWidget *panel, const char *name, const QString &title, int left)
{
    QLabel *label = placeLabel(panel, name, title, left, 240, 2655, 375);
    setJapaneseFont(label, 20.25, true);
    setTextColour(label, DarkBlue);
    return label;
}

// The panels share the top-left corner, and Form_Resize stretches them over the client area, so
// the size given here holds only until then. Without the filled background the window colour set
// for picCntBmp would not be painted.
QWidget *placePanel(QWidget *parent, const char *name, int width, int height)
{
    auto *panel = PlaceControl<QWidget>(parent, name, 0, 0, width, height);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

frmImgTxt::frmImgTxt(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(ViewerCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(JapaneseFace, 9));
    move(ScreenTwips::toPixelsX(OuterLeft), ScreenTwips::toPixelsY(OuterTop));
    // The size is set before ensureLoaded, because the Form_Resize at its end lays the controls
    // out from the size the form has by then.
    ResizeToOuterTwips(this, OuterWidth, OuterHeight);
    ensureLoaded();
}

frmImgTxt::~frmImgTxt()
{
    // Background jobs capture this and post to m_shown, so none may still run when the members are
    // destroyed. The stop request comes first to shorten the wait for a metafile that is playing;
    // the tokens of earlier previews were stopped by startNewPreview.
    m_previewStop.request_stop();
    m_background.waitForDone();
}

// An empty function brings back the ordinary message box, since showMessage tests for one before
// calling it.
void frmImgTxt::setMessageBox(MessageFunction messageBox)
{
    m_messageBox = std::move(messageBox);
}

void frmImgTxt::setupControls()
{
    setupPicturePanel();
    setupTextPanel();
    setupWavePanel();
    setupVideoPanel();
    setupInfoPanel();
    // Comes last because it needs the controls of all the panels to exist.
    connectHandlers();
}

void frmImgTxt::setupPicturePanel()
{
    picCntBmp = placePanel(this, "picCntBmp", 3675, 1635);
    QPalette palette = picCntBmp->palette();
    palette.setColor(QPalette::Window, ActiveBorder);
    picCntBmp->setPalette(palette);

    picBmp = PlaceControl<QLabel>(picCntBmp, "picBmp", PictureLeft, 0, 1215, 855);
    // The picture at its natural size in the top-left corner, on the
    // panel's own background.
    picBmp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picBmp->setAccessibleName(QStringLiteral("画像"));

    HScroll1 = PlaceControl<QScrollBar>(picCntBmp, "HScroll1", 0, 1320, 1215, ScrollBarThickness);
    HScroll1->setOrientation(Qt::Horizontal);
    VScroll1 = PlaceControl<QScrollBar>(picCntBmp, "VScroll1", 2160, 0, ScrollBarThickness, 1215);
    VScroll1->setOrientation(Qt::Vertical);
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        // There is nothing to scroll until Form_Resize sets the maximum from the window's size.
        bar->setRange(0, 0);
        // An arrow click or a page click moves the picture by 10 units, which is 100 twips.
        bar->setSingleStep(10);
        bar->setPageStep(10);
        // The picture moves when the thumb is let go, not while it is dragged.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::StrongFocus);
    }
    DescribeControl(HScroll1, QStringLiteral("横スクロール"));
    DescribeControl(VScroll1, QStringLiteral("縦スクロール"));
}

void frmImgTxt::setupTextPanel()
{
    Text1 = PlaceControl<QPlainTextEdit>(this, "Text1", 0, 0, 2955, 2415);
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setAccessibleName(QStringLiteral("テキスト"));
    // The feeder inserts a long text in many parts, and an undo history would keep a record of
    // them.
    Text1->setUndoRedoEnabled(false);
    // The feeder makes itself a child of Text1, so it is deleted together with the box and must
    // not be deleted separately.
    m_textFeeder = new TextFeeder(Text1);
}

void frmImgTxt::setupWavePanel()
{
    picCntWav = placePanel(this, "picCntWav", 4965, 3500);
    Picture2 = placeEmblem(picCntWav, "Picture2", TransportIcons::waveEmblem(), 480, 495);
    Label22 = placeTitle(picCntWav, "Label22", QStringLiteral("Waveﾌｧｲﾙ"), 1680);
    Label21 = placeLabel(picCntWav, "Label21", QString(), 480, 840, 4095, 1335);
    setJapaneseFont(Label21, 11.25);
    Label21->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label21->setWordWrap(true);
    cmdWav = placeButton(picCntWav, "cmdWav", QStringLiteral("Play"), TransportIcons::play(), QStringLiteral("Play"),
                         360, 2280, 1215, 495);
    cmdLoop = placeButton(picCntWav, "cmdLoop", QStringLiteral("Loop Play"), TransportIcons::loop(),
                          QStringLiteral("Loop Play"), 1800, 2280, 1215, 495);
    cmdWavStop = placeButton(picCntWav, "cmdWavStop", QStringLiteral("Stop"), TransportIcons::stop(),
                             QStringLiteral("Stop"), 3240, 2280, 1215, 495);
}

void frmImgTxt::setupVideoPanel()
{
    picCntAvi = placePanel(this, "picCntAvi", 4965, 3500);
    Picture4 = placeEmblem(picCntAvi, "Picture4", TransportIcons::videoEmblem(), 360, 615);
    Label23 = placeTitle(picCntAvi, "Label23", QStringLiteral("AVIﾌｧｲﾙ"), 1920);
    Label28 = placeLabel(picCntAvi, "Label28", QString(), 240, 840, 4455, 255);
    // The same label later shows the path through showValue, which replaces the spoken description
    // as well.
    showDesignText(Label28, QStringLiteral("filename"), QStringLiteral("AVIファイルのパス"));
    Label25 = placeLabel(picCntAvi, "Label25", QStringLiteral("ﾌﾚｰﾑ:"), 360, 1320, 615, 255);
    // The label begins left of the panel's edge, but its text is right-aligned: it ends at -240 +
    // 975 = 735 twips, just before the frame total in Label27 at 840.
    Label26 = placeLabel(picCntAvi, "Label26", QString(), -240, 1800, 975, 255);
    Label26->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showDesignText(Label26, QStringLiteral("Label6"), QStringLiteral("現在のフレーム"));
    Label27 = placeLabel(picCntAvi, "Label27", QString(), 840, 1800, 1095, 255);
    showDesignText(Label27, QStringLiteral("Label5"), QStringLiteral("フレーム数"));
    picAvi = PlaceControl<QWidget>(picCntAvi, "picAvi", 1920, 1200, 1695, 1695);
    picAvi->setAccessibleName(QStringLiteral("動画"));
    Command15 = placeButton(picCntAvi, "Command15", QString(), TransportIcons::seekToStart(),
                            QStringLiteral("先頭へ"), 480, 3000, 855, 375);
    Command13 = placeButton(picCntAvi, "Command13", QString(), TransportIcons::play(), QStringLiteral("再生"), 1440,
                            3000, 855, 375);
    Command14 = placeButton(picCntAvi, "Command14", QString(), TransportIcons::stop(), QStringLiteral("停止"), 2400,
                            3000, 855, 375);
    Command16 = placeButton(picCntAvi, "Command16", QString(), TransportIcons::seekToEnd(),
                            QStringLiteral("最後へ"), 3480, 3000, 855, 375);
    // The timer belongs to the form and not to a panel, so destroyControls has to delete it by
    // itself. It does not run until showVideo starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

void frmImgTxt::setupInfoPanel()
{
    // The captions of Label1 and Label18 are filled in by Form_Load.
    picInfo = placePanel(this, "picInfo", 4965, 3500);
    picIcon = PlaceControl<QLabel>(picInfo, "picIcon", 480, 480, 615, 615);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picIcon->setAccessibleName(QStringLiteral("アイコン"));
    Label20 = placeLabel(picInfo, "Label20", QStringLiteral("ファイルの情報"), 1680, 600, 2415, 375);
    setJapaneseFont(Label20, 15.75, true, true);
    Label1 = placeLabel(picInfo, "Label1", QString(), 120, 1440, 1215, 255);
    setJapaneseFont(Label1, 12);
    Label5 = placeLabel(picInfo, "Label5", QString(), 1200, 1800, 3495, 255);
    Label18 = placeLabel(picInfo, "Label18", QString(), 120, 2520, 1575, 255);
    setJapaneseFont(Label18, 12);
    Label19 = placeLabel(picInfo, "Label19", QString(), 1200, 3000, 3495, 255);
}

// Qt drops a connection when its sender is deleted. Each load therefore connects its new controls
// once, and closing and reopening the form does not make a handler run twice.
void frmImgTxt::connectHandlers()
{
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmImgTxt::HScroll1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmImgTxt::VScroll1_Change);
    connect(cmdWav, &QPushButton::clicked, this, &frmImgTxt::cmdWav_Click);
    connect(cmdLoop, &QPushButton::clicked, this, &frmImgTxt::cmdLoop_Click);
    connect(cmdWavStop, &QPushButton::clicked, this, &frmImgTxt::cmdWavStop_Click);
    connect(Command13, &QPushButton::clicked, this, &frmImgTxt::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &frmImgTxt::Command14_Click);
    connect(Command15, &QPushButton::clicked, this, &frmImgTxt::Command15_Click);
    connect(Command16, &QPushButton::clicked, this, &frmImgTxt::Command16_Click);
    connect(Timer1, &QTimer::timeout, this, &frmImgTxt::Timer1_Timer);
}

void frmImgTxt::destroyControls()
{
    // Unloading loses the controls' state: the next load makes them anew.
    for (QObject *control : std::initializer_list<QObject *>{picCntBmp, Text1, picCntWav, picCntAvi, picInfo, Timer1})
        delete control;
    // Deleting a panel also deletes the controls inside it, so their pointers are only cleared
    // here. The null in m_textFeeder matters beyond tidiness: startNewPreview tests it before
    // stopping the feeder.
    picCntBmp = picInfo = picCntWav = picCntAvi = nullptr;
    picBmp = Picture2 = Picture4 = picIcon = nullptr;
    Label1 = Label5 = Label18 = Label19 = Label20 = Label21 = Label22 = Label23 = nullptr;
    Label25 = Label26 = Label27 = Label28 = nullptr;
    HScroll1 = VScroll1 = nullptr;
    Text1 = nullptr;
    m_textFeeder = nullptr;
    cmdWav = cmdLoop = cmdWavStop = Command13 = Command14 = Command15 = Command16 = nullptr;
    picAvi = nullptr;
    Timer1 = nullptr;
}

// Called from the constructor, from showEvent and from ImageTextPrint, so a form that was closed
// gets its controls back whichever way it is used next. Does nothing while they exist.
void frmImgTxt::ensureLoaded()
{
    if (m_loaded)
        return;
    setupControls();
    Form_Load();
    // Set before Form_Resize, which returns at once while the form is not loaded; the other way
    // round the new controls would keep their design sizes.
    m_loaded = true;
    Form_Resize();
}

// Puts freshly made controls into the starting state: the panels and the text box hidden in the
// top-left corner, the text empty, and the fixed captions set.
void frmImgTxt::Form_Load()
{
    for (QWidget *panel : {picCntAvi, picCntWav, picInfo, picCntBmp}) {
        panel->hide();
        panel->move(0, 0);
    }
    m_textFeeder->setText(QString());
    Text1->hide();
    Text1->move(0, 0);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setText(QStringLiteral("ファイル名"));
    Label18->setText(QStringLiteral("ファイルの種類"));
}

void frmImgTxt::Form_Resize()
{
    // A resize event can arrive while the controls do not exist.
    if (!m_loaded)
        return;
    const int tppX = ScreenTwips::perPixelX();
    const int tppY = ScreenTwips::perPixelY();
    // The arithmetic below is in twips: at 15 twips a pixel, a client area 300 pixels wide counts
    // as 4500.
    const int width = this->width() * tppX;
    const int height = this->height() * tppY;
    for (QWidget *panel : std::initializer_list<QWidget *>{picInfo, picCntAvi, picCntWav, picCntBmp, Text1})
        panel->resize(this->width(), this->height());

    // A client area too small for the scroll bars gives them no size at all.
    const QRect hBar = HScroll1->geometry();
    // The bar's top lies 225 + 65 = 290 twips above the bottom edge, and its length leaves the
    // same 290 free for the vertical bar. A height of 3000 twips puts it at 2710.
    HScroll1->setGeometry(hBar.x(), ScreenTwips::toPixelsY(height - ScrollBarThickness - 65),
                          ScreenTwips::toPixelsX(qMax(0, width - 290)), hBar.height());
    const QRect vBar = VScroll1->geometry();
    VScroll1->setGeometry(ScreenTwips::toPixelsX(width - ScrollBarThickness - 65), vBar.y(), vBar.width(),
                          ScreenTwips::toPixelsY(qMax(0, height - 50)));

    // The picture's box is four times the client area each way, whatever the picture's own size,
    // and the scroll ranges follow from the box. A width of 4500 twips gives a box of 18000 and a
    // maximum of 1800 units, which moves the box by its full width.
    const qint64 pictureWidth = 4 * qint64(width);
    const qint64 pictureHeight = 4 * qint64(height);
    picBmp->resize(int(pictureWidth / tppX), int(pictureHeight / tppY));
    // Lowering a maximum below the value pulls the value back, and its
    // change handler moves the picture.
    HScroll1->setMaximum(qMin(ScrollMaxLimit, roundHalfEven(double(pictureWidth) / ScrollStepTwips)));
    VScroll1->setMaximum(qMin(ScrollMaxLimit, roundHalfEven(double(pictureHeight) / ScrollStepTwips)));
}

void frmImgTxt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmImgTxt::showEvent(QShowEvent *event)
{
    // Showing the form again after it was closed finds no controls, so they are rebuilt here.
    ensureLoaded();
    QWidget::showEvent(event);
}

void frmImgTxt::HScroll1_Change(int value)
{
    // Scrolling right moves the picture left, measured from 0 as PictureLeft is: at 15 twips a
    // pixel, a value of 30 gives -300 twips, or 20 pixels to the left. The vertical position is
    // kept, since the other bar governs it.
    picBmp->move(ScreenTwips::toPixelsX(-ScrollStepTwips * value), picBmp->y());
}

void frmImgTxt::VScroll1_Change(int value)
{
    picBmp->move(picBmp->x(), ScreenTwips::toPixelsY(-ScrollStepTwips * value));
}

void frmImgTxt::closeEvent(QCloseEvent *event)
{
    event->accept();
    Form_Unload();
}

// Takes the form back to its unloaded state while the object itself lives on. The order matters:
// the preview is ended while the feeder still exists, and listeners to unloaded are called before
// the controls and m_tag go.
void frmImgTxt::Form_Unload()
{
    startNewPreview();
    emit unloaded();
    closeAnimation();
    destroyControls();
    m_tag.clear();
    m_loaded = false;
}

// The entry point for showing a file. An empty path ends the current preview and leaves the panels
// hidden.
void frmImgTxt::ImageTextPrint(const QString &path)
{
    ensureLoaded();
    startNewPreview();
    m_tag = path;
    closeAnimation();
    for (QWidget *panel : std::initializer_list<QWidget *>{picInfo, picCntBmp, Text1, picCntWav, picCntAvi})
        panel->hide();
    // Removes the encoding name that showEncoding may have added for the previous file.
    setWindowTitle(ViewerCaption);
    if (path.isEmpty())
        return;
    ShowFileInfo(path);
    showValue(Label21, path);

    // The extension alone decides the panel; the content is not looked at here.
    switch (kindOfExtension(GetFile::GetFileExtension(path))) {
    case FileKind::Picture:
        showPicture(path);
        break;
    case FileKind::Text:
        showText(path);
        break;
    case FileKind::Wave:
        picCntWav->show();
        break;
    case FileKind::Video:
        showVideo(path);
        break;
    case FileKind::Other:
        picInfo->show();
        break;
    }
}

// What was under way for the preview before stops, and what it would still
// give is dropped.
void frmImgTxt::startNewPreview()
{
    // The counter and the stop request do different work. The stop request lets a job that watches
    // its token end early, while the counter makes the result of a job that finished anyway out of
    // date.
    ++m_preview;
    m_previewStop.request_stop();
    // A stop source stays stopped once asked, so the next preview needs a new one.
    m_previewStop = std::stop_source();
    if (m_textFeeder)
        m_textFeeder->stop();
}

// work runs on the background thread; what it gives back then runs on the
// window's, unless another preview has begun or the window was closed.
void frmImgTxt::prepareInBackground(std::function<std::function<void()>(std::stop_token)> work)
{
    // Remembers which preview the work belongs to. If this is 7 and the user picks another file,
    // m_preview becomes 8 and the result for 7 is dropped. Both the copy and the later comparison
    // are made on the window's thread, so m_preview needs no lock.
    const quint64 preview = m_preview;
    // The token is taken now, because m_previewStop will hold another source once the next preview
    // begins. The work itself must not touch the controls; only the function it returns may.
    m_background.post([this, preview, stop = m_previewStop.get_token(), work = std::move(work)] {
        std::function<void()> show = work(stop);
        m_shown.post([this, preview, show = std::move(show)] {
            if (preview == m_preview && m_loaded)
                show();
        });
    });
}

// The text in whichever Japanese encoding it is written, named in the caption.
void frmImgTxt::showEncoding(const std::optional<TextEncoding> &encoding)
{
    // Without a recognised encoding the caption stays the plain one that ImageTextPrint set.
    if (encoding)
        setWindowTitle(ViewerCaption + QStringLiteral(" - ") + encodingName(*encoding));
}

void frmImgTxt::setSearchedText(const QString &text, const TextMatching &matching)
{
    // Shared and const, so a background job keeps the search it started with even when a new one
    // replaces it here. An empty text gives null, which preparedText takes as nothing to mark.
    m_searchedText = text.isEmpty() ? nullptr : std::make_shared<const ContainedText>(text, matching);
}

namespace {

// The text as the search read it, so the hit is where the search found it.
TextFeeder::Prepared preparedText(const QString &path, const std::shared_ptr<const ContainedText> &searched,
                                  std::optional<TextEncoding> &encoding)
{
    DecodedText decoded = VemoModule::ReadWholeFileHead(path, TextPreviewBytes);
    encoding = decoded.encoding;
    // The search has to come before the text is moved into prepare. Its result counts in the
    // decoded text, and prepare converts it to the box's positions. Only the part that was read is
    // searched, so a hit beyond TextPreviewBytes is not shown.
    const std::optional<TextFold::Span> hit = searched ? searched->firstHitIn(decoded.text) : std::nullopt;
    return TextFeeder::prepare(std::move(decoded.text), hit);
}

} // namespace

// Reads a short text on the spot and a longer one in the background. Both ways go through
// preparedText and setPreparedText, so they differ only in when the text appears.
void frmImgTxt::showText(const QString &path)
{
    if (QFileInfo(path).size() <= TextReadAtOnceBytes) {
        std::optional<TextEncoding> encoding;
        TextFeeder::Prepared text = preparedText(path, m_searchedText, encoding);
        // Shown first, so that the hit is centred in the box's real size.
        Text1->show();
        m_textFeeder->setPreparedText(std::move(text));
        showEncoding(encoding);
        return;
    }
    // Empty until the text has been read; the box answers input meanwhile.
    m_textFeeder->setText(QString());
    Text1->show();
    // The job gets its own copies of the path and the search and ignores the stop token: reading
    // runs to its end, and an outdated result is dropped before it is shown.
    prepareInBackground([this, path, searched = m_searchedText](std::stop_token) {
        std::optional<TextEncoding> encoding;
        TextFeeder::Prepared text = preparedText(path, searched, encoding);
        // Mutable, so that the prepared text can be moved into the feeder instead of copied; the
        // function is therefore good for one call.
        return std::function<void()>([this, text = std::move(text), encoding]() mutable {
            m_textFeeder->setPreparedText(std::move(text));
            showEncoding(encoding);
        });
    });
}

// Raster pictures are decoded at once on the window's thread; metafiles go through the background.
void frmImgTxt::showPicture(const QString &path)
{
    picCntBmp->show();
    Text1->hide();
    if (!PictureLoader::IsMetafile(path)) {
        showLoadedPicture(PictureLoader::LoadPicture(path));
        return;
    }
    // A metafile may take seconds to play; the panel keeps its picture until then.
    prepareInBackground([this, path](std::stop_token stop) {
        // A stopped playback gives no picture, just as a failed one does. No failure message
        // follows, because by then the preview number has moved on and the result is dropped.
        std::optional<QImage> picture = PictureLoader::LoadPicture(path, std::move(stop));
        return std::function<void()>([this, picture = std::move(picture)] { showLoadedPicture(picture); });
    });
}

void frmImgTxt::showLoadedPicture(const std::optional<QImage> &picture)
{
    if (!picture) {
        // The panel keeps the picture it held before.
        showMessage(QStringLiteral("読み込みに失敗しました"), QCoreApplication::applicationName());
        return;
    }
    // The scroll bars keep their values, so a new picture appears at the position the last one was
    // scrolled to.
    picBmp->setPixmap(QPixmap::fromImage(*picture));
    picCntBmp->show();
}

void frmImgTxt::showVideo(const QString &path)
{
    picCntAvi->show();
    showValue(Label28, path);
    openAnimation();
    // The length can be asked for only after openAnimation. A result of 120 shows as "/120" beside
    // the current frame.
    showValue(Label27, QStringLiteral("/") + QString::number(animationLength()));
    // The frame counter is refreshed ten times a second.
    Timer1->setInterval(100);
    Timer1->start();
    for (QPushButton *button : {Command13, Command14, Command15, Command16})
        button->setEnabled(true);
}

// Uses the function given to setMessageBox when there is one; otherwise a modal box holds the
// caller until the user closes it.
void frmImgTxt::showMessage(const QString &text, const QString &caption)
{
    if (m_messageBox) {
        m_messageBox(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, this);
    box.exec();
}
