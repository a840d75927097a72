/*
 * Builds the pages of search conditions, one group box per page on the same spot, and turns the
 * state of their controls into search criteria. The constructor places the controls and then
 * connects the handlers; the condition lists start without an entry, so SelectFirstEntries has to
 * run before the criteria are gathered, and it also makes the handlers set what is enabled. List
 * positions are cast straight to enum values and tick boxes are matched to tables by position, so
 * the order of entries carries meaning. Disabled controls keep their values and are still read:
 * the mode gathered with them tells whether they count.
 */
#include "app/CriteriaPanel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "app/RememberedSettings.h"
#include "controls/ControlPlacement.h"
#include "controls/cDateTimePicker.h"

namespace {

// Both texts are narrow literals that setupAttributeFrame decodes as UTF-8.
struct AttributeBox {
    const char *caption;
    const char *toolTip;
};

// In the order AttributeMaskFromTicks reads the boxes.
const AttributeBox attributeBoxes[7] = {
    {"アーカイブ", "ファイルが変更されたかどうか"},
    {"読取専用", "書き込みが禁止されているかどうか"},
    {"不可視", "ファイルが隠されているかどうか"},
    {"システム", "システムに関するかどうか"},
    {"圧縮", "書いてあるとおり（笑）"},
    {"ディレクトリ", "読んで字の如く（笑）"},
    {"テンポラリ", "左に同じ（爆）"},
};

// The distance between the left edges of neighbouring columns, in twips. With boxes 1215 wide it
// leaves a gap of 105, which placeAttributeColumns keeps when it widens a column.
constexpr int AttributeColumnStep = 1320;

// Ties a tick box to the encoding it stands for. matchingOptions and setMatchingOptions look the
// bit up by the box's index in ChkEncoding, so a row can be moved without touching them.
struct EncodingBox {
    const char *name;
    const char *caption;
    TextEncodings::Bit bit;
};

// Indexed up to ChkEncoding.size(), so the two lengths must agree.
const EncodingBox encodingBoxes[5] = {
    {"ChkEncoding(0)", "UTF-8", TextEncodings::Utf8},
    {"ChkEncoding(1)", "Shift_JIS", TextEncodings::Cp932},
    {"ChkEncoding(2)", "EUC-JP", TextEncodings::EucJp},
    {"ChkEncoding(3)", "ISO-2022-JP", TextEncodings::Jis},
    {"ChkEncoding(4)", "UTF-16", TextEncodings::Utf16},
};

QLabel *placeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                   Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = PlaceControl<QLabel>(parent, name, left, top, width, 255);
    label->setText(caption);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// The "条件：" label before a page's condition list.
QLabel *placeConditionLabel(QWidget *page, const char *name)
{
    return placeLabel(page, name, QStringLiteral("条件："), 120, 280, 600, Qt::AlignRight);
}

// The frame under a page's condition list, holding what the condition reads.
QGroupBox *placeTargetFrame(QWidget *page, const char *name, const QString &title, const QString &toolTip)
{
    // The controls put into this frame take it as their parent, so their positions count from its
    // corner and disabling it disables them too.
    auto *frame = PlaceControl<QGroupBox>(page, name, 120, 600, 6735, 855);
    frame->setTitle(title);
    DescribeControl(frame, title, toolTip);
    return frame;
}

QComboBox *placeList(QWidget *parent, const char *name, const QStringList &entries, const QString &toolTip,
                     int left, int top, int width)
{
    auto *combo = PlaceControl<QComboBox>(parent, name, left, top, width, 300);
    // Filling an empty combo box makes its first entry current, which the next step undoes.
    combo->addItems(entries);
    // No entry until the window's load picks one, so that picking it runs the handler.
    combo->setCurrentIndex(-1);
    DescribeControl(combo, toolTip, toolTip);
    return combo;
}

// A page's condition list at the top, named by its "条件：" label.
QComboBox *placeConditionList(QLabel *label, const char *name, const QStringList &entries, const QString &toolTip,
                              int width)
{
    // The list becomes a child of the label's parent, so the label must already stand on its page.
    QComboBox *list = placeList(label->parentWidget(), name, entries, toolTip, 840, 240, width);
    label->setBuddy(list);
    return list;
}

// The unit can be picked or typed. NoInsert keeps typed text from joining the entries, because
// unitIndexOf returns a position in this list as the unit's number and added entries would give
// positions that name no unit.
QComboBox *placeUnitBox(QWidget *parent, const char *name, const QString &toolTip, int left)
{
    QComboBox *combo = placeList(parent, name, SizeUnits(), toolTip, left, 360, 735);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QLineEdit *placeSizeBox(QWidget *parent, const char *name, const QString &toolTip, int left)
{
    auto *box = PlaceControl<QLineEdit>(parent, name, left, 360, 1095, 270);
    box->setText(QStringLiteral("0"));
    box->setAlignment(Qt::AlignRight);
    DescribeControl(box, toolTip, toolTip);
    return box;
}

QCheckBox *placeCheckBox(QWidget *parent, const char *name, const QString &caption, int left, int top,
                         int width)
{
    auto *box = PlaceControl<QCheckBox>(parent, name, left, top, width, 255);
    box->setText(caption);
    return box;
}

void setEnabledAll(std::initializer_list<QWidget *> controls, bool enabled)
{
    for (QWidget *control : controls)
        control->setEnabled(enabled);
}

// The typed unit may be any case; text that names no unit counts as bytes.
int unitIndexOf(const QComboBox &unit)
{
    // The text is looked up, not the current index, because typing into the box does not by itself
    // move the index. MatchFixedString compares whole texts without regard to case, and the -1 for
    // no match becomes 0, the first unit.
    const int index = unit.findText(unit.currentText().trimmed(), Qt::MatchFixedString);
    return qMax(0, index);
}

// The time of day is dropped: the bound is made from year, month and day. 0 stands for a picker
// without a valid date.
qint32 dateBoundOf(const cDateTimePicker &picker)
{
    const QDate date = picker.Value().date();
    return date.isValid() ? DateBoundFromDate(date.year(), date.month(), date.day()) : 0;
}

} // namespace

CriteriaPanel::CriteriaPanel(QWidget *parent) : QWidget(parent)
{
    // Must come before connectHandlers, which needs the controls to exist. It also means that the
    // first ticks, set while the matching page is built, do not yet reach keepAnEncodingTicked.
    setupControls();
    connectHandlers();
}

void CriteriaPanel::setupControls()
{
    setObjectName(QStringLiteral("TabBase"));
    setGeometry(ScreenTwips::toPixels(360, 3480, 6975, 3615));
    const char *captions[PageCount] = {"名前と場所", "サイズ", "日時", "属性", "アーカイブ", "詳細"};
    for (int i = 0; i < PageCount; ++i) {
        // The frames lie on top of each other at the same place and size; setPageShown decides
        // which of them is seen.
        TabFrame[i] = PlaceControl<QGroupBox>(this, "TabFrame", 0, 0, 6975, 1875);
        // Replaces the name the frames would otherwise share, so that each can be told apart by
        // its index.
        TabFrame[i]->setObjectName(QStringLiteral("TabFrame(%1)").arg(i));
        TabFrame[i]->setTitle(QString::fromUtf8(captions[i]));
        // This copy of the caption has to be made here: setPageShown empties the title, and
        // pageCaption reads the accessible name from then on.
        TabFrame[i]->setAccessibleName(TabFrame[i]->title());
    }
    // The page has no controls of its own: the name, the place and the
    // contained text are the fields above the panel, which it says.
    LblNameAndPlace = placeLabel(TabFrame[0], "LblNameAndPlace",
                                 QStringLiteral("名前、探す場所、含まれる文字列は上の欄で指定します。"), 240, 360, 6495);
    LblNameAndPlace->setAccessibleName(LblNameAndPlace->text());
    setupSizeFrame(TabFrame[1]);
    setupDateFrame(TabFrame[2]);
    setupAttributeFrame(TabFrame[3]);
    setupArchiveFrame(TabFrame[4]);
    setupMatchingFrame(TabFrame[5]);
}

void CriteriaPanel::setupSizeFrame(QGroupBox *frame)
{
    LblFS = placeConditionLabel(frame, "LblFS");
    // The entries must stand in the order of SizeCondition, since CmbUseFS_Click and GatherInto
    // cast the list's index to it.
    CmbUseFS = placeConditionList(LblFS, "CmbUseFS",
                                  {QStringLiteral("サイズを指定しない"), QStringLiteral("指定サイズ内のファイル"),
                                   QStringLiteral("指定サイズより小さいファイル"),
                                   QStringLiteral("指定サイズより大きいファイル")},
                                  QStringLiteral("サイズによる検索の方法"), 3000);
    FrmFS = placeTargetFrame(frame, "FrmFS", QStringLiteral("検索対象のサイズ"),
                             QStringLiteral("検索するファイルのサイズを指定"));
    TxtSearchFSMin = placeSizeBox(FrmFS, "TxtSearchFSMin", QStringLiteral("最小値"), 240);
    cmbSearchFSMinUnit = placeUnitBox(FrmFS, "cmbSearchFSMinUnit", QStringLiteral("最小値の単位"), 1440);
    LblSearchFSMin = placeLabel(FrmFS, "LblSearchFSMin", QStringLiteral("以上"), 2280, 360, 600);
    LblSearchFSMin->setBuddy(TxtSearchFSMin);
    TxtSearchFSMax = placeSizeBox(FrmFS, "TxtSearchFSMax", QStringLiteral("最大値"), 3000);
    cmbSearchFSMaxUnit = placeUnitBox(FrmFS, "cmbSearchFSMaxUnit", QStringLiteral("最大値の単位"), 4200);
    LblSearchFSMax = placeLabel(FrmFS, "LblSearchFSMax", QStringLiteral("以下"), 5040, 360, 600);
    LblSearchFSMax->setBuddy(TxtSearchFSMax);
}

void CriteriaPanel::setupDateFrame(QGroupBox *frame)
{
    LblDate = placeConditionLabel(frame, "LblDate");
    // This list's index is cast to DateField and that of the next one to DateCondition, so both
    // must keep the order of their enum.
    CmbUseDate = placeConditionList(LblDate, "CmbUseDate",
                                    {QStringLiteral("日時を指定しない"), QStringLiteral("作成日時を指定"),
                                     QStringLiteral("更新日時を指定"), QStringLiteral("アクセス日時を指定")},
                                    QStringLiteral("検索に使用する日時情報"), 2400);
    CmbUseDateMode = placeList(frame, "CmbUseDateMode",
                               {QStringLiteral("指定日時内のファイル"), QStringLiteral("指定日時以降のファイル"),
                                QStringLiteral("指定日時以前のファイル")},
                               QStringLiteral("日時による検索の方法"), 3360, 240, 2400);
    FrmDate = placeTargetFrame(frame, "FrmDate", QStringLiteral("検索対象の日時"),
                               QStringLiteral("検索するファイルの日時を指定"));
    // A bare widget, like PicDateTo below: no date picker is made here, and GatherInto gets the
    // pickers as arguments.
    PicDateFrom = PlaceControl<QWidget>(FrmDate, "PicDateFrom", 240, 360, 2415, 300);
    DescribeControl(PicDateFrom, QStringLiteral("最小値"), QStringLiteral("最小値"));
    // Left without text, as the wording depends on the condition: CmbUseDateMode_Click fills in
    // both labels, first when SelectFirstEntries picks an entry.
    LblDateFrom = placeLabel(FrmDate, "LblDateFrom", QString(), 2760, 380, 600);
    LblDateFrom->setBuddy(PicDateFrom);
    PicDateTo = PlaceControl<QWidget>(FrmDate, "PicDateTo", 3480, 360, 2415, 300);
    DescribeControl(PicDateTo, QStringLiteral("最大値"), QStringLiteral("最大値"));
    LblDateTo = placeLabel(FrmDate, "LblDateTo", QString(), 6000, 380, 600);
    LblDateTo->setBuddy(PicDateTo);
}

void CriteriaPanel::setupAttributeFrame(QGroupBox *frame)
{
    LblAttribute = placeConditionLabel(frame, "LblAttribute");
    // Seven entries in the order of AttributeCondition, to which the index is cast.
    CmbUseAttribute = placeConditionList(LblAttribute, "CmbUseAttribute",
                                         {QStringLiteral("属性を指定しない"), QStringLiteral("指定属性のファイル"),
                                          QStringLiteral("指定属性をすべて持つファイル"),
                                          QStringLiteral("指定属性を一つでも持つファイル"),
                                          QStringLiteral("指定属性のファイルを除外"),
                                          QStringLiteral("指定属性をすべて持つファイルを除外"),
                                          QStringLiteral("指定属性を一つでも持つファイルを除外")},
                                         QStringLiteral("属性による検索の方法"), 3600);
    FrmAttribute = placeTargetFrame(frame, "FrmAttribute", QStringLiteral("検索対象の属性"),
                                    QStringLiteral("検索するファイルの属性を指定"));
    // Filled down each column: 0 and 1, 2 and 3, 4 and 5, then 6.
    const int columns[4] = {240, 240 + AttributeColumnStep, 240 + 2 * AttributeColumnStep, 240 + 3 * AttributeColumnStep};
    for (int i = 0; i < 7; ++i) {
        const AttributeBox &box = attributeBoxes[i];
        // i / 2 picks the column and i % 2 the row: box 3 goes to column 1, at 1560, in the lower
        // row at 480, and box 6 stands alone in column 3, at 4200 and 240.
        ChkAttribute[i] = placeCheckBox(FrmAttribute, "ChkAttribute", QString::fromUtf8(box.caption),
                                        columns[i / 2], i % 2 == 0 ? 240 : 480, 1215);
        ChkAttribute[i]->setObjectName(QStringLiteral("ChkAttribute(%1)").arg(i));
        DescribeControl(ChkAttribute[i], ChkAttribute[i]->text(), QString::fromUtf8(box.toolTip));
    }
}

void CriteriaPanel::setupArchiveFrame(QGroupBox *frame)
{
    ChkZIP = placeCheckBox(frame, "ChkZIP", QStringLiteral("ZIP"), 240, 240, 2295);
    ChkCAB = placeCheckBox(frame, "ChkCAB", QStringLiteral("CABアーカイブ内を検索"), 240, 600, 2295);
    ChkARJ = placeCheckBox(frame, "ChkARJ", QStringLiteral("ARJアーカイブ内を検索"), 240, 960, 2295);
    ChkTAR = placeCheckBox(frame, "ChkTAR", QStringLiteral("TARアーカイブ内を検索"), 2880, 240, 2295);
    ChkRAR = placeCheckBox(frame, "ChkRAR", QStringLiteral("RARアーカイブ内を検索"), 2880, 600, 2295);
    // Hidden until prepareToShow brings them back. A hidden box can still hold a tick, and
    // ArchiveTicks reads it all the same.
    for (QCheckBox *box : {ChkZIP, ChkCAB, ChkARJ, ChkTAR, ChkRAR}) {
        box->setAccessibleName(box->text());
        box->hide();
    }
}

// How the name pattern and the contained text are compared: the foldings on
// the left, the encodings file contents are read in on the right.
void CriteriaPanel::setupMatchingFrame(QGroupBox *frame)
{
    // The & in a caption marks its access key, so the description given next repeats the text
    // without it. The boxes below do the same.
    ChkFoldWidth = placeCheckBox(frame, "ChkFoldWidth", QStringLiteral("全角と半角を区別しない(&W)"), 240, 240, 3540);
    DescribeControl(ChkFoldWidth, QStringLiteral("全角と半角を区別しない"),
                    QStringLiteral("ＡＢＣとABC、ｶﾞとガを同じ文字とみなす（名前と含まれる文字列）"));
    ChkFoldKana = placeCheckBox(frame, "ChkFoldKana", QStringLiteral("ひらがなとカタカナを区別しない(&K)"), 240, 600,
                                3540);
    DescribeControl(ChkFoldKana, QStringLiteral("ひらがなとカタカナを区別しない"),
                    QStringLiteral("かなとカナを同じ文字とみなす（名前と含まれる文字列）"));
    ChkIgnoreCase = placeCheckBox(frame, "ChkIgnoreCase", QStringLiteral("大文字と小文字を区別しない(&U)"), 240, 960,
                                  3540);
    DescribeControl(ChkIgnoreCase, QStringLiteral("大文字と小文字を区別しない"),
                    QStringLiteral("含まれる文字列の大文字と小文字を同じ文字とみなす（名前はいつも区別しない）"));
    ChkArchiveContents = placeCheckBox(frame, "ChkArchiveContents",
                                       QStringLiteral("アーカイブ内のファイルの内容も検索(&A)"), 240, 1290, 6615);
    DescribeControl(ChkArchiveContents, QStringLiteral("アーカイブ内のファイルの内容も検索"),
                    QStringLiteral("含まれる文字列を、検索するアーカイブ内のファイルからも探し、見つかったものを一覧に加える"));

    FrmEncoding = PlaceControl<QGroupBox>(frame, "FrmEncoding", 3900, 120, 2955, 1335);
    FrmEncoding->setTitle(QStringLiteral("含まれる文字列の文字コード"));
    DescribeControl(FrmEncoding, FrmEncoding->title(),
                    QStringLiteral("ファイルの内容を読む文字コード。ファイルごとに合うものが選ばれる"));
    for (size_t i = 0; i < ChkEncoding.size(); ++i) {
        const EncodingBox &box = encodingBoxes[i];
        // Three boxes go in the left column and the rest in the right one: box 4 gets left 1500
        // and top 300 + (4 % 3) * 300 = 600.
        QCheckBox *check = placeCheckBox(FrmEncoding, box.name, QString::fromUtf8(box.caption), i < 3 ? 120 : 1500,
                                         300 + int(i % 3) * 300, i < 3 ? 1335 : 1395);
        DescribeControl(check, check->text());
        ChkEncoding[i] = check;
    }
    setupExcludeRow(frame);
    // Shows the default options as ticks. It touches the folding boxes and the encoding boxes, so
    // it has to follow the creation of them all.
    setMatchingOptions(TextMatching());
}

// Across the page's foot, last in the tab order.
void CriteriaPanel::setupExcludeRow(QGroupBox *frame)
{
    LblExclude = placeLabel(frame, "LblExclude", QStringLiteral("除外するフォルダ(&X):"), 240, 1590, 1695);
    TxtExclude = PlaceControl<QLineEdit>(frame, "TxtExclude", 1980, 1575, 4875, 285);
    // As the field's buddy, the label passes the focus to it when its access key is pressed.
    LblExclude->setBuddy(TxtExclude);
    DescribeControl(TxtExclude, QStringLiteral("除外するフォルダ"),
                    QStringLiteral("検索しないフォルダの名前、または「/」を含むパスのパターンを「;」で区切って指定"
                                   "（例: .git;node_modules;/proc;*/build）"));
}

QString CriteriaPanel::pageCaption(int index) const
{
    // Not the title, which is empty once setPageShown has been called for the page. index must be
    // below PageCount.
    return TabFrame[size_t(index)]->accessibleName();
}

// Changes this one frame and leaves the others as they are, so switching pages takes a call to
// hide the old page and one to show the new. The title is dropped and the frame made flat whether
// the page is shown or hidden.
void CriteriaPanel::setPageShown(int index, bool shown)
{
    QGroupBox *frame = TabFrame[size_t(index)];
    frame->setTitle(QString());
    frame->setFlat(true);
    frame->setVisible(shown);
}

void CriteriaPanel::prepareToShow()
{
    for (QCheckBox *box : {ChkZIP, ChkCAB, ChkARJ, ChkTAR, ChkRAR})
        box->show();
    placeAttributeColumns();
    // Widens a box to what its caption needs, but not past the frame's right edge, and does not
    // shrink it. In a frame 197 pixels wide, a box at 100 that is 93 wide and wants 120 gets 197 -
    // 100 = 97.
    for (QCheckBox *box : ChkEncoding)
        box->resize(qBound(box->width(), box->sizeHint().width(), FrmEncoding->width() - box->x()), box->height());
}

// Each column of attribute boxes as wide as its widest caption, from its
// place in the layout on: the layout's widths cut "ディレクトリ" in the
// platform's font.
void CriteriaPanel::placeAttributeColumns()
{
    const int gap = ScreenTwips::toPixelsX(AttributeColumnStep - 1215);
    int nextLeft = 0;
    for (size_t first = 0; first < ChkAttribute.size(); first += 2) {
        // The last column has a single box: first is 6 and end becomes 7, not 8.
        const size_t end = std::min(first + 2, ChkAttribute.size());
        int left = nextLeft;
        int widest = 0;
        for (size_t i = first; i < end; ++i) {
            // A column starts at its own place or, if the one before it has grown, just after that
            // one. With columns at 16 and 104 and a gap of 7, a first column that needs 95 pixels
            // moves the second to 16 + 95 + 7 = 118.
            left = std::max(left, ChkAttribute[i]->x());
            widest = std::max({widest, ChkAttribute[i]->width(), ChkAttribute[i]->sizeHint().width()});
        }
        // A second pass, because the left edge and width are known only after both boxes of the
        // column have been measured. A repeated call with the same captions and font changes
        // nothing, as it starts from the places set here.
        for (size_t i = first; i < end; ++i)
            ChkAttribute[i]->setGeometry(left, ChkAttribute[i]->y(), widest, ChkAttribute[i]->height());
        nextLeft = left + widest + gap;
    }
}

void CriteriaPanel::connectHandlers()
{
    for (QCheckBox *box : ChkEncoding)
        connect(box, &QCheckBox::toggled, this, [this, box](bool ticked) { keepAnEncodingTicked(box, ticked); });
    // This signal also comes when the program changes the index, not just the user, and
    // SelectFirstEntries relies on that.
    connect(CmbUseFS, &QComboBox::currentIndexChanged, this, &CriteriaPanel::CmbUseFS_Click);
    connect(CmbUseDate, &QComboBox::currentIndexChanged, this, &CriteriaPanel::CmbUseDate_Click);
    connect(CmbUseDateMode, &QComboBox::currentIndexChanged, this, &CriteriaPanel::CmbUseDateMode_Click);
    connect(CmbUseAttribute, &QComboBox::currentIndexChanged, this, &CriteriaPanel::CmbUseAttribute_Click);
}

// Moving a list from no entry to its first one emits the signal that runs its handler. A list that
// already shows its first entry emits nothing, so its handler does not run again.
void CriteriaPanel::SelectFirstEntries()
{
    for (QComboBox *combo :
         {CmbUseFS, CmbUseDate, CmbUseDateMode, cmbSearchFSMinUnit, cmbSearchFSMaxUnit, CmbUseAttribute})
        combo->setCurrentIndex(0);
}

void CriteriaPanel::CmbUseFS_Click()
{
    // The index stands for the condition. Between leaves both bounds enabled, AtLeast the minimum
    // alone and AtMost the maximum alone; under None the frame goes too. The typed sizes stay in
    // their boxes.
    const auto mode = static_cast<SizeCondition>(CmbUseFS->currentIndex());
    FrmFS->setEnabled(mode != SizeCondition::None);
    setEnabledAll({TxtSearchFSMin, cmbSearchFSMinUnit, LblSearchFSMin},
                  mode == SizeCondition::Between || mode == SizeCondition::AtLeast);
    setEnabledAll({TxtSearchFSMax, cmbSearchFSMaxUnit, LblSearchFSMax},
                  mode == SizeCondition::Between || mode == SizeCondition::AtMost);
}

void CriteriaPanel::CmbUseDate_Click()
{
    const bool enabled = static_cast<DateField>(CmbUseDate->currentIndex()) != DateField::None;
    // CmbUseDateMode is named here as well because it is a child of the page, not of FrmDate, so
    // disabling the frame would not reach it.
    setEnabledAll({FrmDate, PicDateFrom, PicDateTo, LblDateFrom, LblDateTo, CmbUseDateMode}, enabled);
}

void CriteriaPanel::CmbUseDateMode_Click()
{
    const auto mode = static_cast<DateCondition>(CmbUseDateMode->currentIndex());
    // While FrmDate is disabled, a control enabled here stays inactive, because a child of a
    // disabled widget takes effect only once its parent is enabled.
    setEnabledAll({PicDateFrom, LblDateFrom}, mode != DateCondition::OnOrBefore);
    setEnabledAll({PicDateTo, LblDateTo}, mode != DateCondition::OnOrAfter);
    const bool between = mode == DateCondition::Between;
    // The two labels read as one phrase for a range, and as separate words for a single bound.
    // Both are set in either case, also the one that is disabled.
    LblDateFrom->setText(between ? QStringLiteral("から") : QStringLiteral("以降"));
    LblDateTo->setText(between ? QStringLiteral("の間") : QStringLiteral("以前"));
}

void CriteriaPanel::CmbUseAttribute_Click()
{
    const auto mode = static_cast<AttributeCondition>(CmbUseAttribute->currentIndex());
    const bool enabled = mode != AttributeCondition::None;
    FrmAttribute->setEnabled(enabled);
    // Disabling leaves the ticks in place, so they are there again when the user returns to a
    // condition that uses them.
    for (QCheckBox *box : ChkAttribute)
        box->setEnabled(enabled);
}

// Takes over the whole state of the pages except the archive boxes, which ArchiveTicks returns
// separately. Each list needs a current entry by now, since an index of -1 would be cast to an
// enum value like any other.
void CriteriaPanel::GatherInto(SearchCriteria &criteria, const cDateTimePicker &dateFrom,
                               const cDateTimePicker &dateTo) const
{
    criteria.SizeMode = static_cast<SizeCondition>(CmbUseFS->currentIndex());
    // Both bounds are converted whatever SizeMode says, so whoever reads the criteria must look at
    // the mode before using them.
    criteria.SizeMin = SizeBoundFromText(TxtSearchFSMin->text(), unitIndexOf(*cmbSearchFSMinUnit));
    criteria.SizeMax = SizeBoundFromText(TxtSearchFSMax->text(), unitIndexOf(*cmbSearchFSMaxUnit));
    criteria.DateKind = static_cast<DateField>(CmbUseDate->currentIndex());
    criteria.DateMode = static_cast<DateCondition>(CmbUseDateMode->currentIndex());
    criteria.DateFrom = dateBoundOf(dateFrom);
    criteria.DateTo = dateBoundOf(dateTo);
    criteria.AttributeMode = static_cast<AttributeCondition>(CmbUseAttribute->currentIndex());
    // Position i is box i of attributeBoxes, which is the order AttributeMaskFromTicks expects.
    std::array<bool, 7> ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = ChkAttribute[i]->isChecked();
    criteria.AttributeMask = AttributeMaskFromTicks(ticks);
    criteria.Matching = matchingOptions();
    criteria.ArchiveContents = ChkArchiveContents->isChecked();
    criteria.ExcludedFolders = ExcludeListFromText(TxtExclude->text());
}

// Registers the controls of the matching page with the settings store under fixed keys. The two
// functions for the encodings hold a pointer to this panel, so it must still exist whenever
// remembered calls them.
void CriteriaPanel::rememberDetailPage(RememberedSettings &remembered)
{
    remembered.remember(QStringLiteral("detail/foldWidth"), ChkFoldWidth);
    remembered.remember(QStringLiteral("detail/foldKana"), ChkFoldKana);
    remembered.remember(QStringLiteral("detail/ignoreCase"), ChkIgnoreCase);
    // As one list: restored box by box, the last one unticked would come back.
    remembered.remember(
        QStringLiteral("detail/encodings"), [this] { return QVariant(matchingOptions().encodings.toList()); },
        [this](const QVariant &value) {
            // A stored value of another type, or a text that fromList cannot read, leaves the
            // present ticks alone.
            if (value.typeId() != QMetaType::QString)
                return;
            if (const std::optional<TextEncodings> encodings = TextEncodings::fromList(value.toString())) {
                // Starts from the present options so that just the encodings change: a fresh
                // TextMatching would reset the three folding boxes, which are restored under keys
                // of their own.
                TextMatching matching = matchingOptions();
                matching.encodings = *encodings;
                setMatchingOptions(matching);
            }
        });
    remembered.remember(QStringLiteral("detail/archiveContents"), ChkArchiveContents);
    remembered.remember(QStringLiteral("detail/exclude"), TxtExclude);
}

// Contents must be read in some encoding: the last ticked box stays ticked.
void CriteriaPanel::keepAnEncodingTicked(QCheckBox *box, bool ticked)
{
    // The signal comes after the box has changed, so none_of already sees it unticked. Ticking it
    // again runs this handler once more with ticked true, and that call ends at the first test.
    if (!ticked && std::none_of(ChkEncoding.begin(), ChkEncoding.end(), [](QCheckBox *b) { return b->isChecked(); }))
        box->setChecked(true);
}

TextMatching CriteriaPanel::matchingOptions() const
{
    TextMatching matching;
    matching.foldWidth = ChkFoldWidth->isChecked();
    matching.foldKana = ChkFoldKana->isChecked();
    matching.ignoreCase = ChkIgnoreCase->isChecked();
    quint8 bits = 0;
    // Joins the bits of the ticked boxes into one set. Once the handlers are connected,
    // keepAnEncodingTicked sees to it that this set is not empty.
    for (size_t i = 0; i < ChkEncoding.size(); ++i)
        bits |= ChkEncoding[i]->isChecked() ? encodingBoxes[i].bit : 0;
    matching.encodings = TextEncodings(bits);
    return matching;
}

void CriteriaPanel::setMatchingOptions(const TextMatching &matching)
{
    ChkFoldWidth->setChecked(matching.foldWidth);
    ChkFoldKana->setChecked(matching.foldKana);
    ChkIgnoreCase->setChecked(matching.ignoreCase);
    // Ticked first, then unticked, so that some box stays ticked throughout.
    for (bool ticked : {true, false}) {
        // Going from UTF-8 alone to EUC-JP alone, the first pass ticks EUC-JP and the second
        // unticks UTF-8. The other way round, keepAnEncodingTicked would tick UTF-8 again and both
        // would end up ticked. If matching names no encoding, the last box still ticked stays so.
        for (size_t i = 0; i < ChkEncoding.size(); ++i) {
            if (matching.encodings.has(encodingBoxes[i].bit) == ticked)
                ChkEncoding[i]->setChecked(ticked);
        }
    }
}

// Reads the boxes as they stand, even before prepareToShow has made them visible. GatherInto does
// not include these ticks, so a caller that needs them has to ask here.
KindTicks CriteriaPanel::ArchiveTicks() const
{
    return {.Zip = ChkZIP->isChecked(),
            .Cab = ChkCAB->isChecked(),
            .Arj = ChkARJ->isChecked(),
            .Tar = ChkTAR->isChecked(),
            .Rar = ChkRAR->isChecked()};
}
