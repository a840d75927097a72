/*
 * Keeps one twips-per-pixel ratio for each axis, shared by all conversions here. ReadFromScreen
 * needs a running GUI application; without a screen the ratios stay as they are.
 */
#include "controls/ScreenTwips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ScreenTwips {
namespace {

qint32 g_perPixelX = 15;
qint32 g_perPixelY = 15;

qint32 twipsPerPixel(qreal dotsPerInch)
{
    // 96 dots per inch give 15 and 144 give 10. The minimum of 1 prevents a division by zero in
    // toPixelsX and toPixelsY.
    return dotsPerInch > 0 ? qMax<qint32>(1, qRound(1440.0 / dotsPerInch)) : 15;
}

} // namespace

void ReadFromScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    g_perPixelX = twipsPerPixel(screen->logicalDotsPerInchX());
    g_perPixelY = twipsPerPixel(screen->logicalDotsPerInchY());
}

qint32 perPixelX()
{
    return g_perPixelX;
}

qint32 perPixelY()
{
    return g_perPixelY;
}

int toPixelsX(int twips)
{
    return twips / g_perPixelX;
}

int toPixelsY(int twips)
{
    return twips / g_perPixelY;
}

QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

} // namespace ScreenTwips
