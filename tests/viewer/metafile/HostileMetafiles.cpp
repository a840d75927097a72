#include "HostileMetafiles.h"

#include "MetafileWriter.h"

namespace metafile::test {
namespace {

constexpr quint16 CreatePenIndirect = 0x02FA, SelectObject = 0x012D, MoveTo = 0x0214, LineTo = 0x0213,
                  SetWindowExt = 0x020C;
constexpr int Side = 4096;
constexpr int Lines = 4000; // of 10 bytes each

QByteArray zigzag(int penStyle, int penWidth, int windowExt)
{
    WmfWriter w;
    w.bbox = QRect(0, 0, Side, Side);
    w.record(SetWindowExt, {windowExt, windowExt});
    w.record(CreatePenIndirect, Fields().u16(penStyle).u16(penWidth).u16(0).u8(0).u8(0).u8(0x80).u8(0));
    w.record(SelectObject, {0});
    w.record(MoveTo, {0, 0});
    // The file's window of windowExt units spans the picture. LINETO takes y,
    // then x: corner to corner and back, shifted a little each time.
    for (int i = 0; i < Lines; ++i)
        w.record(LineTo, {i % 2 ? i % windowExt : windowExt - 1 - i % windowExt, i % 2 ? 0 : windowExt - 1});
    return w.finish();
}

} // namespace

QByteArray dashedLinesWmf()
{
    // PS_DASH, one unit wide: each unit spans 512 pixels.
    return zigzag(1, 1, 8);
}

QByteArray widePenWmf()
{
    return zigzag(0, 400, 64);
}

} // namespace metafile::test
