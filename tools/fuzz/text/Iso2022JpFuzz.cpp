// ISO-2022-JP: well-formed text built from the input, read by our decoder
// against ICU's ISO-2022-JP-1; and the raw input itself, which must read
// without fault. Input: pairs of bytes, each a set to designate (or a line
// break) and a count of characters drawn from the bytes that follow.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QStringDecoder>

#include "util/TextDecode.h"

namespace {

// A character of the set whose bytes the table gives, from two input bytes.
bool appendCharacter(QByteArray &out, int set, unsigned char a, unsigned char b)
{
    switch (set) {
    case 0: // ASCII and JIS X 0201 Roman: printable bytes
    case 1:
        out.append(char(0x20 + a % 0x5F));
        return true;
    case 2: // JIS X 0201 katakana
        out.append(char(0x21 + a % 0x3F));
        return true;
    default: // JIS X 0208 or 0212, held or not: both read a code they lack as U+FFFD
        out.append(char(0x21 + a % 94));
        out.append(char(0x21 + b % 94));
        return true;
    }
}

QByteArray wellFormed(const uint8_t *data, size_t size)
{
    static const char *const designations[] = {"\x1B(B", "\x1B(J", "\x1B(I", "\x1B$B", "\x1B$@", "\x1B$(D"};
    QByteArray out;
    size_t i = 0;
    while (i + 2 <= size) {
        const int set = data[i] % 7;
        const size_t count = data[i + 1] % 8;
        i += 2;
        if (set == 6) {
            out.append("\r\n"); // both decoders return to ASCII here
            continue;
        }
        out.append(designations[set]);
        for (size_t n = 0; n < count && i + 2 <= size; ++n, i += 2)
            appendCharacter(out, set, data[i], data[i + 1]);
        // Each line ends in ASCII, as the standard asks.
        out.append(designations[0]);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAs(QByteArrayView(data, qsizetype(size)), TextEncoding::Iso2022Jp);
    const QByteArray bytes = wellFormed(data, size);
    QStringDecoder icu("ISO-2022-JP-1", QStringConverter::Flag::Stateless);
    const QString expected = icu.decode(bytes);
    if (decodeAs(bytes, TextEncoding::Iso2022Jp) != expected)
        std::abort();
    return 0;
}
