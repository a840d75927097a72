#pragma once

#include <array>

#include <QWidget>

#include "search/SearchCriteria.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class RememberedSettings;
class cDateTimePicker;

// TabBase: the size, date, attribute and archive criteria, and on a sixth
// page "詳細" how texts are compared (foldings, encodings), frames lying over
// one another. The search window keeps it hidden; its controls are read at
// every search all the same.
class CriteriaPanel : public QWidget {
    Q_OBJECT
public:
    explicit CriteriaPanel(QWidget *parent);

    static constexpr int PageCount = 6;

    QWidget *dateFromHost() const { return PicDateFrom; }
    // The page frames TabFrame(0) to TabFrame(5), for a tab strip to switch.
    QGroupBox *page(int index) const { return TabFrame[size_t(index)]; }
    // The page's caption, also once its border is gone.
    QString pageCaption(int index) const;
    // A shown page goes without its border and caption, as a tab's page does.
    void setPageShown(int index, bool shown);
    // Shows the archive kind boxes, hidden until the panel is in reach, and
    // widens the attribute boxes to their captions in the fonts applied.
    void prepareToShow();
    QWidget *dateToHost() const { return PicDateTo; }

    // Entry 0 in each combo box, in the load's order; each runs its handler.
    void SelectFirstEntries();

    // Everything but the name pattern, read from the controls.
    void GatherInto(SearchCriteria &criteria, const cDateTimePicker &dateFrom,
                    const cDateTimePicker &dateTo) const;
    // The archive boxes of the panel; Normal and LZH sit on the window.
    KindTicks ArchiveTicks() const;
    // What the 詳細 page holds, read and set as one (for remembering it).
    TextMatching matchingOptions() const;
    void setMatchingOptions(const TextMatching &matching);
    // The 詳細 page's controls outlive the run, under "detail/".
    void rememberDetailPage(RememberedSettings &remembered);

private:
    void setupControls();
    void setupSizeFrame(QGroupBox *frame);
    void setupDateFrame(QGroupBox *frame);
    void setupAttributeFrame(QGroupBox *frame);
    void setupArchiveFrame(QGroupBox *frame);
    void placeAttributeColumns();
    void setupMatchingFrame(QGroupBox *frame);
    void setupExcludeRow(QGroupBox *frame);
    void keepAnEncodingTicked(QCheckBox *box, bool ticked);
    void connectHandlers();

    void CmbUseFS_Click();
    void CmbUseDate_Click();
    void CmbUseDateMode_Click();
    void CmbUseAttribute_Click();

    std::array<QGroupBox *, PageCount> TabFrame{};

    QLabel *LblNameAndPlace = nullptr;
    QLabel *LblFS = nullptr;
    QComboBox *CmbUseFS = nullptr;
    QGroupBox *FrmFS = nullptr;
    QLineEdit *TxtSearchFSMin = nullptr;
    QComboBox *cmbSearchFSMinUnit = nullptr;
    QLabel *LblSearchFSMin = nullptr;
    QLineEdit *TxtSearchFSMax = nullptr;
    QComboBox *cmbSearchFSMaxUnit = nullptr;
    QLabel *LblSearchFSMax = nullptr;

    QLabel *LblDate = nullptr;
    QComboBox *CmbUseDate = nullptr;
    QComboBox *CmbUseDateMode = nullptr;
    QGroupBox *FrmDate = nullptr;
    QWidget *PicDateFrom = nullptr;
    QLabel *LblDateFrom = nullptr;
    QWidget *PicDateTo = nullptr;
    QLabel *LblDateTo = nullptr;

    QLabel *LblAttribute = nullptr;
    QComboBox *CmbUseAttribute = nullptr;
    QGroupBox *FrmAttribute = nullptr;
    std::array<QCheckBox *, 7> ChkAttribute{};

    QCheckBox *ChkZIP = nullptr;
    QCheckBox *ChkCAB = nullptr;
    QCheckBox *ChkARJ = nullptr;
    QCheckBox *ChkTAR = nullptr;
    QCheckBox *ChkRAR = nullptr;

    QCheckBox *ChkFoldWidth = nullptr;
    QCheckBox *ChkFoldKana = nullptr;
    QCheckBox *ChkIgnoreCase = nullptr;
    QGroupBox *FrmEncoding = nullptr;
    // In the order of encodingBoxes in the source.
    std::array<QCheckBox *, 5> ChkEncoding{};
    QCheckBox *ChkArchiveContents = nullptr;
    QLabel *LblExclude = nullptr;
    QLineEdit *TxtExclude = nullptr;
};
