/*
 * Plays wave sounds through sndPlaySound and controls an AVI device with MCI command strings. The
 * animation commands address the device by the alias Animation, which exists only between
 * OpenAnimation and CloseAnimation, so an open has to come first. send passes on just the result
 * code, while ask also fetches the reply text that the status functions interpret. The click
 * handlers drop the results, and Timer1_Timer polls mode and position to refresh its label.
 */
#include "viewer/Multimedia32.h"

#include <algorithm>
#include <limits>

#include <QLabel>
#include <QWidget>

#include "platform/gui/MciString.h"
#include "platform/gui/SoundPlay.h"
#include "platform/gui/WindowHandles.h"
#include "controls/WindowStyles.h"

namespace Multimedia32 {
namespace {

// The call returns at once, a sound that is not found stays silent, and a sound already playing is
// not interrupted.
constexpr quint32 onceFlags = platform::SND_ASYNC | platform::SND_NODEFAULT | platform::SND_NOSTOP;
// SND_LOOP needs SND_ASYNC, which onceFlags brings along; the sound then repeats until StopWave.
constexpr quint32 loopFlags = onceFlags | platform::SND_LOOP;
constexpr int replyLength = 128;

qint32 send(const QString &command) { return qint32(platform::mciSendString(command, nullptr, 0)); }

struct Reply {
    qint32 result;
    QString text;
};

Reply ask(const QString &command)
{
    QString text;
    const auto result = platform::mciSendString(command, &text, replyLength);
    return {qint32(result), text};
}

// The number a reply starts with, blanks skipped; 0 when there is none.
qint32 leadingNumber(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    qint64 value = 0;
    // Capping after each digit keeps the next multiplication within range, so 99999999999 gives
    // 2147483647. Reading ends at the first other character: " -12 x" gives -12.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min<qint64>(value * 10 + (text[at].unicode() - u'0'), std::numeric_limits<qint32>::max());
    return qint32(negative ? -value : value);
}

} // namespace

qint32 PlayWave(const QString &path, qint16 mode)
{
    if (path.isEmpty())
        return 0;
    return platform::sndPlaySound(path, mode == 1 ? loopFlags : onceFlags);
}

// A sound name of nullopt stops the current sound instead of starting one.
qint32 StopWave() { return platform::sndPlaySound(std::nullopt, 0); }

qint32 OpenAnimation(QWidget *box, const QString &path)
{
    // The style and parent place the video window inside box. This result is dropped: if the open
    // fails and no earlier device holds the alias, the put command below fails too and reports it.
    send(QStringLiteral("open %1 type AVIVideo alias Animation parent %2 style %3 wait")
             .arg(platform::mciQuotedPath(path))
             .arg(platform::windowHandleOf(box))
             .arg(WindowStyles::WS_CHILD));
    const QRect inner = box->contentsRect();
    return send(QStringLiteral("put Animation window at 0 0 %1 %2 wait").arg(inner.width()).arg(inner.height()));
}

qint32 CloseAnimation() { return send(QStringLiteral("close Animation")); }
qint32 PlayAnimation() { return send(QStringLiteral("play Animation")); }
qint32 StopAnimation() { return send(QStringLiteral("stop Animation")); }

qint32 SeekAnimation(const QString &where)
{
    if (where == QLatin1String("TOP"))
        return send(QStringLiteral("seek Animation to start"));
    if (where == QLatin1String("END"))
        return send(QStringLiteral("seek Animation to end"));
    // Any other text, including lower-case "top", sends no command and returns this error.
    return qint32(platform::MCIERR_MISSING_PARAMETER);
}

qint32 GetAnimationMode()
{
    const Reply reply = ask(QStringLiteral("status Animation mode"));
    if (reply.text == QLatin1String("playing"))
        return 1;
    if (reply.text == QLatin1String("stopped"))
        return 0;
    // Other modes, such as paused, return the result of the query itself, which is 0 when it
    // succeeded and so reads like stopped.
    return reply.result;
}

// A failed query without a number in its reply gives 0, the same as the first position.
qint32 GetAnimationPosition() { return leadingNumber(ask(QStringLiteral("status Animation position")).text); }
qint32 GetAnimationLength() { return leadingNumber(ask(QStringLiteral("status Animation length wait")).text); }

void cmdWav_Click(const QString &Tag) { PlayWave(Tag, 0); }
void cmdLoop_Click(const QString &Tag) { PlayWave(Tag, 1); }
void cmdWavStop_Click() { StopWave(); }
void Command13_Click() { PlayAnimation(); }
void Command14_Click() { StopAnimation(); }
void Command15_Click() { SeekAnimation(QStringLiteral("TOP")); }
void Command16_Click() { SeekAnimation(QStringLiteral("END")); }

void Timer1_Timer(QLabel *Label26)
{
    // When not playing, the label keeps the last position it was given.
    if (GetAnimationMode() != 1)
        return;
    // A label that shows a value is read out by its value.
    const QString position = QString::number(GetAnimationPosition());
    Label26->setText(position);
    Label26->setAccessibleName(position);
}

} // namespace Multimedia32
