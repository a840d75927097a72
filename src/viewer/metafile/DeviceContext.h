#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRegion>
#include <QTransform>

#include "viewer/metafile/GdiObjects.h"

namespace metafile {

enum MapMode : int {
    MapText = 1, MapLoMetric = 2, MapHiMetric = 3, MapLoEnglish = 4, MapHiEnglish = 5, MapTwips = 6,
    MapIsotropic = 7, MapAnisotropic = 8,
};

// What SAVEDC keeps and RESTOREDC brings back.
struct DcState {
    LogPen pen;
    LogBrush brush;
    LogFont font;
    Palette palette;
    QColor textColor = Qt::black;
    QColor backgroundColor = Qt::white;
    bool opaqueBackground = true;
    quint32 textAlign = 0;
    bool windingFill = false;
    int rop2 = 13; // R2_COPYPEN
    int mapMode = MapText;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    QTransform world;
    QPointF position;
    bool clockwiseArcs = false;
    std::optional<QRegion> clip; // in picture pixels; none is the whole picture
};

// The drawing state of one playback: the current state, the saved ones, and
// the mapping of logical units through the device to the picture's pixels.
class DeviceContext {
public:
    // pixelsPerMm: device pixels per millimetre, for the metric map modes;
    // deviceToImage: device pixels to the picture's pixels.
    DeviceContext(QSize imageSize, QPointF pixelsPerMm, const QTransform &deviceToImage);

    DcState &state() { return m_state; }
    const DcState &state() const { return m_state; }
    QSize imageSize() const { return m_imageSize; }

    // false when the stack is as deep as we allow.
    bool save();
    // A negative level counts back from the top; a positive one names a
    // saved state. A level that does not exist changes nothing.
    void restore(qint32 level);

    void setMapMode(int mode);
    void setWindowOrg(QPointF org);
    void setWindowExt(QPointF ext);
    void setViewportOrg(QPointF org);
    void setViewportExt(QPointF ext);
    void setWorld(const QTransform &world);
    // Multiplies an extent by num / denom in each direction; a zero denominator changes nothing.
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // Makes a pen, brush, font or palette current; other objects change nothing.
    void select(const GdiObject &object);

    QTransform logicalToDevice() const;
    QTransform logicalToImage() const { return logicalToDevice() * m_deviceToImage; }
    const QTransform &deviceToImage() const { return m_deviceToImage; }

    // Clipping, given in logical units (region rectangles in device units).
    void intersectClip(const QRectF &logical);
    void excludeClip(const QRectF &logical);
    void offsetClip(QPointF logical);
    void combineClip(const QRegion &image, int mode); // RGN_AND .. RGN_COPY
    void resetClip() { m_state.clip.reset(); }

private:
    QRegion mapToImage(const QRectF &logical) const;
    QRegion currentClip() const;

    QSize m_imageSize;
    QPointF m_pixelsPerMm;
    QTransform m_deviceToImage;
    DcState m_state;
    std::vector<DcState> m_saved;
};

} // namespace metafile
