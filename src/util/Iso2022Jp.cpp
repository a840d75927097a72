#include "util/Iso2022Jp.h"

#include "util/EucJp.h"

Iso2022JpDecoder::Designation Iso2022JpDecoder::designationOf()
{
    struct Sequence {
        const char *bytes; // after the escape
        Set set;
    };
    static constexpr Sequence sequences[] = {{"$@", Set::Jis0208}, {"$B", Set::Jis0208}, {"$(D", Set::Jis0212},
                                             {"(B", Set::Ascii},   {"(J", Set::Roman},   {"(I", Set::Katakana}};
    const int length = m_heldCount - 1;
    bool partial = false;
    for (const Sequence &sequence : sequences) {
        int i = 0;
        while (i < length && sequence.bytes[i] != '\0' && static_cast<unsigned char>(sequence.bytes[i]) == m_held[size_t(i + 1)])
            ++i;
        if (i < length)
            continue;
        if (sequence.bytes[i] == '\0') {
            m_set = sequence.set;
            return Designation::Complete;
        }
        partial = true;
    }
    return partial ? Designation::Partial : Designation::None;
}

char32_t Iso2022JpDecoder::pairCharacter(unsigned char first, unsigned char second) const
{
    const eucjp::Table &table = eucjp::Table::instance();
    std::optional<char16_t> c;
    if (m_set == Set::Jis0212) {
        const unsigned char bytes[3] = {eucjp::SingleShift3, static_cast<unsigned char>(first | 0x80),
                                        static_cast<unsigned char>(second | 0x80)};
        c = table.character(bytes, 3);
    } else {
        const unsigned char bytes[2] = {static_cast<unsigned char>(first | 0x80), static_cast<unsigned char>(second | 0x80)};
        c = table.character(bytes, 2);
    }
    return c ? char32_t(*c) : char32_t(0xFFFD);
}
