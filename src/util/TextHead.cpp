#include "util/TextHead.h"

#include "platform/Cp932.h"
#include "util/EncodingDetector.h"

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
