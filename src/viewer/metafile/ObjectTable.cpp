/*
 * Keeps the objects a metafile creates in numbered slots and makes the stock objects. Every change
 * to a slot goes through store, which keeps the pattern pixel total in step. m_firstFree is where
 * the search for an empty slot starts, and remove has to pull it back for a freed slot to be found
 * again.
 */
#include "viewer/metafile/ObjectTable.h"

namespace metafile {
namespace {

// A brush without a pattern holds a null QImage, whose 0 by 0 size adds nothing.
qint64 patternPixelsOf(const GdiObject &object)
{
    const auto *brush = std::get_if<LogBrush>(&object);
    return brush ? qint64(brush->pattern.width()) * brush->pattern.height() : 0;
}

} // namespace

void ObjectTable::store(quint32 index, GdiObject object)
{
    // The old object has to be counted out before it is overwritten: a 64 by 64 pattern replaced
    // by an 8 by 8 one lowers the total by 4032. The index is not checked here, so callers must do
    // it.
    m_patternPixels += patternPixelsOf(object) - patternPixelsOf(m_slots[index]);
    m_slots[index] = std::move(object);
}

bool ObjectTable::addToFreeSlot(GdiObject object)
{
    // Slots below m_firstFree are taken as filled. With slots 0 to 2 in use, removing 1 sends the
    // next object to slot 1, and the one after skips 2 and lands in 3.
    while (m_firstFree < m_slots.size() && !std::holds_alternative<std::monostate>(m_slots[m_firstFree]))
        ++m_firstFree;
    if (m_firstFree >= m_slots.size())
        return false;
    store(m_firstFree++, std::move(object));
    return true;
}

bool ObjectTable::put(quint32 index, GdiObject object)
{
    if (!inRange(index))
        return false;
    store(index, std::move(object));
    return true;
}

const GdiObject *ObjectTable::find(quint32 index) const
{
    if (!inRange(index) || std::holds_alternative<std::monostate>(m_slots[index]))
        return nullptr;
    return &m_slots[index];
}

void ObjectTable::remove(quint32 index)
{
    if (!inRange(index))
        return;
    store(index, std::monostate{});
    if (index < m_firstFree)
        m_firstFree = index;
}

namespace {

LogBrush solidBrush(QColor color)
{
    LogBrush brush;
    brush.color = color;
    return brush;
}

LogFont stockFont(bool fixedPitch)
{
    LogFont font;
    // Positive, so it is a cell height and not an em size.
    font.height = 16;
    font.weight = 400;
    // The low bits are the pitch that japaneseFallback looks at, which alone picks the face as the
    // name stays empty.
    font.pitchAndFamily = fixedPitch ? 1 : 2;
    return font;
}

} // namespace

GdiObject stockObject(quint32 index)
{
    switch (index) {
    case 0: return solidBrush(Qt::white);
    case 1: return solidBrush(QColor(0xC0, 0xC0, 0xC0));
    case 2: return solidBrush(QColor(0x80, 0x80, 0x80));
    case 3: return solidBrush(QColor(0x40, 0x40, 0x40));
    case 4: return solidBrush(Qt::black);
    case 5: return LogBrush{BrushNull, Qt::black, 0, {}, false};
    case 6: return LogPen{PenSolid, 0, Qt::white};
    case 7: return LogPen{PenSolid, 0, Qt::black};
    case 8: return LogPen{PenNull, 0, Qt::black};
    case 10: case 11: case 16: return stockFont(true);
    case 12: case 13: case 14: case 17: return stockFont(false);
    case 15: return Palette{};
    case 18: return solidBrush(Qt::white); // DC brush, default colour
    case 19: return LogPen{PenSolid, 0, Qt::black}; // DC pen, default colour
    default: return std::monostate{};
    }
}

} // namespace metafile
