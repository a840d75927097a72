#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QImage>
#include <QString>
#include <QWidget>

#include "search/TextMatching.h"
#include "util/TextEncoding.h"
#include "util/ThreadMailbox.h"
#include "viewer/SerialWorker.h"

class ContainedText;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTimer;
class TextFeeder;

// The viewer window: previews one file at a time in one of five panels
// (picture, text, wave, video, file information), chosen by the extension.
class frmImgTxt : public QWidget {
    Q_OBJECT
public:
    // Shows a modal message with an OK button (text, caption).
    using MessageFunction = std::function<void(const QString &text, const QString &caption)>;

    explicit frmImgTxt(QWidget *parent = nullptr);
    ~frmImgTxt() override;

    // Shows the file at path; works while the window is closed, loading it
    // again without showing it.
    void ImageTextPrint(const QString &path);
    // The path last given to ImageTextPrint.
    const QString &Tag() const { return m_tag; }
    // The contained text of the search whose results are shown, compared as
    // it was: a text shows its first hit selected and scrolled into view.
    // An empty text shows texts from their start.
    void setSearchedText(const QString &text, const TextMatching &matching);

    // Replaces the message box; an empty function restores it.
    void setMessageBox(MessageFunction messageBox);

signals:
    // The user closed the window.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void HScroll1_Change(int value);
    void VScroll1_Change(int value);

    // Media panels; their work is the media playback module's.
    void cmdWav_Click();
    void cmdLoop_Click();
    void cmdWavStop_Click();
    void Command13_Click();
    void Command14_Click();
    void Command15_Click();
    void Command16_Click();
    void Timer1_Timer();

private:
    void setupControls();
    void setupPicturePanel();
    void setupTextPanel();
    void setupWavePanel();
    void setupVideoPanel();
    void setupInfoPanel();
    void connectHandlers();
    void destroyControls();
    void ensureLoaded();

    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    void startNewPreview();
    void prepareInBackground(std::function<std::function<void()>(std::stop_token)> work);
    void showEncoding(const std::optional<TextEncoding> &encoding);
    void showText(const QString &path);
    void showPicture(const QString &path);
    void showLoadedPicture(const std::optional<QImage> &picture);
    void showVideo(const QString &path);
    void ShowFileInfo(const QString &path);
    QString ReadRegistryDefault(const QString &keyName) const;
    void showMessage(const QString &text, const QString &caption);

    // Media device calls, kept apart for the media playback module.
    void closeAnimation();
    void openAnimation();
    qint32 animationLength();

    bool m_loaded = false;
    QString m_tag;
    MessageFunction m_messageBox;
    // Shared with a text read in the background.
    std::shared_ptr<const ContainedText> m_searchedText;

    // Reading a long text and playing a metafile run here, one at a time,
    // for the preview counted by m_preview; the next preview stops them.
    SerialWorker m_background;
    ThreadMailbox m_shown; // what the background gives, back on the window's thread
    std::stop_source m_previewStop;
    quint64 m_preview = 0;

    // Panels and their controls; made at load, gone at unload.
    QWidget *picCntBmp = nullptr;
    QLabel *picBmp = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    TextFeeder *m_textFeeder = nullptr;

    QWidget *picCntWav = nullptr;
    QLabel *Picture2 = nullptr;
    QLabel *Label22 = nullptr;
    QLabel *Label21 = nullptr;
    QPushButton *cmdWav = nullptr;
    QPushButton *cmdLoop = nullptr;
    QPushButton *cmdWavStop = nullptr;

    QWidget *picCntAvi = nullptr;
    QLabel *Picture4 = nullptr;
    QLabel *Label23 = nullptr;
    QLabel *Label28 = nullptr;
    QLabel *Label25 = nullptr;
    QLabel *Label26 = nullptr;
    QLabel *Label27 = nullptr;
    QWidget *picAvi = nullptr;
    QPushButton *Command15 = nullptr;
    QPushButton *Command13 = nullptr;
    QPushButton *Command14 = nullptr;
    QPushButton *Command16 = nullptr;
    QTimer *Timer1 = nullptr;

    QWidget *picInfo = nullptr;
    QLabel *picIcon = nullptr;
    QLabel *Label20 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label19 = nullptr;
};
