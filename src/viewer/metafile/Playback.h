#pragma once

#include <optional>

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include "viewer/metafile/Canvas.h"
#include "viewer/metafile/DeviceContext.h"
#include "viewer/metafile/ObjectTable.h"
#include "viewer/metafile/PlaybackLimits.h"

namespace metafile {

// Natural sizes are in pixels of a screen of this many dots per inch.
constexpr double ScreenDpi = 96;

// What an EMF and a WMF playback hold alike: the device context the records
// change, the canvas they draw on, the file's object table and the budget.
class Playback {
protected:
    Playback(QImage &image, DeviceContext &dc, quint32 objects, std::stop_token stop)
        : m_dc(dc), m_canvas(image, dc), m_objects(objects), m_budget(std::move(stop))
    {
    }

    // Draws a decoded DIB from source onto dest; false when it did not
    // decode or the picture has taken its time. Source rows count from the
    // bottom of the bitmap, as the DIB stores them.
    bool drawDecodedDib(const std::optional<QImage> &bitmap, QRectF source, QRectF dest, quint32 rop);

    DeviceContext &m_dc;
    Canvas m_canvas;
    ObjectTable m_objects;
    PlaybackBudget m_budget;
};

// A transparent picture of the size pictureSize gives for natural; nothing
// when there is no such size or no memory for it.
std::optional<QImage> blankPicture(QSizeF natural);

} // namespace metafile
