#pragma once

#include <array>

#include <QWidget>

#include "SearchCriteria.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class cDateTimePicker;

// TabBase: the size, date, attribute and archive criteria, five frames lying
// over one another. The search window keeps it hidden; its controls are read
// at every search all the same.
class CriteriaPanel : public QWidget {
    Q_OBJECT
public:
    explicit CriteriaPanel(QWidget *parent);

    QWidget *dateFromHost() const { return PicDateFrom; }
    QWidget *dateToHost() const { return PicDateTo; }

    // Entry 0 in each combo box, in the load's order; each runs its handler.
    void SelectFirstEntries();

    // Everything but the name pattern, read from the controls.
    void GatherInto(SearchCriteria &criteria, const cDateTimePicker &dateFrom,
                    const cDateTimePicker &dateTo) const;
    // The bits of the ticked archive boxes of the panel.
    qint32 ArchiveKindBits() const;

private:
    void setupControls();
    void setupSizeFrame(QGroupBox *frame);
    void setupDateFrame(QGroupBox *frame);
    void setupAttributeFrame(QGroupBox *frame);
    void setupArchiveFrame(QGroupBox *frame);
    void connectHandlers();

    void CmbUseFS_Click();
    void CmbUseDate_Click();
    void CmbUseDateMode_Click();
    void CmbUseAttribute_Click();

    std::array<QGroupBox *, 5> TabFrame{};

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
};
