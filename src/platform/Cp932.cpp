#include "Cp932.h"

#include <cstring>

#include <QStringDecoder>

namespace platform {
namespace {

bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The decoder drops a lead byte that has no trail byte after it, so find it
// by walking the characters from the start (a trail byte may look like a lead).
bool endsInLoneLeadByte(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size - 1)
        i += isLeadByte(data[i]) ? 2 : 1;
    return i == size - 1 && isLeadByte(data[i]);
}

} // namespace

QString decodeCp932(QByteArrayView bytes, bool *clean)
{
    thread_local QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
    decoder.resetState();
    QString text = decoder.decode(bytes);
    const bool loneLead = endsInLoneLeadByte(bytes);
    const bool failed = decoder.hasError() || loneLead;
    // ICU writes SUB (U+001A) for a byte it cannot map; show the usual mark
    // unless the bytes really hold SUB characters.
    if (failed && !std::memchr(bytes.data(), 0x1A, size_t(bytes.size())))
        text.replace(QChar(0x1A), QChar::ReplacementCharacter);
    if (loneLead)
        text.append(QChar::ReplacementCharacter);
    if (clean)
        *clean = !failed;
    return text;
}

} // namespace platform
