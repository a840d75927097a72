#pragma once

#include <QRect>
#include <QtGlobal>

// Layouts are written in twips (1440 per inch); the screen's twips per pixel
// turn them into pixels, the fraction dropped.
namespace ScreenTwips {

// 1440 / the primary screen's logical dots per inch, rounded; 15 until read.
void ReadFromScreen();
qint32 perPixelX();
qint32 perPixelY();

int toPixelsX(int twips);
int toPixelsY(int twips);
QRect toPixels(int left, int top, int width, int height);

} // namespace ScreenTwips
