#pragma once

#include <QtGlobal>

#include <array>

// ISO-2022-JP (JIS) read one byte at a time: ASCII, JIS X 0201 Roman and
// katakana, JIS X 0208 (1978 and 1983) and JIS X 0212, each chosen by its
// escape sequence, as ICU's ISO-2022-JP-1 reads well-formed text; a line
// break returns to ASCII there too. Ill-formed codes read as U+FFFD, and a
// character or escape left unfinished at the end is dropped, as a cut-off
// last character is everywhere.
class Iso2022JpDecoder {
public:
    enum class Set : quint8 { Ascii, Roman, Katakana, Jis0208, Jis0212 };

    static constexpr unsigned char Escape = 0x1B;

    // deliver(char32_t) for every character the byte completes (0, 1 or more).
    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        if (m_heldCount > 0 && m_held[0] == Escape) {
            continueEscape(byte, deliver);
            return;
        }
        if (m_heldCount == 1) {
            m_heldCount = 0;
            if (byte >= 0x21 && byte <= 0x7E) {
                deliver(pairCharacter(m_held[0], byte));
                return;
            }
            deliver(char32_t(0xFFFD));
        }
        putFresh(byte, deliver);
    }

    Set set() const { return m_set; }
    // Whether some JIS text reads as holding the character.
    static bool holds(char32_t c);
    // Whether the bytes so far end inside an escape sequence or a character.
    bool holding() const { return m_heldCount > 0; }

private:
    template <typename Deliver>
    void putFresh(unsigned char byte, Deliver &&deliver)
    {
        if (byte == Escape) {
            m_held[0] = byte;
            m_heldCount = 1;
            return;
        }
        if (byte == '\n' || byte == '\r')
            m_set = Set::Ascii;
        if (byte < 0x21 || byte == 0x7F) {
            deliver(char32_t(byte));
            return;
        }
        if (byte >= 0x80) {
            deliver(char32_t(0xFFFD));
            return;
        }
        switch (m_set) {
        case Set::Ascii:
            deliver(char32_t(byte));
            return;
        case Set::Roman:
            deliver(byte == 0x5C ? char32_t(0xA5) : byte == 0x7E ? char32_t(0x203E) : char32_t(byte));
            return;
        case Set::Katakana:
            deliver(byte <= 0x5F ? char32_t(0xFF40 + byte) : char32_t(0xFFFD));
            return;
        case Set::Jis0208:
        case Set::Jis0212:
            m_held[0] = byte;
            m_heldCount = 1;
            return;
        }
    }

    template <typename Deliver>
    void continueEscape(unsigned char byte, Deliver &&deliver)
    {
        m_held[size_t(m_heldCount++)] = byte;
        switch (designationOf()) {
        case Designation::Partial:
            return;
        case Designation::Complete:
            m_heldCount = 0;
            return;
        case Designation::None:
            break;
        }
        // Not an escape sequence: the escape is a fault, what followed it text.
        const std::array<unsigned char, 4> held = m_held;
        const int count = m_heldCount;
        m_heldCount = 0;
        deliver(char32_t(0xFFFD));
        for (int i = 1; i < count; ++i)
            put(held[size_t(i)], deliver);
    }

    enum class Designation { Partial, Complete, None };
    // Reads the held escape sequence; sets the character set it designates.
    Designation designationOf();
    char32_t pairCharacter(unsigned char first, unsigned char second) const;

    Set m_set = Set::Ascii;
    std::array<unsigned char, 4> m_held{};
    int m_heldCount = 0;
};
