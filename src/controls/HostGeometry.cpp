/*
 * Reads or changes one side of a host widget through a four-element array in Side order,
 * converting with the horizontal or vertical twips ratio that the side calls for.
 */
#include "controls/HostGeometry.h"

#include <array>

#include <QWidget>

#include "controls/ScreenTwips.h"

namespace HostGeometry {
namespace {

bool across(Side side)
{
    return side == Left || side == Width;
}

// In pixels, indexed by Side.
std::array<int, 4> placeOf(const QWidget &host)
{
    return {host.x(), host.y(), host.width(), host.height()};
}

} // namespace

int twips(const QWidget *host, Side side)
{
    if (!host)
        return 0;
    return placeOf(*host)[side] * (across(side) ? ScreenTwips::perPixelX() : ScreenTwips::perPixelY());
}

void setTwips(QWidget *host, Side side, int twips)
{
    if (!host)
        return;
    std::array<int, 4> place = placeOf(*host);
    place[side] = across(side) ? ScreenTwips::toPixelsX(twips) : ScreenTwips::toPixelsY(twips);
    // A move keeps the size and a resize keeps the position; the other value of the pair goes back
    // as read.
    if (side == Left || side == Top)
        host->move(place[Left], place[Top]);
    else
        host->resize(place[Width], place[Height]);
}

} // namespace HostGeometry
