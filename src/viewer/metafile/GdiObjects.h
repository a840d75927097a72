#pragma once

#include <variant>

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// The drawing objects a metafile creates, as plain values: the device
// context keeps copies, so deleting a selected object changes nothing drawn.
namespace metafile {

enum PenStyle : quint32 {
    PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenDashDotDot = 4, PenNull = 5,
    PenInsideFrame = 6, PenUserStyle = 7, PenAlternate = 8,
    PenStyleMask = 0x0F, PenEndCapMask = 0x0F00, PenJoinMask = 0xF000,
    PenEndCapSquare = 0x0100, PenEndCapFlat = 0x0200, PenJoinBevel = 0x1000, PenJoinMiter = 0x2000,
};

enum BrushStyle : quint32 {
    BrushSolid = 0, BrushNull = 1, BrushHatched = 2, BrushPattern = 3, BrushDibPattern = 5,
    BrushDibPatternPt = 6,
};

struct LogPen {
    quint32 style = PenSolid;
    double width = 0; // logical units; 0 is one device pixel
    QColor color = Qt::black;
};

struct LogBrush {
    quint32 style = BrushSolid;
    QColor color = Qt::white;
    quint32 hatch = 0;
    QImage pattern; // for the pattern styles
    bool monochrome = false; // a 1-bit pattern takes the text and background colours
};

struct LogFont {
    qint32 height = 0; // logical units: negative is the em size, positive the cell height
    qint32 width = 0;
    qint32 escapement = 0; // tenths of a degree
    qint32 weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charSet = 1;
    quint8 pitchAndFamily = 0;
    QString faceName;
};

struct Palette {
    QList<QRgb> entries;
};

// An object this player does not draw with (a region, a colour space); it
// still takes its slot, so that later objects keep their indices.
struct OtherObject {};

using GdiObject = std::variant<std::monostate, LogPen, LogBrush, LogFont, Palette, OtherObject>;

// A COLORREF: red in the low byte; the high byte (palette flags) is ignored.
inline QColor colorFromRef(quint32 ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

} // namespace metafile
