#include "util/CompleteCharacters.h"

#include "platform/Cp932.h"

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
