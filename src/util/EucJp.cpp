/*
 * Builds lookup tables for EUC-JP by running the possible two- and three-byte sequences through
 * the decoder once. The constructor stores each result by its bytes and passes it to note, which
 * fills the reverse map from character to bytes. Afterwards character and encodingOf only read,
 * each from its own side.
 */
#include "util/EucJp.h"

#include <QByteArray>
#include <QStringDecoder>

namespace eucjp {
namespace {

int cell(unsigned char first, unsigned char second)
{
    // Place in a 94 by 94 grid; both bytes must pass isCodeByte. A4 A2 gives 3 * 94 + 1 = 283, and
    // FE FE gives 8835, the last place.
    return (first - 0xA1) * 94 + (second - 0xA1);
}

// One sequence through ICU: the character, or 0 when it gives anything else
// (its marks U+FFFD and SUB, or more than one character).
char16_t decodeOne(QStringDecoder &decoder, std::initializer_list<unsigned char> bytes)
{
    QByteArray sequence;
    for (unsigned char byte : bytes)
        sequence.append(char(byte));
    // Keeps an incomplete or faulty sequence from affecting the next one.
    decoder.resetState();
    const QString text = decoder.decode(sequence);
    if (text.size() != 1 || text[0] == QChar::ReplacementCharacter || text[0] == QChar(0x1A))
        return 0;
    return text[0].unicode();
}

} // namespace

// The first call pays for the whole build, 17766 decodes; other threads calling meanwhile wait for
// it.
const Table &Table::instance()
{
    // Never destroyed: a read-ahead worker may still read as the program ends.
    static const Table &table = *new Table;
    return table;
}

Table::Table() : m_pairs(size_t(rowSize) * rowSize), m_triples(size_t(rowSize) * rowSize)
{
    QStringDecoder decoder("EUC-JP", QStringConverter::Flag::Stateless);
    for (int b = 0; b < 0x80; ++b)
        m_encodings.insert(char16_t(b), Encoding{{static_cast<unsigned char>(b)}, 1, false});
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const auto a = static_cast<unsigned char>(first);
            const auto b = static_cast<unsigned char>(second);
            m_pairs[size_t(cell(a, b))] = decodeOne(decoder, {a, b});
            note(m_pairs[size_t(cell(a, b))], {a, b});
        }
        const auto trail = static_cast<unsigned char>(first);
        m_halfWidth[size_t(trail - 0xA1)] = decodeOne(decoder, {SingleShift2, trail});
        note(m_halfWidth[size_t(trail - 0xA1)], {SingleShift2, trail});
    }
    // A separate pass after all two-byte sequences: note keeps the first bytes it sees, so a
    // character that both forms give is stored with its two-byte form.
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const auto a = static_cast<unsigned char>(first);
            const auto b = static_cast<unsigned char>(second);
            m_triples[size_t(cell(a, b))] = decodeOne(decoder, {SingleShift3, a, b});
            note(m_triples[size_t(cell(a, b))], {SingleShift3, a, b});
        }
    }
}

void Table::note(char16_t c, std::initializer_list<unsigned char> bytes)
{
    if (c == 0)
        return;
    auto found = m_encodings.find(c);
    if (found != m_encodings.end()) {
        // The first bytes stay in the entry, so a caller has to look at this flag before relying
        // on them.
        found->ambiguous = true;
        return;
    }
    Encoding encoding;
    for (unsigned char byte : bytes)
        encoding.bytes[encoding.length++] = byte;
    m_encodings.insert(c, encoding);
}

std::optional<char16_t> Table::character(const unsigned char *bytes, int length) const
{
    const unsigned char lead = bytes[0];
    if (length == 1)
        return lead < 0x80 ? std::optional<char16_t>(lead) : std::nullopt;
    // Stays 0 when the bytes have the wrong shape, the same value the tables hold for no
    // character, so one test at the end covers both. The range checks also keep the indexes inside
    // the tables.
    char16_t c = 0;
    if (length == 2 && lead == SingleShift2 && isCodeByte(bytes[1]))
        c = m_halfWidth[size_t(bytes[1] - 0xA1)];
    else if (length == 2 && isCodeByte(lead) && isCodeByte(bytes[1]))
        c = m_pairs[size_t(cell(lead, bytes[1]))];
    else if (length == 3 && lead == SingleShift3 && isCodeByte(bytes[1]) && isCodeByte(bytes[2]))
        c = m_triples[size_t(cell(bytes[1], bytes[2]))];
    return c != 0 ? std::optional<char16_t>(c) : std::nullopt;
}

std::optional<Table::Encoding> Table::encodingOf(char32_t c) const
{
    // The cast below would cut such a character down to another one: 0x10041 would be looked up as
    // 0x41.
    if (c > 0xFFFF)
        return std::nullopt;
    const auto found = m_encodings.constFind(char16_t(c));
    if (found == m_encodings.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace eucjp
