/*
 * Keeps the drawing state of a playback and computes how logical units land on the picture. A
 * point passes through the world transform, then the window-to-viewport mapping, then the
 * device-to-picture transform. The setters refuse extents that would make this mapping divide by
 * zero. Clips are converted to picture pixels when they are set, so later mapping changes leave
 * them in place.
 */
#include "viewer/metafile/DeviceContext.h"

#include <cmath>

#include <QPolygonF>

namespace metafile {
namespace {

// Deeper nesting than this comes only from a file that never restores.
constexpr std::size_t MaxSavedStates = 4096;

// Millimetres per logical unit of each metric map mode.
double millimetresPerUnit(int mode)
{
    switch (mode) {
    case MapLoMetric: return 0.1;
    case MapHiMetric: return 0.01;
    case MapLoEnglish: return 0.254;
    case MapHiEnglish: return 0.0254;
    case MapTwips: return 25.4 / 1440.0;
    default: return 0;
    }
}

bool extentsFixed(int mode)
{
    return mode != MapIsotropic && mode != MapAnisotropic;
}

// logicalToDevice() divides by the window extent, so zero must never get in.
bool usable(QPointF ext)
{
    return std::isfinite(ext.x()) && std::isfinite(ext.y()) && ext.x() != 0 && ext.y() != 0;
}

} // namespace

DeviceContext::DeviceContext(QSize imageSize, QPointF pixelsPerMm, const QTransform &deviceToImage)
    : m_imageSize(imageSize), m_pixelsPerMm(pixelsPerMm), m_deviceToImage(deviceToImage)
{
}

bool DeviceContext::save()
{
    if (m_saved.size() >= MaxSavedStates)
        return false;
    m_saved.push_back(m_state);
    return true;
}

void DeviceContext::restore(qint32 level)
{
    const qint64 depth = qint64(m_saved.size());
    // With three saved states, -1 gives index 2, the newest, and 1 gives index 0, the oldest.
    const qint64 target = level < 0 ? depth + level : qint64(level) - 1;
    if (target < 0 || target >= depth)
        return;
    m_state = m_saved[std::size_t(target)];
    // The restored state leaves the stack together with those saved after it.
    m_saved.resize(std::size_t(target));
}

void DeviceContext::setMapMode(int mode)
{
    if (mode < MapText || mode > MapAnisotropic)
        return;
    // The isotropic and anisotropic modes keep the extents in force until new ones are set.
    m_state.mapMode = mode;
    if (mode == MapText) {
        m_state.windowExt = {1, 1};
        m_state.viewportExt = {1, 1};
    } else if (extentsFixed(mode)) {
        const double mm = millimetresPerUnit(mode);
        m_state.windowExt = {1, 1};
        // The metric modes count y upwards, hence the minus. At 4 pixels per millimetre,
        // MapLoMetric gives 0.4 and -0.4, so 100 units span 40 pixels.
        m_state.viewportExt = {m_pixelsPerMm.x() * mm, -m_pixelsPerMm.y() * mm};
    }
}

void DeviceContext::setWindowOrg(QPointF org)
{
    m_state.windowOrg = org;
}

void DeviceContext::setWindowExt(QPointF ext)
{
    if (!extentsFixed(m_state.mapMode) && usable(ext))
        m_state.windowExt = ext;
}

void DeviceContext::setViewportOrg(QPointF org)
{
    m_state.viewportOrg = org;
}

void DeviceContext::setViewportExt(QPointF ext)
{
    if (!extentsFixed(m_state.mapMode) && usable(ext))
        m_state.viewportExt = ext;
}

void DeviceContext::setWorld(const QTransform &world)
{
    m_state.world = world;
}

void DeviceContext::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    // Going through setWindowExt applies the same checks, so a zero numerator changes nothing
    // either.
    if (xDenom != 0 && yDenom != 0)
        setWindowExt(QPointF(m_state.windowExt.x() * xNum / xDenom, m_state.windowExt.y() * yNum / yDenom));
}

