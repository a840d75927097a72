// The wave and video panels' handlers and the video device calls of the
// viewer; the work is Multimedia32's.
#include "viewer/frmImgTxt.h"

#include "viewer/Multimedia32.h"

void frmImgTxt::cmdWav_Click() { Multimedia32::cmdWav_Click(Tag()); }

void frmImgTxt::cmdLoop_Click() { Multimedia32::cmdLoop_Click(Tag()); }

void frmImgTxt::cmdWavStop_Click() { Multimedia32::cmdWavStop_Click(); }

void frmImgTxt::Command13_Click() { Multimedia32::Command13_Click(); }

void frmImgTxt::Command14_Click() { Multimedia32::Command14_Click(); }

void frmImgTxt::Command15_Click() { Multimedia32::Command15_Click(); }

void frmImgTxt::Command16_Click() { Multimedia32::Command16_Click(); }

void frmImgTxt::Timer1_Timer() { Multimedia32::Timer1_Timer(Label26); }

void frmImgTxt::closeAnimation() { Multimedia32::CloseAnimation(); }

// Opens the file named by Tag on the video device inside picAvi.
void frmImgTxt::openAnimation() { Multimedia32::OpenAnimation(picAvi, Tag()); }

// The open video's length in frames; 0 when the device reports nothing.
qint32 frmImgTxt::animationLength() { return Multimedia32::GetAnimationLength(); }
