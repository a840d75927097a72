#pragma once

#include <QByteArray>

// Small WMFs that cost the player seconds: each about 40 KB of line records
// across a picture of the largest size it draws.
namespace metafile::test {

// Dashed lines across the picture with a pen of one unit, hundreds of pixels.
QByteArray dashedLinesWmf();
// Solid lines across it with a pen thousands of pixels wide.
QByteArray widePenWmf();

} // namespace metafile::test
