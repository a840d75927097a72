#include "cAnimate.h"

#include <QWidget>

#include "SearchClip.h"

cAnimate::~cAnimate()
{
    Destroy();
}

void cAnimate::setPictureBox(QWidget *ctlNewPictureBox)
{
    Destroy();
    if (!ctlNewPictureBox)
        return;
    auto *control = new SearchClip(ctlNewPictureBox);
    control->setGeometry(0, 0, ctlNewPictureBox->width(), ctlNewPictureBox->height());
    control->show();
    m_control = control;
}

void cAnimate::AnimateOtherResOpen(const QString &strDLLName, qint32 lngResNum)
{
    // Every module and resource names the one clip we ship.
    Q_UNUSED(strDLLName);
    Q_UNUSED(lngResNum);
    if (!m_control)
        return;
    m_opened = true;
    if (m_autoPlay)
        AnimatePlay(-1, 0, -1);
}

void cAnimate::AnimatePlay(qint32 lngRepeat, qint32 lngStart, qint32 lngEnd)
{
    if (m_control && m_opened)
        m_control->play(lngRepeat, lngStart, lngEnd);
}

void cAnimate::AnimateStop()
{
    if (m_control)
        m_control->stop();
}

void cAnimate::Destroy()
{
    AnimateStop();
    delete m_control.data();
    m_opened = false;
}

bool cAnimate::isPlaying() const
{
    return m_control && m_control->isPlaying();
}
