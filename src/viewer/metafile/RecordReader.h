#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace metafile {

// Little-endian reads inside one record or file. A read outside the bytes
// gives 0 and marks the reader failed, so that a record's fields can be read
// in a row and the record judged once.
class RecordReader {
public:
    explicit RecordReader(QByteArrayView data = {}) : m_data(data) {}

    qint64 size() const { return m_data.size(); }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    // Whether [offset, offset + length) lies inside, without failing.
    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    // Fails the reader unless [offset, offset + length) lies inside.
    bool need(qint64 offset, qint64 length)
    {
        if (!has(offset, length))
            m_ok = false;
        return m_ok;
    }

    quint8 u8(qint64 offset);
    quint16 u16(qint64 offset);
    qint16 i16(qint64 offset) { return qint16(u16(offset)); }
    quint32 u32(qint64 offset);
    qint32 i32(qint64 offset) { return qint32(u32(offset)); }
    float f32(qint64 offset);

    // The bytes of [offset, offset + length), empty (and failed) when outside.
    QByteArrayView bytes(qint64 offset, qint64 length);
    RecordReader sub(qint64 offset, qint64 length) { return RecordReader(bytes(offset, length)); }

private:
    QByteArrayView m_data;
    bool m_ok = true;
};

} // namespace metafile
