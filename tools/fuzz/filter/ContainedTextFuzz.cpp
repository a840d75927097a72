// The block-wise contained-text search against decoding the whole content
// and looking for the text in it. Input: block-size byte, needle length byte,
// needle bytes (decoded like file contents), then the content.
#include <cstdint>
#include <cstdlib>

#include <QByteArrayView>
#include <QString>

#include "search/ContainedText.h"
#include "util/TextDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t block = 1 + data[0] % 17;
    const size_t needleLength = data[1] % 16;
    if (2 + needleLength > size)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data);
    const QString needle = decodeFileText(QByteArrayView(bytes + 2, qsizetype(needleLength)));
    const QByteArrayView content(bytes + 2 + needleLength, qsizetype(size - 2 - needleLength));
    const bool expected = decodeFileText(content).contains(needle);
    if (ContainedText(needle, {}, block).bytesContain(content) != expected)
        std::abort();
    if (ContainedText(needle, {}, 4096).bytesContain(content) != expected)
        std::abort();
    return 0;
}
