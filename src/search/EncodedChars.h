#pragma once

#include <QChar>

#include "util/Cp932Tokens.h"
#include "util/EucJp.h"
#include "util/Iso2022Jp.h"

// The characters of file contents read one byte at a time in each encoding,
// as the text decoders of util/ read them, for a search that follows a text
// through raw bytes. Each calls deliver(kind, character): code page 932 reads
// faulty bytes in two ways depending on the whole file (cp932::FileKind), so
// it reports both kinds; the others have one. Bytes that are no character
// give U+FFFD (only in files that the encoding then does not take), and a
// character cut off at the end gives nothing.
namespace encodedchars {

class Utf8 {
public:
    static constexpr int kinds = 1;
    // A byte order mark at the start of a file is no text.
    explicit Utf8(bool atFileStart) : m_atStart(atFileStart) {}

    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        if (m_need > 0) {
            if (byte >= m_low && byte <= m_high) {
                m_code = m_code << 6 | (byte & 0x3F);
                m_low = 0x80;
                m_high = 0xBF;
                if (--m_need == 0)
                    character(m_code, deliver);
                return;
            }
            m_need = 0;
            character(0xFFFD, deliver);
        }
        start(byte, deliver);
    }
    template <typename Deliver>
    void finish(Deliver &&)
    {
    }

private:
    template <typename Deliver>
    void start(unsigned char byte, Deliver &&deliver)
    {
        m_low = 0x80;
        m_high = 0xBF;
        if (byte < 0x80) {
            character(byte, deliver);
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            m_code = byte & 0x1F;
            m_need = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_code = byte & 0x0F;
            m_need = 2;
            m_low = byte == 0xE0 ? 0xA0 : 0x80;
            m_high = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_code = byte & 0x07;
            m_need = 3;
            m_low = byte == 0xF0 ? 0x90 : 0x80;
            m_high = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            character(0xFFFD, deliver);
        }
    }
    template <typename Deliver>
    void character(char32_t c, Deliver &&deliver)
    {
        const bool bom = m_atStart && c == 0xFEFF;
        m_atStart = false;
        if (!bom)
            deliver(0, c);
    }

    char32_t m_code = 0;
    int m_need = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
    bool m_atStart;
};

class Cp932 {
public:
    static constexpr int kinds = 2;
    Cp932() : m_table(&cp932::TokenTable::instance()) {}

    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        if (m_pendingLead >= 0) {
            const auto lead = static_cast<unsigned char>(m_pendingLead);
            m_pendingLead = -1;
            if (cp932::isTrailByte(byte)) {
                take(m_table->pair(lead, byte), deliver);
                return;
            }
            take(m_table->leadAlone(lead), deliver);
        }
        if (cp932::isLeadByte(byte))
            m_pendingLead = byte;
        else
            take(m_table->single(byte), deliver);
    }
    // Unlike the others, a lead byte ending the file leaves a mark.
    template <typename Deliver>
    void finish(Deliver &&deliver)
    {
        if (m_pendingLead >= 0)
            take(m_table->leadAtEnd(static_cast<unsigned char>(m_pendingLead)), deliver);
        m_pendingLead = -1;
    }

private:
    template <typename Deliver>
    static void take(const cp932::Token &token, Deliver &&deliver)
    {
        for (int kind : {cp932::Unmarked, cp932::Marked}) {
            const cp932::TokenText &text = token.text[size_t(kind)];
            for (int i = 0; i < text.length; ++i)
                deliver(kind, char32_t(text.units[size_t(i)]));
        }
    }

    const cp932::TokenTable *m_table;
    int m_pendingLead = -1;
};

class EucJp {
public:
    static constexpr int kinds = 1;
    EucJp() : m_table(&eucjp::Table::instance()) {}

    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        if (m_count > 0 && !eucjp::isCodeByte(byte)) {
            m_count = 0;
            deliver(0, char32_t(0xFFFD));
        }
        if (m_count == 0) {
            m_length = eucjp::characterLength(byte);
            if (m_length == 0) {
                deliver(0, char32_t(0xFFFD));
                return;
            }
        }
        m_held[size_t(m_count++)] = byte;
        if (m_count < m_length)
            return;
        m_count = 0;
        const std::optional<char16_t> c = m_table->character(m_held, m_length);
        deliver(0, c ? char32_t(*c) : char32_t(0xFFFD));
    }
    template <typename Deliver>
    void finish(Deliver &&)
    {
    }

private:
    const eucjp::Table *m_table;
    unsigned char m_held[3] = {0, 0, 0};
    int m_count = 0;
    int m_length = 0;
};

// The units after the byte order mark, a pair of surrogates as one character
// and a lone one as itself, as QString holds them.
class Utf16 {
public:
    static constexpr int kinds = 1;
    explicit Utf16(bool little) : m_little(little) {}

    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        if (m_half < 0) {
            m_half = byte;
            return;
        }
        const char16_t unit = m_little ? char16_t(m_half | byte << 8) : char16_t(byte | m_half << 8);
        m_half = -1;
        if (m_high != 0) {
            const char16_t high = m_high;
            m_high = 0;
            if (QChar::isLowSurrogate(unit)) {
                deliver(0, QChar::surrogateToUcs4(high, unit));
                return;
            }
            deliver(0, char32_t(high));
        }
        if (QChar::isHighSurrogate(unit))
            m_high = unit;
        else
            deliver(0, char32_t(unit));
    }
    template <typename Deliver>
    void finish(Deliver &&deliver)
    {
        if (m_high != 0)
            deliver(0, char32_t(m_high));
        m_high = 0;
    }

private:
    bool m_little;
    int m_half = -1;
    char16_t m_high = 0;
};

class Jis {
public:
    static constexpr int kinds = 1;

    template <typename Deliver>
    void put(unsigned char byte, Deliver &&deliver)
    {
        m_decoder.put(byte, [&](char32_t c) { deliver(0, c); });
    }
    template <typename Deliver>
    void finish(Deliver &&)
    {
    }

private:
    Iso2022JpDecoder m_decoder;
};

} // namespace encodedchars