void DeviceContext::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom != 0 && yDenom != 0)
        setViewportExt(QPointF(m_state.viewportExt.x() * xNum / xDenom, m_state.viewportExt.y() * yNum / yDenom));
}

void DeviceContext::select(const GdiObject &object)
{
    if (const auto *pen = std::get_if<LogPen>(&object))
        m_state.pen = *pen;
    else if (const auto *brush = std::get_if<LogBrush>(&object))
        m_state.brush = *brush;
    else if (const auto *font = std::get_if<LogFont>(&object))
        m_state.font = *font;
    else if (const auto *palette = std::get_if<Palette>(&object))
        m_state.palette = *palette;
}

// Maps the window origin onto the viewport origin, with the ratio of the extents as scale.
QTransform DeviceContext::logicalToDevice() const
{
    const DcState &s = m_state;
    double sx = s.viewportExt.x() / s.windowExt.x();
    double sy = s.viewportExt.y() / s.windowExt.y();
    // Both axes take the smaller scale but keep their own direction: 2 and -0.5 become 0.5 and
    // -0.5.
    if (s.mapMode == MapIsotropic) {
        const double scale = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(scale, sx);
        sy = std::copysign(scale, sy);
    }
    const QTransform page(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                          s.viewportOrg.y() - s.windowOrg.y() * sy);
    // Qt applies the left factor first, so the world transform comes before the page mapping.
    return s.world * page;
}

QRegion DeviceContext::mapToImage(const QRectF &logical) const
{
    const QTransform t = logicalToImage();
    const QPolygonF polygon = t.map(QPolygonF(logical.normalized()));
    const QRectF bounds = polygon.boundingRect();
    // The picture's own area bounds every clip, so huge rectangles stay cheap.
    const QRectF picture(-1, -1, m_imageSize.width() + 2, m_imageSize.height() + 2);
    if (!bounds.intersects(picture))
        return {};
    // An upright rectangle stays a rectangle; a rotated or sheared one needs its polygon.
    if (t.type() <= QTransform::TxScale)
        return QRegion(bounds.intersected(picture).toRect());
    return QRegion(polygon.intersected(QPolygonF(picture)).toPolygon());
}

QRegion DeviceContext::currentClip() const
{
    return m_state.clip ? *m_state.clip : QRegion(0, 0, m_imageSize.width(), m_imageSize.height());
}

// An empty result is stored as an empty clip, which hides all drawing; having no clip at all means
// the whole picture.
void DeviceContext::intersectClip(const QRectF &logical)
{
    m_state.clip = currentClip().intersected(mapToImage(logical));
}

void DeviceContext::excludeClip(const QRectF &logical)
{
    m_state.clip = currentClip().subtracted(mapToImage(logical));
}

void DeviceContext::offsetClip(QPointF logical)
{
    if (!m_state.clip)
        return;
    const QTransform t = logicalToImage();
    // Subtracting the mapped origin cancels the mapping's translation and leaves the distance.
    const QPointF delta = t.map(logical) - t.map(QPointF(0, 0));
    if (std::abs(delta.x()) < 1e6 && std::abs(delta.y()) < 1e6)
        m_state.clip->translate(delta.toPoint());
}

// The region is already in picture pixels, as Canvas::selectClipPath supplies it. Mode 5 replaces
// the clip without looking at the old one.
void DeviceContext::combineClip(const QRegion &image, int mode)
{
    switch (mode) {
    case 1: m_state.clip = currentClip().intersected(image); break;
    case 2: m_state.clip = currentClip().united(image); break;
    case 3: m_state.clip = currentClip().xored(image); break;
    case 4: m_state.clip = currentClip().subtracted(image); break;
    case 5: m_state.clip = image; break;
    default: break;
    }
}

} // namespace metafile
