// UTF-16 after its byte order mark: the search's reader fed in pieces
// against the viewer's decoding, and that against Qt's own decoder on every
// text of whole units. Input: the text, byte order mark included.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QStringDecoder>

#include <string>

#include "search/EncodedChars.h"
#include "util/TextDecode.h"

namespace {

std::u32string codePoints(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    for (const bool little : {true, false}) {
        const TextEncoding encoding = little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        const QString shown = decodeAs(bytes, encoding);
        std::u32string read;
        encodedchars::Utf16 chars(little);
        const auto take = [&](int, char32_t c) { read += c; };
        for (size_t i = 2; i < size; ++i)
            chars.put(data[i], take);
        chars.finish(take);
        // toUcs4 turns a lone surrogate into U+FFFD; the reader keeps it.
        std::u32string expected = codePoints(shown);
        for (char32_t &c : read) {
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
        }
        if (read != expected)
            std::abort();
        // Qt drops the byte order mark it is given, and only that one.
        const bool marked = size >= 2 && data[0] == (little ? 0xFF : 0xFE) && data[1] == (little ? 0xFE : 0xFF);
        if (marked && size % 2 == 0) {
            QStringDecoder qt(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringConverter::Flag::Stateless);
            if (qt.decode(bytes) != shown)
                std::abort();
        }
    }
    return 0;
}
