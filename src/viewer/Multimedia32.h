#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QWidget;

// Wave sounds and the AVI device "Animation" behind the viewer's WAV and AVI
// panels, and the handlers of those panels' buttons and timer. Results are
// the media calls' own (0 = success for the AVI device).
namespace Multimedia32 {

// mode 0 plays once, 1 loops; nothing starts while an earlier sound plays.
qint32 PlayWave(const QString &path, qint16 mode);
qint32 StopWave();

// Opens path on the device with its video area covering box.
qint32 OpenAnimation(QWidget *box, const QString &path);
qint32 CloseAnimation();
qint32 PlayAnimation();
qint32 StopAnimation();
// "TOP" seeks to the start, "END" to the end.
qint32 SeekAnimation(const QString &where);
// 1 playing, 0 stopped, else the device's result (an error code when none
// is open).
qint32 GetAnimationMode();
qint32 GetAnimationPosition();
qint32 GetAnimationLength();

// The panels' handlers; Tag is the viewer's current path.
void cmdWav_Click(const QString &Tag);
void cmdLoop_Click(const QString &Tag);
void cmdWavStop_Click();
void Command13_Click();
void Command14_Click();
void Command15_Click();
void Command16_Click();
// Label26 is the frame counter; it follows the position only while playing.
void Timer1_Timer(QLabel *Label26);

} // namespace Multimedia32
