// The block-wise search with foldings and encodings against its definition:
// decode the whole content in the encoding the detector finds, fold it, look
// for the folded text. Input: block byte, folding byte, encodings byte,
// needle length byte, the needle (decoded as file contents), then the content.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QString>

#include "search/ContainedText.h"
#include "util/TextDecode.h"
#include "util/TextFold.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t block = data[0] & 0x80 ? 4096 : 1 + data[0] % 23;
    TextMatching matching;
    matching.foldWidth = data[1] & 1;
    matching.foldKana = data[1] & 2;
    matching.ignoreCase = data[1] & 4;
    matching.encodings = data[2] % 32 == 0 ? TextEncodings::all() : TextEncodings(quint8(data[2] % 32));
    const size_t needleLength = data[3] % 16;
    if (4 + needleLength > size)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data);
    const QString needle = decodeFileTextIn(QByteArrayView(bytes + 4, qsizetype(needleLength)), TextEncodings::all()).text;
    const QByteArrayView content(bytes + 4 + needleLength, qsizetype(size - 4 - needleLength));

    const DecodedText decoded = decodeFileTextIn(content, matching.encodings);
    const bool expected = needle.isEmpty()
        || (decoded.encoding && TextFold::findIn(decoded.text, needle, matching.textFolding()).has_value());
    if (ContainedText(needle, matching, block).bytesContain(content) != expected)
        std::abort();
    return 0;
}
