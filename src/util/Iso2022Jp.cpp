#include "util/Iso2022Jp.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>

#include <vector>

namespace {

// JIS X 0208 and 0212 as ICU's ISO-2022-JP-1 reads them: the NEC row 13 but
// none of the IBM extension kanji that its EUC-JP holds.
class JisTable {
public:
    static const JisTable &instance()
    {
        // Never destroyed: a read-ahead worker may still read as the program ends.
        static const JisTable &table = *new JisTable;
        return table;
    }

    char16_t character(bool supplementary, unsigned char first, unsigned char second) const
    {
        const size_t cell = size_t(first - 0x21) * 94 + size_t(second - 0x21);
        return (supplementary ? m_supplementary : m_basic)[cell];
    }
    bool holds(char32_t c) const { return c <= 0xFFFF && m_held.contains(char16_t(c)); }

private:
    JisTable() : m_basic(94 * 94), m_supplementary(94 * 94)
    {
        QStringDecoder decoder("ISO-2022-JP-1", QStringConverter::Flag::Stateless);
        for (int first = 0x21; first <= 0x7E; ++first) {
            for (int second = 0x21; second <= 0x7E; ++second) {
                const size_t cell = size_t(first - 0x21) * 94 + size_t(second - 0x21);
                m_basic[cell] = decodeOne(decoder, "\x1B$B", first, second);
                m_supplementary[cell] = decodeOne(decoder, "\x1B$(D", first, second);
            }
        }
    }

    char16_t decodeOne(QStringDecoder &decoder, const char *designation, int first, int second)
    {
        QByteArray bytes(designation);
        bytes.append(char(first));
        bytes.append(char(second));
        decoder.resetState();
        const QString text = decoder.decode(bytes);
        if (text.size() != 1 || text[0] == QChar::ReplacementCharacter || text[0] == QChar(0x1A))
            return 0;
        m_held.insert(text[0].unicode());
        return text[0].unicode();
    }

    std::vector<char16_t> m_basic;
    std::vector<char16_t> m_supplementary;
    QSet<char16_t> m_held;
};

} // namespace

bool Iso2022JpDecoder::holds(char32_t c)
{
    // ASCII, JIS X 0201 (its yen sign, overline and katakana), the mark of a
    // faulty code (a JIS text is taken with faults), then the tables.
    return c < 0x80 || c == 0xFFFD || c == 0xA5 || c == 0x203E || (c >= 0xFF61 && c <= 0xFF9F) || JisTable::instance().holds(c);
}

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
    const char16_t c = JisTable::instance().character(m_set == Set::Jis0212, first, second);
    return c != 0 ? char32_t(c) : char32_t(0xFFFD);
}
