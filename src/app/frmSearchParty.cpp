#include "app/frmSearchParty.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "archive/Archiver.h"
#include "app/findlist/AutoSizeColumns.h"
#include "controls/CommonDialog.h"
#include "controls/ControlPlacement.h"
#include "app/CriteriaPanel.h"
#include "app/EntryExtraction.h"
#include "app/ExtractionQueue.h"
#include "archive/DllSearch.h"
#include "util/FileOperation.h"
#include "viewer/FileViewerModule.h"
#include "app/findlist/FindListModel.h"
#include "app/findlist/FindListView.h"
#include "platform/DirListing.h"
#include "platform/PathCodec.h"
#include "app/ProgramValues.h"
#include "search/ResultFilter.h"
#include "app/RememberedSettings.h"
#include "app/ResultActions.h"
#include "app/ResultOpening.h"
#include "app/ResultSteps.h"
#include "util/VemoModule.h"
#include "app/WindowAccessibility.h"
#include "app/UserSettings.h"
#include "controls/TextHistory.h"
#include "controls/WindowAppearance.h"
#include "controls/cAnimate.h"
#include "controls/cDateTimePicker.h"
#include "controls/cTabStrip.h"
#include "viewer/frmImgTxt.h"

namespace {

constexpr int FindListTop = 2040;
constexpr int StatusPanel1Width = 2500;
constexpr int StatusPanel2MinWidth = 1440;
constexpr int OuterWidth = 7815;
constexpr int OuterHeight = 3510;
// The event loop runs at most this often during a walk: often enough for
// the stop button (goal 50 ms) and a live window, rarely enough that
// repainting the status bar and the list stays a small part of the walk.
constexpr qint64 YieldIntervalNs = 15'000'000;
constexpr int YieldsPerClockRead = 4;
constexpr int RepaintEvery = 50;
// Characters of a folder's path the status panel keeps, half at each end.
constexpr qsizetype StatusPathKept = 2048;
constexpr int HistoryLength = 20;

// The zero size is provisional: sizeLabelsToText measures the captions once the final fonts are
// set.
QLabel *placeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *label = PlaceControl<QLabel>(parent, name, left, top, 0, 0);
    label->setText(caption);
    return label;
}

// The height of 270 is also the least label height in sizeLabelsToText, which keeps a caption
// level with its box.
QLineEdit *placeTextBox(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    auto *box = PlaceControl<QLineEdit>(parent, name, left, top, width, 270);
    box->setText(text);
    return box;
}

QPushButton *placeButton(QWidget *parent, const char *name, const QString &caption, int left, int top,
                         int width, int height)
{
    auto *button = PlaceControl<QPushButton>(parent, name, left, top, width, height);
    button->setText(caption);
    return button;
}

QCheckBox *placeCheckBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                         int width)
{
    auto *box = PlaceControl<QCheckBox>(parent, name, left, top, width, 255);
    box->setText(caption);
    box->setAccessibleName(caption);
    return box;
}

// The "(&N)" of a caption is for the keyboard, not for the spoken name.
QString spokenCaption(const QString &caption)
{
    // "名前：(&N)" is cut to "名前：" and then loses the colon, giving "名前". The cut has to come first,
    // as the colon ends the text only after it. A caption without "(&" merely loses stray
    // ampersands and a closing colon.
    QString spoken = caption;
    const qsizetype open = spoken.indexOf(QStringLiteral("(&"));
    if (open >= 0)
        spoken.truncate(open);
    spoken.remove(u'&');
    if (spoken.endsWith(u'：'))
        spoken.chop(1);
    return spoken;
}

// A status panel is one line of its font high whatever it shows, so a new
// text (one per folder searched) costs no text layout until it is painted.
class StatusPanel : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel's own hint would measure the text, which is the cost avoided here.
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override
    {
        const QMargins frame = contentsMargins();
        const int around = 2 * margin();
        const QSize oneLine(frame.left() + frame.right() + around,
                            fontMetrics().height() + frame.top() + frame.bottom() + around);
        // The hint has next to no width of its own, so the minimum width set in setupStatusBar has
        // to win here: 1440 twips, or 96 pixels at 96 dots per inch.
        return oneLine.expandedTo(minimumSize());
    }
};

