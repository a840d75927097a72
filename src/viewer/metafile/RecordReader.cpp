#include "viewer/metafile/RecordReader.h"

#include <cstring>

namespace metafile {

quint8 RecordReader::u8(qint64 offset)
{
    if (!need(offset, 1))
        return 0;
    return quint8(m_data[offset]);
}

quint16 RecordReader::u16(qint64 offset)
{
    if (!need(offset, 2))
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(m_data.data() + offset);
    return quint16(p[0] | (p[1] << 8));
}

quint32 RecordReader::u32(qint64 offset)
{
    if (!need(offset, 4))
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(m_data.data() + offset);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

float RecordReader::f32(qint64 offset)
{
    const quint32 bits = u32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArrayView RecordReader::bytes(qint64 offset, qint64 length)
{
    if (!need(offset, length))
        return {};
    return m_data.sliced(offset, length);
}

} // namespace metafile
