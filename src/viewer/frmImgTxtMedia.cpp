// The wave and video panels' handlers and the video device calls of the
// viewer. Playback itself belongs to the media playback module; until it is
// wired in, the buttons do nothing and no device is ever open.
#include "frmImgTxt.h"

void frmImgTxt::cmdWav_Click() {}

void frmImgTxt::cmdLoop_Click() {}

void frmImgTxt::cmdWavStop_Click() {}

void frmImgTxt::Command13_Click() {}

void frmImgTxt::Command14_Click() {}

void frmImgTxt::Command15_Click() {}

void frmImgTxt::Command16_Click() {}

void frmImgTxt::Timer1_Timer() {}

void frmImgTxt::closeAnimation() {}

// Opens the file named by Tag on the video device inside picAvi.
void frmImgTxt::openAnimation() {}

// The open video's length in frames; 0 when the device reports nothing.
qint32 frmImgTxt::animationLength()
{
    return 0;
}
