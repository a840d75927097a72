#pragma once

#include <QHash>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// EUC-JP as ICU's converter reads it: ASCII, JIS X 0208 (with the NEC row 13
// and the IBM extension kanji) in two bytes of 0xA1 to 0xFE, half-width
// katakana after 0x8E, JIS X 0212 after 0x8F. Read once from that converter,
// so that a search over raw bytes and the viewer's decoding agree.
namespace eucjp {

constexpr unsigned char SingleShift2 = 0x8E;
constexpr unsigned char SingleShift3 = 0x8F;

constexpr bool isCodeByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

// The length of the character that a byte begins: 1 for ASCII, 2 after 0x8E
// and for 0xA1 to 0xFE, 3 after 0x8F; 0 for a byte that begins none.
constexpr int characterLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead == SingleShift3)
        return 3;
    return lead == SingleShift2 || isCodeByte(lead) ? 2 : 0;
}

class Table {
public:
    static const Table &instance();

    // The character of exactly `length` bytes (characterLength of the first),
    // nothing when they make none.
    std::optional<char16_t> character(const unsigned char *bytes, int length) const;

    // The bytes of a character when exactly one sequence gives it; nothing
    // when none does; ambiguous for the few that two sequences give.
    struct Encoding {
        std::array<unsigned char, 3> bytes{};
        quint8 length = 0;
        bool ambiguous = false;
    };
    std::optional<Encoding> encodingOf(char32_t c) const;

    // visit(bytes, length, character) for every sequence that gives one.
    template <typename Visit>
    void forEachCharacter(Visit &&visit) const
    {
        for (int b = 0; b < 0x80; ++b) {
            const unsigned char byte[1] = {static_cast<unsigned char>(b)};
            visit(byte, 1, char16_t(b));
        }
        for (int first = 0; first < rowSize; ++first) {
            const auto a = static_cast<unsigned char>(0xA1 + first);
            const unsigned char kana[2] = {SingleShift2, a};
            if (m_halfWidth[size_t(first)] != 0)
                visit(kana, 2, m_halfWidth[size_t(first)]);
            for (int second = 0; second < rowSize; ++second) {
                const auto b = static_cast<unsigned char>(0xA1 + second);
                const size_t at = size_t(first * rowSize + second);
                const unsigned char pair[2] = {a, b};
                const unsigned char triple[3] = {SingleShift3, a, b};
                if (m_pairs[at] != 0)
                    visit(pair, 2, m_pairs[at]);
                if (m_triples[at] != 0)
                    visit(triple, 3, m_triples[at]);
            }
        }
    }

private:
    Table();
    void note(char16_t c, std::initializer_list<unsigned char> bytes);

    // Tables hold 0 for none: no sequence but the byte 0 gives U+0000.

    static constexpr int rowSize = 94;
    std::vector<char16_t> m_pairs;   // 0xA1-0xFE twice
    std::vector<char16_t> m_triples; // after 0x8F
    std::array<char16_t, rowSize> m_halfWidth{};
    QHash<char16_t, Encoding> m_encodings;
};

} // namespace eucjp
