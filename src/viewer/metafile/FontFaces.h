#pragma once

#include <QFont>

#include "viewer/metafile/GdiObjects.h"

namespace metafile {

// The Qt font that draws a metafile font at a size in picture pixels (the
// em size). Windows face names are mapped to installed faces with the same
// glyphs and metrics class; CJK text falls back to a Japanese face.
QFont qtFont(const LogFont &font, int emPixels);

// The em size in picture pixels of a font whose logical height maps to
// heightPixels: a negative height is the em size, a positive one the cell.
double emPixelsFor(const LogFont &font, double heightPixels);

} // namespace metafile
