/*
 * Turns the bytes of a file into a QString. decodeFileText calls decodeFileTextIn with the default
 * set; there an EncodingDetector picks one encoding from the bytes, and decodeAs hands the same
 * bytes to the decoder for it. The EUC-JP and UTF-8 paths first cut the input back to whole
 * characters, while the ISO-2022-JP one goes byte by byte.
 */
#include "util/TextDecode.h"

#include <QStringDecoder>

#include "platform/Cp932.h"
#include "util/CompleteCharacters.h"
#include "util/EncodingDetector.h"
#include "util/EucJp.h"
#include "util/Iso2022Jp.h"

namespace {

// The bytes of the whole EUC-JP characters, without one cut off at the end.
qsizetype completeEucJpLength(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A length below 1 counts as one byte, or the loop would never move on. With A4 A2 A4 the
        // first character ends at 2 and the second would end at 4 of 3 bytes, so 2 is returned.
        const int length = std::max(1, eucjp::characterLength(data[i]));
        if (i + length > bytes.size())
            break;
        i += length;
    }
    return i;
}

QString decodeEucJp(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("EUC-JP", QStringConverter::Flag::Stateless);
    // The decoder outlives the call, one to each thread, so anything an earlier text left in it is
    // cleared here.
    decoder.resetState();
    return decoder.decode(bytes.first(completeEucJpLength(bytes)));
}

QString decodeIso2022Jp(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    Iso2022JpDecoder decoder;
    const auto append = [&](char32_t c) { text.append(QChar::fromUcs4(c)); };
    for (char byte : bytes)
        decoder.put(static_cast<unsigned char>(byte), append);
    return text;
}

// The units after the byte order mark; an odd last byte is a cut-off unit.
QString decodeUtf16(QByteArrayView bytes, bool little)
{
    // Needs at least 2 bytes, which decodeAs checks; 7 bytes give (7 - 2) / 2 = 2 units.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char first = data[2 * i];
        const unsigned char second = data[2 * i + 1];
        // Little endian 42 30 gives 0x42 | 0x3000 = 0x3042.
        text[i] = QChar(char16_t(little ? first | second << 8 : second | first << 8));
    }
    return text;
}

} // namespace

QString decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes.first(completeUtf8Length(bytes)));
    case TextEncoding::Cp932:
        return platform::decodeCp932(bytes);
    case TextEncoding::EucJp:
        return decodeEucJp(bytes);
    case TextEncoding::Iso2022Jp:
        return decodeIso2022Jp(bytes);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return bytes.size() < 2 ? QString() : decodeUtf16(bytes, encoding == TextEncoding::Utf16Le);
    }
    return QString();
}

DecodedText decodeFileTextIn(QByteArrayView bytes, TextEncodings encodings)
{
    EncodingDetector detector(encodings, false);
    detector.feed(reinterpret_cast<const unsigned char *>(bytes.data()), size_t(bytes.size()));
    DecodedText decoded;
    decoded.encoding = detector.finish();
    if (decoded.encoding)
        decoded.text = decodeAs(bytes, *decoded.encoding);
    return decoded;
}

QString decodeFileText(QByteArrayView bytes)
{
    return decodeFileTextIn(bytes, TextEncodings()).text;
}
