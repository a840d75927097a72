#include "util/TextHead.h"

#include "platform/Cp932.h"
#include "util/EncodingDetector.h"

namespace {

// Bytes below 0x40 are never a trail byte, so a character starts after each.
qsizetype lastCp932Boundary(const unsigned char *data, qsizetype size)
{
    for (qsizetype i = size - 1; i >= 0; --i) {
        if (data[i] < 0x40)
            return i + 1;
    }
    return 0;
}

} // namespace

qsizetype completeUtf8Length(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    // A sequence is at most four bytes: look for its lead byte among the last ones.
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const unsigned char byte = data[size - back];
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

qsizetype completeCp932Length(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = lastCp932Boundary(data, size);
    while (i < size - 1)
        i += platform::isCp932LeadByte(data[i]) ? 2 : 1;
    return i == size - 1 && platform::isCp932LeadByte(data[i]) ? size - 1 : size;
}

DecodedText decodeFileTextHead(QByteArrayView head, TextEncodings encodings)
{
    // A lead byte the cut left alone is no fault of the file's.
    const QByteArrayView whole = head.first(completeCp932Length(head));
    EncodingDetector detector(encodings, false);
    detector.feed(reinterpret_cast<const unsigned char *>(whole.data()), size_t(whole.size()));
    DecodedText decoded;
    decoded.encoding = detector.finish();
    if (!decoded.encoding)
        return decoded;
    switch (*decoded.encoding) {
    case TextEncoding::Cp932:
        decoded.text = platform::decodeCp932(whole);
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        decoded.text = decodeAs(head, *decoded.encoding);
        // The first half of a pair whose second the cut took.
        if (!decoded.text.isEmpty() && decoded.text.back().isHighSurrogate())
            decoded.text.chop(1);
        break;
    default:
        decoded.text = decodeAs(head, *decoded.encoding);
        break;
    }
    return decoded;
}
