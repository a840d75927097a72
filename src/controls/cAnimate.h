#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class SearchClip;

// A looping clip inside a host picture box.
class cAnimate {
public:
    cAnimate() = default;
    cAnimate(const cAnimate &) = delete;
    cAnimate &operator=(const cAnimate &) = delete;
    ~cAnimate();

    void setAutoPlay(bool blnNewAutoPlay) { m_autoPlay = blnNewAutoPlay; }
    // Creates the control at once, filling the host.
    void setPictureBox(QWidget *ctlNewPictureBox);

    // The clip stays on its first frame unless AutoPlay is set.
    void AnimateOtherResOpen(const QString &strDLLName, qint32 lngResNum);
    void AnimatePlay(qint32 lngRepeat, qint32 lngStart, qint32 lngEnd);
    void AnimateStop();
    void Destroy();

    bool isPlaying() const;

private:
    QPointer<SearchClip> m_control;
    bool m_autoPlay = true;
    bool m_opened = false;
};
