#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QModelIndexList>
#include <QWidget>

#include "search/SearchCriteria.h"
#include "app/StartOptions.h"
#include "search/cFindFile.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class CriteriaPanel;
class ExtractionQueue;
class FindListModel;
class FindListView;
class RememberedSettings;
class ResultActions;
class ResultFilter;
class TextHistory;
class UserSettings;
struct ResultItem;
class ResultSteps;
class cAnimate;
class cDateTimePicker;
class cTabStrip;
class frmImgTxt;

// The search window: runs one search at a time on the spot, inside the start
// button's handler, and lists what passes the criteria.
class frmSearchParty : public QWidget, private cFindFile::EntryEvents {
    Q_OBJECT
public:
    explicit frmSearchParty(frmImgTxt &viewer, const StartOptions &options = {}, QWidget *parent = nullptr);
    ~frmSearchParty() override;

signals:
    // A status bar panel (1 or 2) shows a new text.
    void statusTextChanged(int panel, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupControls();
    void setupCriteriaFields();
    void setupSearchButtons();
    void setupFindList();
    void setupStatusBar();
    void setupTabOrder();
    void connectHandlers();
    void Form_Load();
    void restoreSettings();
    void rememberSearchTexts();
    void sizeLabelsToText();
    void ShowCriteriaPanel();
    void placeCriteriaPages();
    void setCriteriaTabOrder();
    void clsTabStrip_Click();
    void switchCriteriaPage(int step);

    void GoSearch_Click();
    void GatherCriteria();
    void RunSearch();
    void FinishSearch();
    QString finishedText() const;
    void cmdCancel_Click();
    void cmdSearchPathBrowse_Click();
    void cmdShowFrm_Click();
    void LayoutFindList();
    void ClosingSequence();
    void pressDefaultButton();

    void SearchPath(const cFindFile::SearchedPath &path) override;
    void Find(const FoundEntry &entry) override;
    void RepaintFindList();
    void FindListClick();
    void addPreviewStep(const ResultItem &item);
    void FindList_DblClick();
    QModelIndexList selectedRowsInListOrder() const;
    void SelectFirstItem();
    void FindList_ColumnClick(int logicalIndex);
    void txtKenStr_Change();

    void yieldToEvents();
    void letEventsRunWhileWaiting();
    void showSortIndicator();
    void waitForExtractions();
    void showMessage(const QString &text, const QString &caption);
    // The walker's and the archive module's messages, shown over this window.
    cFindFile::MessageFunction messageBox();
    void setPanelText(int panel, const QString &text);
    void showPanelTexts();

    frmImgTxt &m_viewer;
    const StartOptions m_startOptions;

    QWidget *Picture2 = nullptr;
    QLabel *LblSearchName = nullptr;
    QLineEdit *SearchName = nullptr;
    QLabel *LblSearchPath = nullptr;
    QLineEdit *SearchPathBox = nullptr; // the control named SearchPath
    QPushButton *cmdSearchPathBrowse = nullptr;
    QLabel *lblKenStr = nullptr;
    QLineEdit *txtKenStr = nullptr;
    QCheckBox *ChkSearchSub = nullptr;
    QGroupBox *frmKensakuFile = nullptr;
    QCheckBox *ChkNormal = nullptr;
    QCheckBox *ChkLZH = nullptr;
    QPushButton *GoSearch = nullptr;
    QPushButton *cmdCancel = nullptr;
    QWidget *picAni = nullptr;
    QPushButton *cmdShowFrm = nullptr;
    FindListView *FindList = nullptr;
    FindListModel *m_findListModel = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_panels[2] = {};
    QString m_panelTexts[2]; // what the panels show, or will once the window shows anything
    bool m_panelsBehind = false;
    QLineEdit *DDESendFV = nullptr;
    CriteriaPanel *TabBase = nullptr;
    ResultActions *m_resultActions = nullptr;
    TextHistory *m_nameHistory = nullptr;
    TextHistory *m_pathHistory = nullptr;
    TextHistory *m_textHistory = nullptr;
    std::unique_ptr<UserSettings> m_settings;
    std::unique_ptr<RememberedSettings> m_remembered;

    // The archive entries taken out for previews and double-clicks; the
    // steps refer to the queue, so they go first.
    std::unique_ptr<ExtractionQueue> m_extractions;
    std::unique_ptr<ResultSteps> m_previewSteps;
    std::unique_ptr<ResultSteps> m_openSteps;

    std::unique_ptr<cFindFile> clsFindFile;
    std::unique_ptr<cDateTimePicker> DateFromPicker;
    std::unique_ptr<cDateTimePicker> DateToPicker;
    std::unique_ptr<cAnimate> SearchAnimation;
    // Made only when the criteria panel is asked for at start.
    std::unique_ptr<cTabStrip> clsTabStrip;
    int m_criteriaHeight = 0;

    SearchCriteria m_searchCriteria;
    qint32 ArchiveKinds = 0;
    qint32 FoundCount = 0;
    qint32 RepaintCounter = 0;
    std::unique_ptr<ResultFilter> m_filter;
    // An edit of the contained text during the walk's yield, taken up before
    // the next entry, so that the filter never changes under a test of it.
    std::unique_ptr<ResultFilter> m_pendingFilter;
    FolderTextCache m_statusFolders;
    bool m_searching = false;
    bool m_closing = false;
    QElapsedTimer m_sinceEvents;
    int m_yieldsSinceClockRead = 0;
};
