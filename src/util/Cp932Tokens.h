#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

#include "platform/Cp932.h"

// How code page 932 text falls into characters, and what each character
// decodes to, read once from the decoder that turns file contents into text
// (platform::decodeCp932), so that a search over raw bytes gives the same
// answer as a search over the decoded text.
//
// A lead byte followed by a trail byte is one character; a lead byte followed
// by anything else stands alone, and so does every other byte.
//
// How faulty bytes read depends on the whole file: the decoder marks them
// with U+FFFD only in a file that has a faulty character and no 0x1A byte
// (and 0x7F reads like them there). So every character has two decoded
// forms, one per kind of file.
namespace cp932 {

inline bool isLeadByte(unsigned char byte)
{
    return platform::isCp932LeadByte(byte);
}

inline bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The text one character's bytes decode to: usually one UTF-16 unit.
struct TokenText {
    std::array<char16_t, 2> units{};
    quint8 length = 0;
    bool operator==(const TokenText &) const = default;
};

// What one character decodes to in each kind of file, and whether the
// decoder counts it as faulty.
struct Token {
    std::array<TokenText, 2> text; // [FileKind]
    bool faulty = false;
};

enum FileKind { Unmarked = 0, Marked = 1 };

class TokenTable {
public:
    static const TokenTable &instance();

    const Token &single(unsigned char byte) const { return m_single[byte]; }
    const Token &pair(unsigned char lead, unsigned char trail) const
    {
        return m_pair[leadIndex(lead) * 256 + trail];
    }
    // A lead byte followed by a byte that is no trail byte.
    const Token &leadAlone(unsigned char lead) const { return m_leadAlone[leadIndex(lead)]; }
    // A lead byte that ends the file.
    const Token &leadAtEnd(unsigned char lead) const { return m_leadAtEnd[leadIndex(lead)]; }

    // The bytes of a character that exactly one byte sequence gives, the same
    // wherever it stands and in every kind of file; nothing for a character
    // that no sequence gives; ambiguous for the others (duplicate codes, the
    // marks of faulty bytes).
    struct Encoding {
        std::array<char, 2> bytes{};
        quint8 length = 0;
        bool ambiguous = false;
    };
    std::optional<Encoding> encodingOf(char16_t unit) const;

    // visit(bytes, length, token) for every character: singles, pairs, a lead
    // byte alone before a byte that is no trail byte, and a lead byte ending
    // the file (those two of length 1).
    template <typename Visit>
    void forEachToken(Visit &&visit) const
    {
        for (int b = 0; b < 256; ++b) {
            const unsigned char byte[1] = {static_cast<unsigned char>(b)};
            if (!isLeadByte(byte[0]))
                visit(byte, 1, m_single[size_t(b)]);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            unsigned char bytes[2] = {static_cast<unsigned char>(lead), 0};
            if (!isLeadByte(bytes[0]))
                continue;
            for (int trail = 0; trail < 256; ++trail) {
                bytes[1] = static_cast<unsigned char>(trail);
                if (isTrailByte(bytes[1]))
                    visit(bytes, 2, m_pair[size_t(leadIndex(bytes[0]) * 256 + trail)]);
            }
            visit(bytes, 1, m_leadAlone[size_t(leadIndex(bytes[0]))]);
            visit(bytes, 1, m_leadAtEnd[size_t(leadIndex(bytes[0]))]);
        }
    }

private:
    TokenTable();
    static int leadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }
    Token tokenOf(QByteArrayView bytes, QByteArrayView after = {}) const;
    void noteEncoding(const Token &token, const char *bytes, int length);
    void noteAmbiguous(const Token &token);

    static constexpr int leadCount = 31 + 29;
    QString m_unmarkedPrefix; // what the 0x1A byte put in front decodes to
    std::array<Token, 256> m_single;
    std::vector<Token> m_pair;
    std::array<Token, leadCount> m_leadAlone;
    std::array<Token, leadCount> m_leadAtEnd;
    QHash<char16_t, Encoding> m_encodings;
};

} // namespace cp932
