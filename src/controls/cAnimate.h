#pragma once

#include <QPointer>
#include <QString>

#include "controls/SearchClip.h"

// A looping clip inside a host picture box. The clips are the program's own,
// named by a module and a resource number as the window asks for them.
class cAnimate {
public:
    static constexpr quint32 ACS_CENTER = 0x1;
    static constexpr quint32 ACS_TRANSPARENT = 0x2;
    static constexpr quint32 ACS_AUTOPLAY = 0x4;
    static constexpr quint32 WS_EX_TRANSPARENT = 0x20;

    cAnimate() = default;
    cAnimate(const cAnimate &) = delete;
    cAnimate &operator=(const cAnimate &) = delete;
    ~cAnimate();

    bool AutoPlay() const { return m_autoPlay; }
    // Takes effect when the control is made.
    void setAutoPlay(bool blnNewAutoPlay) { m_autoPlay = blnNewAutoPlay; }
    bool Center() const { return m_center; }
    void setCenter(bool blnNewCenter) { m_center = blnNewCenter; }

    QWidget *PictureBox() const { return m_host; }
    // Makes the control at once, as large as the host is then; a second
    // host replaces the first control.
    void setPictureBox(QWidget *ctlNewPictureBox);
    // The control; null when there is none.
    SearchClip *hwnd() const { return m_control; }
    // The style word of the control, or the one the next control gets.
    quint32 WindowStyle() const;

    // An unknown module leaves the control as it was; an unknown number in
    // a known module leaves it empty.
    void AnimateOtherResOpen(const QString &strDLLName, qint32 lngResNum);
    // Repeat -1 is endless; a last frame of -1 is the clip's last.
    void AnimatePlay(qint32 lngRepeat, qint32 lngStart, qint32 lngEnd);
    void AnimateStop();
    void Destroy();

    // First frame in the low 16 bits, last in the high 16 bits.
    static qint32 PackFrameRange(qint32 first, qint32 last);

private:
    quint32 styleFromSettings() const;

    QPointer<QWidget> m_host;
    QPointer<SearchClip> m_control;
    quint32 m_style = 0;
    bool m_autoPlay = true;
    bool m_center = true;
    // The module of the open clip, held until the next open or the end.
    QString m_module;
};
