/*
 * Builds WMF and EMF files as bytes in memory. Fields collects a record's parameters; record()
 * works out the size field from them and hands both to rawRecord(), which writes any size it is
 * given, so damaged records take the same path. Records pile up in file order, and finish() puts a
 * header made from the writer's public settings in front, so those may change until then.
 */
#include "MetafileWriter.h"

#include <cstring>

#include <QColor>

#include "platform/LittleEndian.h"

namespace metafile::test {

Fields &Fields::u8(int v)
{
    m_data.append(char(v & 0xFF));
    return *this;
}

Fields &Fields::u16(int v)
{
    // Only the low 16 bits are kept, so -1 is written as 0xFFFF and 60000 goes through unchanged.
    le::append16(m_data, quint16(v));
    return *this;
}

Fields &Fields::u32(quint32 v)
{
    le::append32(m_data, v);
    return *this;
}

Fields &Fields::f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

Fields &Fields::bytes(const QByteArray &b)
{
    m_data.append(b);
    return *this;
}

Fields &Fields::padToEven()
{
    if (m_data.size() % 2)
        m_data.append('\0');
    return *this;
}

WmfWriter &WmfWriter::record(quint16 function, std::initializer_list<int> words)
{
    Fields params;
    for (int w : words)
        params.u16(w);
    return record(function, params);
}

WmfWriter &WmfWriter::record(quint16 function, const Fields &params)
{
    QByteArray data = params.data();
    if (data.size() % 2)
        data.append('\0');
    // The size counts 16-bit words, three of them for the size and function fields: 8 bytes of
    // parameters give 7. Without the padding above, an odd last byte would be lost in the
    // division.
    return rawRecord(quint32(3 + data.size() / 2), function, data);
}

WmfWriter &WmfWriter::rawRecord(quint32 sizeInWords, quint16 function, const QByteArray &params)
{
    m_records.append(Fields().u32(sizeInWords).u16(function).bytes(params).data());
    return *this;
}

QByteArray WmfWriter::finish(bool withEof) const
{
    Fields file;
    if (placeable) {
        file.u32(0x9AC6CDD7).u16(0).u16(bbox.left()).u16(bbox.top()).u16(bbox.right() + 1).u16(bbox.bottom() + 1);
        file.u16(unitsPerInch).u32(0).u16(0);
    }
    const QByteArray eof = Fields().u32(3).u16(0).data();
    // The placeable header is not counted. With no records but an end record this is (18 + 6) / 2
    // = 12.
    const quint32 words = quint32((18 + m_records.size() + (withEof ? eof.size() : 0)) / 2);
    file.u16(1).u16(9).u16(0x300).u32(words).u16(objects).u32(0).u16(0);
    file.bytes(m_records);
    if (withEof)
        file.bytes(eof);
    return file.data();
}

EmfWriter &EmfWriter::record(quint32 type, const Fields &params)
{
    return rawRecord(type, quint32(8 + params.data().size()), params.data());
}

EmfWriter &EmfWriter::rawRecord(quint32 type, quint32 size, const QByteArray &params)
{
    m_records.append(Fields().u32(type).u32(size).bytes(params).data());
    return *this;
}

QByteArray EmfWriter::finish(bool withEof) const
{
    // 96 dpi: 1000 pixels over 264.58 mm, given in whole millimetres of 10 × that.
    const QByteArray eof = Fields().u32(14).u32(20).u32(0).u32(16).u32(20).data();
    Fields header;
    header.u32(1).u32(108);
    header.u32(0).u32(0).u32(quint32(width - 1)).u32(quint32(height - 1));
    header.u32(0).u32(0).u32(quint32(width * 2540 / 96)).u32(quint32(height * 2540 / 96));
    header.u32(0x464D4520).u32(0x10000).u32(quint32(108 + m_records.size() + eof.size())).u32(0);
    header.u16(handles).u16(0).u32(0).u32(0).u32(0);
    // 2540 mm is 100 inches, so 9600 pixels across it give 96 dpi.
    header.u32(9600).u32(9600).u32(2540).u32(2540); // device pixels and millimetres
    header.u32(0).u32(0).u32(0).u32(2540000).u32(2540000);
    header.bytes(m_records);
    if (withEof)
        header.bytes(eof);
    return header.data();
}

QByteArray solidDib(int width, int height, QRgb color)
{
    // Rows are padded to whole 4-byte units: 3 pixels take 9 bytes and a stride of 12, so the loop
    // below adds 3 zeros.
    const int stride = ((width * 24 + 31) / 32) * 4;
    Fields dib;
    dib.u32(40).u32(quint32(width)).u32(quint32(height)).u16(1).u16(24).u32(0).u32(quint32(stride * height));
    dib.u32(0).u32(0).u32(0).u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            dib.u8(qBlue(color)).u8(qGreen(color)).u8(qRed(color));
        for (int pad = width * 3; pad < stride; ++pad)
            dib.u8(0);
    }
    return dib.data();
}

} // namespace metafile::test
