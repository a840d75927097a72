#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QString>

namespace platform {

// A byte that starts a two-byte character when a trail byte follows it.
constexpr bool isCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Bytes decoded through code page 932 as Windows decodes it (Shift_JIS with
// the Microsoft extensions). Bytes that are no character, a lone lead byte at
// the end among them, become U+FFFD; clean tells whether there were any.
QString decodeCp932(QByteArrayView bytes, bool *clean = nullptr);
// The code page 932 bytes of a text, the inverse of decodeCp932 for every text
// it gives without a U+FFFD; clean is false when some character has no bytes.
QByteArray encodeCp932(QStringView text, bool *clean = nullptr);

} // namespace platform
