#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Byte strings of a metafile's text records, read in the code page of the
// character set of the font that draws them.
namespace metafile {

QString decodeText(QByteArrayView bytes, quint8 charSet);

// The bytes cut into characters the way the charset's code page does (one
// or two bytes each), for spreading per-byte advances over characters.
QList<QByteArrayView> splitCharacters(QByteArrayView bytes, quint8 charSet);

struct DecodedText {
    QString text;
    QList<double> advances; // one per QChar of text
};

// Text whose advances are given per byte: each character gets the sum of
// its bytes' advances, and the later QChars of a character get none.
DecodedText decodeWithAdvances(QByteArrayView bytes, quint8 charSet, const QList<double> &byteAdvances);

// A WMF face name: in its font's code page, and for the default and Western
// sets in the Japanese system code page when the bytes are valid there.
QString decodeFaceName(QByteArrayView bytes, quint8 charSet);

} // namespace metafile
