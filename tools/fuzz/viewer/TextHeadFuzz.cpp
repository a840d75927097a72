// Feeds any bytes as the start of a longer file to the character-boundary
// cut: the cut takes off at most one incomplete character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/TextHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView head(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype utf8 = completeUtf8Length(head);
    const qsizetype cp932 = completeCp932Length(head);
    if (utf8 < head.size() - 3 || utf8 > head.size() || cp932 < head.size() - 1 || cp932 > head.size())
        std::abort();
    // Whole valid UTF-8 ends in a whole character: nothing to take off.
    if (head.isValidUtf8() && utf8 != head.size())
        std::abort();
    (void)decodeFileTextHead(head, TextEncodings::all());
    return 0;
}
