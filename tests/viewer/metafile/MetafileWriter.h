#pragma once

#include <initializer_list>

#include <QByteArray>
#include <QColor>
#include <QRect>

// Small metafiles written record by record, for tests of the player.
namespace metafile::test {

// Little-endian fields appended one after another.
class Fields {
public:
    Fields &u8(int v);
    Fields &u16(int v);
    Fields &u32(quint32 v);
    Fields &f32(float v);
    Fields &bytes(const QByteArray &b);
    Fields &padToEven();
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

// A WMF, by default with the placeable header: bbox in logical units at
// unitsPerInch (96 gives one pixel a unit).
class WmfWriter {
public:
    // words: 16-bit parameters in file order.
    WmfWriter &record(quint16 function, std::initializer_list<int> words);
    WmfWriter &record(quint16 function, const Fields &params);
    // A record whose size field says what it is told, whatever follows.
    WmfWriter &rawRecord(quint32 sizeInWords, quint16 function, const QByteArray &params);
    QByteArray finish(bool withEof = true) const;

    QRect bbox{0, 0, 100, 100};
    int unitsPerInch = 96;
    bool placeable = true;
    quint16 objects = 8;

private:
    QByteArray m_records;
};

// An EMF whose frame covers width × height pixels of a 96 dpi reference
// device, so that with the default map mode one logical unit is one pixel.
class EmfWriter {
public:
    EmfWriter &record(quint32 type, const Fields &params);
    EmfWriter &rawRecord(quint32 type, quint32 size, const QByteArray &params);
    QByteArray finish(bool withEof = true) const;

    int width = 100;
    int height = 100;
    quint16 handles = 8;

private:
    QByteArray m_records;
};

// A bottom-up 24-bit DIB (header and bits) of one colour.
QByteArray solidDib(int width, int height, QRgb color);

} // namespace metafile::test