// A text box beside its right-aligned caption label, both showing the tip.
QLineEdit *placeTippedTextBox(QLabel *label, const char *name, const QString &text, int left, int top, int width,
                              const QString &toolTip)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit *box = placeTextBox(label->parentWidget(), name, text, left, top, width);
    // The buddy link does two jobs: the caption's Alt key moves the focus to the box, and
    // sizeLabelsToText finds the box to keep clear of through it.
    label->setBuddy(box);
    label->setToolTip(toolTip);
    DescribeControl(box, spokenCaption(label->text()), toolTip);
    return box;
}

// Spelled out because a cast of Qt's enum would swap two results: Qt::PartiallyChecked is 1 and
// Qt::Checked is 2, while here checked gives 1 and partial gives 2.
qint16 checkValue(const QCheckBox &box)
{
    switch (box.checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

} // namespace

frmSearchParty::frmSearchParty(frmImgTxt &viewer, const StartOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_viewer(viewer)
    , m_startOptions(options)
    , m_extractions(std::make_unique<ExtractionQueue>())
    , m_previewSteps(std::make_unique<ResultSteps>(*m_extractions))
    , m_openSteps(std::make_unique<ResultSteps>(*m_extractions))
{
    InstallWindowAccessibility();
    setupControls();
    m_resultActions = new ResultActions(*this, *FindList, *m_findListModel, *m_openSteps,
                                        [this] { return quintptr(winId()); }, messageBox());
    connectHandlers();
    Form_Load();
}

// Defaulted here rather than in the class, since destroying a unique_ptr member needs its complete
// type, which the includes above supply.
frmSearchParty::~frmSearchParty() = default;

void frmSearchParty::setupControls()
{
    setWindowTitle(QStringLiteral("Vemo Search "));
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    ResizeToOuterTwips(this, OuterWidth, OuterHeight);
    setupCriteriaFields();
    setupSearchButtons();
    setupFindList();
    setupStatusBar();

    DDESendFV = placeTextBox(this, "DDESendFV", QStringLiteral("DDESendFV"), 240, 2880, 1215);
    DDESendFV->setFocusPolicy(Qt::NoFocus);
    // Hidden: the link item of the companion viewer's conversation.
    DDESendFV->setAccessibleName(QStringLiteral("ファイルビューアとの通信"));
    DDESendFV->hide();
    TabBase = new CriteriaPanel(this);
    TabBase->hide();
    setupTabOrder();
}

void frmSearchParty::setupCriteriaFields()
{
    Picture2 = PlaceControl<QWidget>(this, "Picture2", 0, 120, 5895, 1815);
    SetSystemBackground(*Picture2, SystemColor::InactiveCaptionText);

    LblSearchName = placeLabel(Picture2, "LblSearchName", QStringLiteral("名前：(&N)"), 960, 120);
    SearchName = placeTippedTextBox(LblSearchName, "SearchName", QStringLiteral("*"), 1680, 120, 4095,
                                    QStringLiteral("検索するファイル名を入力"));

    LblSearchPath = placeLabel(Picture2, "LblSearchPath", QStringLiteral("探す場所：(&L)"), 630, 480);
    SearchPathBox = placeTippedTextBox(LblSearchPath, "SearchPath", QStringLiteral("/"), 1680, 480, 3735,
                                       QStringLiteral("検索する場所を指定"));
    cmdSearchPathBrowse = placeButton(Picture2, "cmdSearchPathBrowse", QStringLiteral("..."), 5520, 480, 255, 255);
    DescribeControl(cmdSearchPathBrowse, QStringLiteral("参照"), QStringLiteral("参照"));

    lblKenStr = placeLabel(Picture2, "lblKenStr", QStringLiteral("含まれる文字列：(&C)"), 105, 840);
    txtKenStr = placeTextBox(Picture2, "txtKenStr", QString(), 1680, 840, 1815);
    lblKenStr->setBuddy(txtKenStr);
    DescribeControl(txtKenStr, spokenCaption(lblKenStr->text()));
    ChkSearchSub = placeCheckBox(Picture2, "ChkSearchSub", QStringLiteral("サブフォルも探す"), 3960, 840, 1695);
    DescribeControl(ChkSearchSub, ChkSearchSub->text(), QStringLiteral("サブフォルダも検索対象に含める"));

    frmKensakuFile = PlaceControl<QGroupBox>(Picture2, "frmKensakuFile", 1680, 1080, 4095, 615);
    frmKensakuFile->setAccessibleName(QStringLiteral("検索するファイル"));
    ChkNormal = placeCheckBox(frmKensakuFile, "ChkNormal", QStringLiteral("標準ファイル"), 240, 240, 1335);
    ChkNormal->setChecked(true);
    ChkLZH = placeCheckBox(frmKensakuFile, "ChkLZH", QStringLiteral("LZHアーカイブ内を検索"), 1680, 240, 2295);

    cmdShowFrm = placeButton(Picture2, "cmdShowFrm", QStringLiteral("ﾋﾞｭｰﾜｰ表示(&V)"), 120, 1560, 1335, 255);
    cmdShowFrm->setAccessibleName(spokenCaption(cmdShowFrm->text()));
    // Enabled by the viewer's unloaded signal and disabled again by cmdShowFrm_Click, so the
    // button offers to bring back a viewer that has gone.
    cmdShowFrm->setEnabled(false);
}

void frmSearchParty::setupSearchButtons()
{
    GoSearch = placeButton(this, "GoSearch", QStringLiteral("検索開始(&I)"), 6120, 120, 1455, 375);
    DescribeControl(GoSearch, spokenCaption(GoSearch->text()), QStringLiteral("検索開始"));
    // Qt acts on a default button by itself just in dialogs. This window is a plain QWidget, so
    // pressDefaultButton does that work for the Enter key.
    GoSearch->setDefault(true);
    cmdCancel = placeButton(this, "cmdCancel", QStringLiteral("終了(&P)"), 6120, 600, 1455, 375);
    DescribeControl(cmdCancel, spokenCaption(cmdCancel->text()), QStringLiteral("検索終了"));
    // GoSearch and cmdCancel are enabled in turn: GoSearch_Click swaps them and FinishSearch swaps
    // them back.
    cmdCancel->setEnabled(false);

    picAni = PlaceControl<QWidget>(this, "picAni", 6240, 1080, 1215, 855);
    SetSystemBackground(*picAni, SystemColor::ActiveBorder);
    picAni->setAccessibleName(QStringLiteral("検索中のアニメーション"));
}

void frmSearchParty::setupFindList()
{
    FindList = PlaceControl<FindListView>(this, "FindList", 0, FindListTop, 0, 0);
    FindList->setAccessibleName(QStringLiteral("検索結果"));
    m_findListModel = new FindListModel(FindList);
    FindList->setListModel(m_findListModel);
    FindList->setRootIsDecorated(false);
    FindList->setItemsExpandable(false);
    FindList->setUniformRowHeights(true);
    FindList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FindList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FindList->setDragEnabled(true);
    FindList->setDragDropMode(QAbstractItemView::DragOnly);
    FindList->header()->setSectionsClickable(true);
    FindList->header()->setStretchLastSection(false);
    const auto &widths = FindListModel::firstColumnWidthsTwips();
    for (int column = 0; column < FindListModel::ColumnCount; ++column)
        FindList->setColumnWidth(column, ScreenTwips::toPixelsX(widths[size_t(column)]));
}

void frmSearchParty::setupStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("ステータス バー"));
    // Index 0 is named StatusPanel1 and index 1 StatusPanel2, matching the panel numbers 1 and 2
    // that setPanelText takes.
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new StatusPanel(StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // No accessible name of its own: a screen reader then reads, and is
        // told of, the text the panel shows.
    }
    m_panels[0]->setFixedWidth(ScreenTwips::toPixelsX(StatusPanel1Width));
    m_panels[1]->setMinimumWidth(ScreenTwips::toPixelsX(StatusPanel2MinWidth));
    StatusBar->addWidget(m_panels[0]);
    // The stretch of 1 gives this panel the width left over by the fixed first one.
    StatusBar->addWidget(m_panels[1], 1);
}

