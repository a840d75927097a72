/*
 * Reads little-endian fields after a bounds check by need. Once one read has failed, need stays
 * false, so every later read gives 0 or an empty view as well.
 */
#include "viewer/metafile/RecordReader.h"

#include <cstring>

#include "platform/LittleEndian.h"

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
    return le::u16(m_data, size_t(offset));
}

quint32 RecordReader::u32(qint64 offset)
{
    if (!need(offset, 4))
        return 0;
    return le::u32(m_data, size_t(offset));
}

float RecordReader::f32(qint64 offset)
{
    const quint32 bits = u32(offset);
    float value;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer.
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
