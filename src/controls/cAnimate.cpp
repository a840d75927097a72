/*
 * Puts a SearchClip into a host widget and drives it by module name and resource number. AutoPlay
 * and Center are read when setPictureBox makes the control, so they must be set before it. The
 * host comes first, then AnimateOtherResOpen, then AnimatePlay; a clip opened without a control is
 * not opened later. Both widgets are held by QPointer, so they read as null once Qt has deleted
 * them.
 */
#include "controls/cAnimate.h"

#include <QWidget>

#include "controls/SearchClip.h"
#include "controls/WindowStyles.h"

namespace {

struct ClipResource {
    const char *module;
    qint32 number;
};

// The shell's file-search clip is the one the search window asks for.
const ClipResource clipResources[] = {{"shell32", 151}};

QString moduleBaseName(const QString &name)
{
    // " Shell32.DLL" and "shell32" both come out as "shell32", the form the table uses.
    QString base = name.trimmed().toLower();
    if (base.endsWith(QStringLiteral(".dll")))
        base.chop(4);
    return base;
}

bool moduleExists(const QString &name)
{
    const QString base = moduleBaseName(name);
    for (const ClipResource &clip : clipResources) {
        if (base == QLatin1String(clip.module))
            return true;
    }
    return false;
}

bool clipExists(const QString &name, qint32 number)
{
    const QString base = moduleBaseName(name);
    for (const ClipResource &clip : clipResources) {
        if (base == QLatin1String(clip.module) && number == clip.number)
            return true;
    }
    return false;
}

} // namespace

cAnimate::~cAnimate()
{
    // The host is the control's Qt parent and may have deleted it already; the pointer is then
    // null and nothing is deleted twice.
    if (m_control)
        Destroy();
    m_module.clear();
}

quint32 cAnimate::styleFromSettings() const
{
    quint32 style = WindowStyles::WS_CHILD | WindowStyles::WS_VISIBLE | ACS_TRANSPARENT | ACS_AUTOPLAY;
    if (m_center)
        style |= ACS_CENTER;
    if (!m_autoPlay)
        style &= ~ACS_AUTOPLAY;
    return style;
}

quint32 cAnimate::WindowStyle() const
{
    // A living control reports the style it was made with, even if the settings have changed
    // since.
    return m_control ? m_style : styleFromSettings();
}

void cAnimate::setPictureBox(QWidget *ctlNewPictureBox)
{
    // The old control goes first, also when the new host is null, so passing null simply removes
    // the clip.
    if (m_control)
        Destroy();
    m_host = ctlNewPictureBox;
    if (!ctlNewPictureBox)
        return;
    m_style = styleFromSettings();
    auto *control = new SearchClip(ctlNewPictureBox);
    control->setObjectName(QStringLiteral("SearchClip"));
    control->setCentered((m_style & ACS_CENTER) != 0);
    // Transparent: the clip paints only itself over the host's background,
    // and clicks go through to the host.
    control->setAttribute(Qt::WA_TransparentForMouseEvents);
    control->setGeometry(0, 0, ctlNewPictureBox->frameGeometry().width(), ctlNewPictureBox->frameGeometry().height());
    control->show();
    m_control = control;
}

void cAnimate::AnimateOtherResOpen(const QString &strDLLName, qint32 lngResNum)
{
    if (!moduleExists(strDLLName))
        return;
    if (m_control) {
        if (clipExists(strDLLName, lngResNum)) {
            m_control->open();
            if (m_style & ACS_AUTOPLAY)
                m_control->play(-1, 0, -1);
        } else {
            m_control->close();
        }
    }
    m_module = strDLLName;
}

void cAnimate::AnimatePlay(qint32 lngRepeat, qint32 lngStart, qint32 lngEnd)
{
    if (!m_control || !m_control->isOpen())
        return;
    // Packing cuts both frames to 16 bits. A start of 0 and an end of -1 give 0xFFFF0000, whose
    // high word selects the last frame, 15; a start of -1 becomes 65535 and is refused below.
    const quint32 range = quint32(PackFrameRange(lngStart, lngEnd));
    const int first = int(range & 0xFFFF);
    const quint32 lastWord = range >> 16;
    const int last = lastWord == 0xFFFF ? SearchClip::FrameCount - 1 : int(lastWord);
    // A range outside the clip plays nothing.
    if (first >= SearchClip::FrameCount || last >= SearchClip::FrameCount || first > last)
        return;
    m_control->play(lngRepeat, first, last);
}

void cAnimate::AnimateStop()
{
    if (m_control)
        m_control->stop();
}

void cAnimate::Destroy()
{
    AnimateStop();
    // Deleting the widget clears the QPointer, so later calls see no control, and calling this
    // again does nothing.
    delete m_control.data();
}

qint32 cAnimate::PackFrameRange(qint32 first, qint32 last)
{
    // The shift is done unsigned, so negative frames pack cleanly: first 2 and last 5 give
    // 0x00050002.
    return qint32((quint32(last) & 0xFFFF) << 16 | (quint32(first) & 0xFFFF));
}