void frmSearchParty::setupTabOrder()
{
    const QList<QWidget *> order{SearchName, SearchPathBox, cmdSearchPathBrowse, txtKenStr, ChkSearchSub,
                                 ChkNormal,  ChkLZH,        GoSearch,            cmdCancel, cmdShowFrm,
                                 FindList};
    // setTabOrder links one pair at a time, so the 11 controls take 10 calls, made from front to
    // back to form a single chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmSearchParty::connectHandlers()
{
    connect(GoSearch, &QPushButton::clicked, this, &frmSearchParty::GoSearch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearchParty::cmdCancel_Click);
    connect(cmdSearchPathBrowse, &QPushButton::clicked, this, &frmSearchParty::cmdSearchPathBrowse_Click);
    connect(cmdShowFrm, &QPushButton::clicked, this, &frmSearchParty::cmdShowFrm_Click);
    connect(&m_viewer, &frmImgTxt::unloaded, cmdShowFrm, [this] { cmdShowFrm->setEnabled(true); });
    connect(FindList, &FindListView::itemClick, this, &frmSearchParty::FindListClick);
    connect(FindList, &QAbstractItemView::doubleClicked, this, &frmSearchParty::FindList_DblClick);
    connect(FindList, &FindListView::openRequested, this, &frmSearchParty::FindList_DblClick);
    connect(FindList->header(), &QHeaderView::sectionClicked, this, &frmSearchParty::FindList_ColumnClick);
    connect(txtKenStr, &QLineEdit::textChanged, this, &frmSearchParty::txtKenStr_Change);
}

void frmSearchParty::Form_Load()
{
    ApplySystemFonts(*this);
    sizeLabelsToText();
    clsFindFile = std::make_unique<cFindFile>(static_cast<cFindFile::EntryEvents &>(*this));
    clsFindFile->setYield([this] { yieldToEvents(); });
    clsFindFile->setWaitYield([this] { letEventsRunWhileWaiting(); });
    clsFindFile->setMessageBox(messageBox());
    DateFromPicker = std::make_unique<cDateTimePicker>();
    DateFromPicker->setStyle(0);
    DateFromPicker->setPictureBox(TabBase->dateFromHost());
    DateFromPicker->Create();
    DateToPicker = std::make_unique<cDateTimePicker>();
    DateToPicker->setStyle(0);
    DateToPicker->setPictureBox(TabBase->dateToHost());
    DateToPicker->Create();
    TabBase->SelectFirstEntries();
    SetListViewStyle(*FindList);
    MainModule::SetWorkFolder();
    SearchAnimation = std::make_unique<cAnimate>();
    SearchAnimation->setAutoPlay(false);
    SearchAnimation->setPictureBox(picAni);
    SearchAnimation->AnimateOtherResOpen(QStringLiteral("Shell32.DLL"), 151);
    ChkLZH->setEnabled(DllExists(QStringLiteral("Unlha32.dll")));
    restoreSettings();
    if (!m_startOptions.folder.isEmpty())
        SearchPathBox->setText(m_startOptions.folder);
    if (m_startOptions.criteria)
        ShowCriteriaPanel();
}

// Labels sized to their text keep their left edge when the font changes,
// unless the platform's font is wider than the layout's: then they end just
// before their text box instead of running under it, and a label that does
// not fit even at the window's edge narrows its box from the left.
void frmSearchParty::sizeLabelsToText()
{
    const int gap = ScreenTwips::toPixelsX(60);
    for (QLabel *label : {LblSearchName, LblSearchPath, lblKenStr}) {
        const QSize size = label->sizeHint();
        label->resize(size.width(), qMax(size.height(), ScreenTwips::toPixelsY(270)));
        // right() is x + width - 1, hence the added 1. With a gap of 4, a label at 42 that is 80
        // wide and a box at 112 give 121 + 1 + 4 - 112 = 14, so the label moves left to 28.
        const int overlap = label->geometry().right() + 1 + gap - label->buddy()->x();
        if (overlap > 0)
            label->move(qMax(0, label->x() - overlap), label->y());
        QWidget *box = label->buddy();
        // Measured again because the move may have stopped at 0. A label 120 wide ends up at 0 and
        // still reaches 119 + 1 + 4 - 112 = 12 too far, so the box's left edge moves in by 12
        // while its right edge stays.
        const int stillOver = label->geometry().right() + 1 + gap - box->x();
        if (stillOver > 0)
            box->setGeometry(box->geometry().adjusted(stillOver, 0, 0, 0));
    }
}

// What the user set last time; a first start has nothing and keeps the
// window as it was made.
void frmSearchParty::restoreSettings()
{
    m_nameHistory = new TextHistory(*SearchName, HistoryLength);
    m_pathHistory = new TextHistory(*SearchPathBox, HistoryLength);
    m_textHistory = new TextHistory(*txtKenStr, HistoryLength);
    m_settings = std::make_unique<UserSettings>();
    m_remembered = std::make_unique<RememberedSettings>(*m_settings);
    m_remembered->rememberPlace(QStringLiteral("window/search"), this);
    m_remembered->rememberPlace(QStringLiteral("window/viewer"), &m_viewer);
    m_remembered->rememberColumns(QStringLiteral("list/columns"), FindList->header());
    m_remembered->remember(QStringLiteral("search/pattern"), SearchName);
    m_remembered->remember(QStringLiteral("search/folder"), SearchPathBox);
    m_remembered->remember(QStringLiteral("search/text"), txtKenStr);
    m_remembered->remember(QStringLiteral("history/pattern"), m_nameHistory);
    m_remembered->remember(QStringLiteral("history/folder"), m_pathHistory);
    m_remembered->remember(QStringLiteral("history/text"), m_textHistory);
    TabBase->rememberDetailPage(*m_remembered);
    m_remembered->remember(
        QStringLiteral("results/folder"), [this] { return QVariant(m_resultActions->saveFolder()); },
        [this](const QVariant &value) {
            if (value.typeId() == QMetaType::QString && value.toString().startsWith(u'/'))
                m_resultActions->setSaveFolder(value.toString());
        });
}

// Each search's texts go first in their histories, and are kept at once:
// a program that is killed loses none of them.
void frmSearchParty::rememberSearchTexts()
{
    m_nameHistory->add(SearchName->text());
    m_pathHistory->add(SearchPathBox->text());
    m_textHistory->add(txtKenStr->text());
    m_remembered->store();
}

void frmSearchParty::GoSearch_Click()
{
    GoSearch->setEnabled(false);
    cmdCancel->setEnabled(true);
    rememberSearchTexts();
    GatherCriteria();
    SearchAnimation->AnimatePlay(-1, 0, -1);
    setPanelText(2, QStringLiteral("検索開始"));
    setPanelText(1, QString());
    FoundCount = 0;
    m_findListModel->clear();
    FindList->followColumnWidths();
    RunSearch();
    FinishSearch();
}

void frmSearchParty::GatherCriteria()
{
    m_searchCriteria.NamePattern = SearchName->text();
    TabBase->GatherInto(m_searchCriteria, *DateFromPicker, *DateToPicker);
    // The panel supplies the ticks for the other kinds; the two set below come from this window's
    // own boxes and replace whatever the panel returned for them.
    KindTicks ticks = TabBase->ArchiveTicks();
    ticks.Normal = ChkNormal->isChecked();
    ticks.Lzh = ChkLZH->isChecked();
    ArchiveKinds = ArchiveKindsFromTicks(ticks);
}

void frmSearchParty::RunSearch()
{
    clsFindFile->setCancel(false);
    waitForExtractions();
    clsFindFile->setPath(SearchPathBox->text());
    m_filter = std::make_unique<ResultFilter>(m_searchCriteria, txtKenStr->text());
    clsFindFile->setContentTest(m_searchCriteria, txtKenStr->text());
    clsFindFile->setExcludedFolders(m_searchCriteria.ExcludedFolders);
    m_viewer.setSearchedText(txtKenStr->text(), m_searchCriteria.Matching);
    m_searching = true;
    m_sinceEvents.start();
    clsFindFile->Search(quintptr(winId()), MainModule::CheckToFlag(checkValue(*ChkSearchSub)), ArchiveKinds);
    m_searching = false;
    showPanelTexts();
    m_filter.reset();
    m_pendingFilter.reset();
    m_statusFolders.clear();
    m_findListModel->flushPending();
}

// An empty result from a location that is no folder is no search done: the
// status bar says why instead of "検索完了".
QString frmSearchParty::finishedText() const
{
    if (FoundCount != 0)
        return QStringLiteral("検索完了");
    const QString walked = clsFindFile->Path();
    const QString folder = walked.size() > 1 ? walked.chopped(1) : walked;
    switch (platform::pathKind(platform::encodePath(folder))) {
    case platform::PathKind::Missing:
        return QStringLiteral("「%1」は存在しません。").arg(walked);
    case platform::PathKind::Other:
        return QStringLiteral("「%1」はフォルダではありません。").arg(folder);
    case platform::PathKind::Folder:
        break;
    }
    return QStringLiteral("検索完了");
}

void frmSearchParty::FinishSearch()
{
    setPanelText(2, finishedText());
    setPanelText(1, QString::number(FoundCount) + QStringLiteral("個見つかりました。"));
    if (FoundCount != 0)
        AutoSizeColumns(FindList);
    GoSearch->setEnabled(true);
    cmdCancel->setEnabled(false);
    SearchAnimation->AnimateStop();
    if (m_findListModel->itemCount() > 0) {
        SelectFirstItem();
        FindListClick();
    }
}

void frmSearchParty::SelectFirstItem()
{
    const QModelIndex first = m_findListModel->index(0, 0);
    FindList->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row, where the keyboard continues from, without touching the
    // selection just made.
    FindList->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void frmSearchParty::cmdCancel_Click()
{
    // Merely raises the flag. This handler usually runs inside the walk, through yieldToEvents;
    // once Search has returned, FinishSearch sets the buttons back.
    clsFindFile->setCancel(true);
    SearchAnimation->AnimateStop();
}

void frmSearchParty::cmdSearchPathBrowse_Click()
{
    const QString folder =
        CommonDialog::BrowseForFolder(this, QStringLiteral("検索を開始するフォルダを指定してください。"), 0);
    // An empty result leaves the path as it was.
    if (!folder.isEmpty())
        SearchPathBox->setText(FileOperation::AddBackslash(folder));
}

void frmSearchParty::cmdShowFrm_Click()
{
    m_viewer.show();
    m_viewer.raise();
    cmdShowFrm->setEnabled(false);
}

void frmSearchParty::resizeEvent(QResizeEvent *event)
{
    // The status bar and the list are in no layout, so both are placed by hand at each change of
    // size.
    QWidget::resizeEvent(event);
    const int statusHeight = StatusBar->sizeHint().height();
    StatusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    LayoutFindList();
}

void frmSearchParty::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // LayoutFindList does nothing while the window is minimized, so the list is placed again when
    // it comes back.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        LayoutFindList();
}

void frmSearchParty::LayoutFindList()
{
    if (isMinimized())
        return;
    // m_criteriaHeight is already in pixels and pushes the list down. With 0 there, a top of 136,
    // a window 234 high and a status bar of 20 leave the list 78.
    const int top = ScreenTwips::toPixelsY(FindListTop) + m_criteriaHeight;
    // A client area lower than the list's top leaves the list no height.
    const int listHeight = qMax(0, height() - top - StatusBar->sizeHint().height());
    FindList->setGeometry(0, top, width(), listHeight);
}

void frmSearchParty::closeEvent(QCloseEvent *event)
{
    // A second close (a signal while a message of the first one shows) waits for the first.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    ClosingSequence();
    event->accept();
    // Nothing may unwind into a walk still running below this handler, and
    // a plugin's call under way cannot be broken off (a child it runs dies
    // with us); otherwise the application ends as usual, once this event is done.
    if (m_searching || m_extractions->isBusy())
        MainModule::EndProgram();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void frmSearchParty::ClosingSequence()
{
    // A walk still running below this handler keeps its walker until the
    // process ends; it is never resumed.
    if (!m_searching)
        clsFindFile.reset();
    DateFromPicker.reset();
    DateToPicker.reset();
    SearchAnimation.reset();
    m_remembered->store();
    FileViewerModule::QuitFileViewer();
    VemoModule::DeleteFolder(MainModule::WorkFolder());
    MainModule::ReleaseWorkFolder();
}

// Receives the keys the focused child leaves unhandled. Enter and Escape end here even when their
// button is disabled, so Escape outside a search does nothing and does not close the window.
void frmSearchParty::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressDefaultButton();
        return;
    case Qt::Key_Escape:
        if (cmdCancel->isEnabled())
            cmdCancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// As on Windows: Enter presses the focused button, or else the default one.
void frmSearchParty::pressDefaultButton()
{
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    QPushButton *button = focused && focused->window() == this ? focused : GoSearch;
    // During a search GoSearch is disabled, so Enter in a text box starts nothing.
    if (button->isEnabled())
        button->click();
}

void frmSearchParty::SearchPath(const cFindFile::SearchedPath &path)
{
    // A path longer than a status line ever shows keeps its two ends, so
    // that a deep tree does not copy its whole path for every folder.
    const QString &folder = m_statusFolders.shownPath(*path.folder);
    QString text;
    if (folder.size() > StatusPathKept) {
        text.reserve(StatusPathKept + 1);
        text.append(QStringView(folder).left(StatusPathKept / 2));
        text.append(u'…');
        text.append(QStringView(folder).right(StatusPathKept / 2));
    } else {
        text = folder;
    }
    if (!path.rawFileName.isEmpty())
        platform::appendShownFileName(text, path.rawFileName);
    setPanelText(2, text + m_searchCriteria.NamePattern + QStringLiteral("を検索中！"));
}

void frmSearchParty::Find(const FoundEntry &entry)
{
    if (m_pendingFilter)
        m_filter = std::move(m_pendingFilter);
    if (!m_filter->passes(entry))
        return;
    m_findListModel->addEntry(entry);
    ++FoundCount;
    setPanelText(1, QStringLiteral("検索中"));
    RepaintCounter = (RepaintCounter + 1) % RepaintEvery;
    if (RepaintCounter == 0)
        RepaintFindList();
}

// The view relayouts every row on each batch, so the model decides whether
// this batch is due; rows held back show at its flush timer or the end.
void frmSearchParty::RepaintFindList()
{
    // repaint() draws at once, whereas update() would leave the new rows waiting for the next
    // round of the event loop.
    if (m_findListModel->flushPendingIfDue())
        FindList->viewport()->repaint();
}

// Each selected item in list order; a new click drops what an earlier one
// had not shown yet, and an extraction it started is never shown.
void frmSearchParty::FindListClick()
{
    if (m_findListModel->itemCount() == 0)
        return;
    m_previewSteps->clear();
    for (const QModelIndex &index : selectedRowsInListOrder()) {
        // The paths in the lossless form, so that any name's bytes are found.
        if (!m_findListModel->isFolderAt(index.row()))
            addPreviewStep(m_findListModel->pathItemAt(index.row()));
    }
    m_previewSteps->run();
    FindList->setFocus();
}

void frmSearchParty::addPreviewStep(const ResultItem &item)
{
    if (item.text[2] == FileOperation::FolderSizeText())
        return;
    if (item.tag.isEmpty()) {
        const QString path = item.text[1] + item.text[0];
        m_previewSteps->add([this, path] { m_viewer.ImageTextPrint(path); });
        return;
    }
    // A failed extraction shows nothing rather than a copy left from before.
    EntryExtraction::Add(*m_previewSteps, quintptr(winId()), item, messageBox(),
                         [this](const std::optional<QString> &extracted, const QString &) {
                             m_viewer.ImageTextPrint(extracted.value_or(QString()));
                         });
}

void frmSearchParty::FindList_DblClick()
{
    const ResultOpening::Opener opener{*m_openSteps, quintptr(winId()), messageBox()};
    for (const QModelIndex &index : selectedRowsInListOrder())
        ResultOpening::OpenResult(opener, m_findListModel->pathItemAt(index.row()));
}

QModelIndexList frmSearchParty::selectedRowsInListOrder() const
{
    // The selection model gives rows by selection range, not by position: row 5 picked before row
    // 2 may come first. Sorting makes previews and openings follow the list from the top.
    QModelIndexList selected = FindList->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return selected;
}

void frmSearchParty::FindList_ColumnClick(int logicalIndex)
{
    m_findListModel->SortListByColumn(logicalIndex + 1);
    showSortIndicator();
}

// The header shows which column the list is sorted by, and which way.
void frmSearchParty::showSortIndicator()
{
    QHeaderView *header = FindList->header();
    header->setSortIndicatorShown(m_findListModel->isSorted());
    header->setSortIndicator(m_findListModel->sortColumn(),
                             m_findListModel->sortOrder() == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The contained text is read for every entry, so an edit during a search
// applies to the entries reported after it.
void frmSearchParty::txtKenStr_Change()
{
    // Outside a search nothing needs doing, as RunSearch reads the box itself. During one,
    // m_filter is left alone and Find takes up the new filter.
    if (m_searching)
        m_pendingFilter = std::make_unique<ResultFilter>(m_searchCriteria, txtKenStr->text());
}

void frmSearchParty::yieldToEvents()
{
    if (m_extractions->isBusy())
        waitForExtractions();
    // A clock read costs a per cent or two of an entry's walk; every few
    // entries is often enough for the interval.
    if (++m_yieldsSinceClockRead < YieldsPerClockRead)
        return;
    m_yieldsSinceClockRead = 0;
    if (m_sinceEvents.nsecsElapsed() < YieldIntervalNs)
        return;
    showPanelTexts();
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

// The walk waits for a worker (a slow or dead folder, a large file): the
// window stays live, and a stop reaches the walk, on the clock alone.
void frmSearchParty::letEventsRunWhileWaiting()
{
    if (m_sinceEvents.nsecsElapsed() < YieldIntervalNs)
        return;
    showPanelTexts();
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

// The walk lists archives through the same plugins as the extractions, and
// a plugin takes one call at a time: the walk waits while the window answers
// input, as it waited inside a preview's extraction before.
void frmSearchParty::waitForExtractions()
{
    while (m_extractions->isBusy() && !clsFindFile->Cancel())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void frmSearchParty::showMessage(const QString &text, const QString &caption)
{
    showPanelTexts();
    QMessageBox box(QMessageBox::NoIcon, caption, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::Ok, this);
    box.exec();
}

cFindFile::MessageFunction frmSearchParty::messageBox()
{
    // The function holds a plain pointer to this window and must not be called after it is gone.
    return [this](const QString &text, const QString &caption) { showMessage(text, caption); };
}

// During a walk a panel's text changes for every folder, and the label takes
// it when the window next shows anything: the label's own work per text
// (layout, screen-reader events) was a sixth of the window's time.
void frmSearchParty::setPanelText(int panel, const QString &text)
{
    QString &shown = m_panelTexts[panel - 1];
    if (shown == text)
        return;
    shown = text;
    if (m_searching)
        m_panelsBehind = true;
    else
        m_panels[panel - 1]->setText(text);
    emit statusTextChanged(panel, text);
}

void frmSearchParty::showPanelTexts()
{
    if (!m_panelsBehind)
        return;
    m_panelsBehind = false;
    for (int i = 0; i < 2; ++i)
        m_panels[i]->setText(m_panelTexts[i]);
}
