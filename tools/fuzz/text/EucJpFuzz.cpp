// EUC-JP three ways: the detector fed in pieces against fed whole, and, for
// what it takes as EUC-JP, the search's table-driven reader fed in pieces
// against ICU's decoder over the whole text (what the viewer shows).
// Input: a piece-size byte, then the text.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QString>

#include <string>

#include "search/EncodedChars.h"
#include "util/EncodingDetector.h"
#include "util/TextDecode.h"

namespace {

std::optional<TextEncoding> detect(const unsigned char *data, size_t size, size_t piece)
{
    EncodingDetector detector(TextEncodings(TextEncodings::EucJp | TextEncodings::Cp932));
    for (size_t at = 0; at < size; at += piece)
        detector.feed(data + at, std::min(piece, size - at));
    return detector.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 7;
    const unsigned char *text = data + 1;
    const size_t length = size - 1;
    const std::optional<TextEncoding> whole = detect(text, length, std::max<size_t>(length, 1));
    if (detect(text, length, piece) != whole)
        std::abort();
    if (whole != TextEncoding::EucJp)
        return 0;
    std::u32string read;
    encodedchars::EucJp chars;
    for (size_t i = 0; i < length; ++i)
        chars.put(text[i], [&](int, char32_t c) { read += c; });
    const QString shown = decodeAs(QByteArrayView(text, qsizetype(length)), TextEncoding::EucJp);
    const QList<uint> expected = shown.toUcs4();
    if (std::u32string(expected.begin(), expected.end()) != read)
        std::abort();
    return 0;
}
