/*
 * Reads the same bytes in several ways side by side and picks one reading at the end. feed hands
 * each piece to a 7-bit, a UTF-8, an EUC-JP and a code page 932 reading, whose state lasts between
 * calls, so a character or escape sequence may be split across pieces. The first three can fail
 * and are then skipped for good; code page 932 just gathers a faulty flag and a score. finish
 * closes a lead byte still waiting and takes the first encoding that fits, while mayBe answers
 * from the same state before the end.
 */
#include "util/EncodingDetector.h"

#include <cstdint>
#include <cstring>

#include "util/AsciiRun.h"
#include "util/EucJp.h"

namespace {

constexpr unsigned char Escape = 0x1B;

// How much a character read as EUC-JP looks like Japanese text: kana most,
// then punctuation, full-width letters and digits and level-1 kanji; level-2
// kanji a little; symbols and rare rows nothing.
int eucJpWeight(unsigned char lead)
{
    if (lead == 0xA4 || lead == 0xA5)
        return 3;
    if (lead == 0xA1 || lead == 0xA3 || (lead >= 0xB0 && lead <= 0xCF))
        return 2;
    return lead >= 0xD0 && lead <= 0xF4 ? 1 : 0;
}

// The same for code page 932. EUC-JP text read this way turns into
// half-width katakana, where its kana rows give the punctuation ｡ to ･, so
// only the letters ｦ to ﾟ count.
int cp932PairWeight(unsigned char lead)
{
    if (lead == 0x82 || lead == 0x83)
        return 3;
    if (lead >= 0x88 && lead <= 0x9F)
        return 2;
    return lead == 0x81 || (lead >= 0xE0 && lead <= 0xEA) ? 1 : 0;
}

int cp932SingleWeight(unsigned char byte)
{
    // The EUC-JP kana A4 A2 weigh 3 there, but here they are two single bytes below 0xA6 and weigh
    // 0. A5 AB gives 3 against 1, as AB counts.
    return byte >= 0xA6 && byte <= 0xDF ? 1 : 0;
}

} // namespace

EncodingDetector::EncodingDetector(TextEncodings allowed, bool needCp932Kind) : m_allowed(allowed)
{
    // Left null, m_tokens makes feed skip the code page 932 reading, so the faulty flag stays
    // false and cp932Kind answers Unmarked.
    if (allowed.has(TextEncodings::Cp932) && (needCp932Kind || allowed.has(TextEncodings::EucJp)))
        m_tokens = &cp932::TokenTable::instance();
    // An encoding that is not allowed starts out as failed, so the later steps need to test just
    // the one flag.
    if (!allowed.has(TextEncodings::EucJp))
        m_eucValid = false;
    if (!allowed.has(TextEncodings::Jis))
        m_sevenBit = false;
}

void EncodingDetector::feed(const unsigned char *data, size_t size)
{
    if (size == 0)
        return;
    // Must run before m_size grows, because it uses m_size as the position of this piece in the
    // text.
    feedStart(data, size);
    m_size += size;
    if (m_allowed.has(TextEncodings::Utf8) && m_utf8.validSoFar())
        m_utf8.feed(data, size);
    if (m_sevenBit)
        feedSevenBit(data, size);
    if (m_eucValid)
        feedEucJp(data, size);
    if (m_tokens)
        feedCp932(data, size);
}

void EncodingDetector::feedStart(const unsigned char *data, size_t size)
{
    for (size_t i = 0; i < size && m_size + i < 2; ++i)
        m_start[m_size + i] = data[i];
}

void EncodingDetector::feedSevenBit(const unsigned char *data, size_t size)
{
    // Checked before the shortcut for m_designated: a high byte rules out ISO-2022-JP even after a
    // designation was seen.
    if (!asciirun::allBelow0x80(data, size)) {
        m_sevenBit = false;
        return;
    }
    if (m_designated)
        return;
    for (size_t i = 0; i < size && !m_designated; ++i) {
        // Outside a sequence the search jumps to the next ESC; inside one, bytes are taken one by
        // one, also when the sequence began in an earlier piece.
        if (m_escapeState == 0) {
            const void *escape = std::memchr(data + i, Escape, size - i);
            if (!escape)
                return;
            i = size_t(static_cast<const unsigned char *>(escape) - data);
        }
        takeEscapeByte(data[i]);
    }
}

// ESC, then "$@", "$B", "$(D", "(J" or "(I"; "(B" only returns to ASCII.
void EncodingDetector::takeEscapeByte(unsigned char byte)
{
    enum { None, AfterEscape, AfterDollar, AfterParen, AfterDollarParen };
    switch (m_escapeState) {
    case AfterEscape:
        m_escapeState = byte == '$' ? AfterDollar : byte == '(' ? AfterParen : None;
        break;
    case AfterDollar:
        m_designated = byte == '@' || byte == 'B';
        m_escapeState = byte == '(' ? AfterDollarParen : None;
        break;
    case AfterParen:
        m_designated = byte == 'J' || byte == 'I';
        m_escapeState = None;
        break;
    case AfterDollarParen:
        m_designated = byte == 'D';
        m_escapeState = None;
        break;
    default:
        m_escapeState = None;
        break;
    }
    // An ESC that breaks off one sequence starts another, so ESC $ ESC ( J still designates.
    if (byte == Escape)
        m_escapeState = AfterEscape;
}

void EncodingDetector::feedEucJp(const unsigned char *data, size_t size)
{
    size_t i = 0;
    while (i < size && m_eucValid) {
        // A held character must not be interrupted by the ASCII skip: an ASCII byte in the middle
        // of one has to fail the test below.
        if (m_eucHeldCount == 0) {
            i = asciirun::skip(data, i, size);
            if (i == size)
                return;
            if (eucjp::characterLength(data[i]) == 0) {
                m_eucValid = false;
                return;
            }
        }
        if (m_eucHeldCount > 0 && !eucjp::isCodeByte(data[i])) {
            m_eucValid = false;
            return;
        }
        // Bytes of an unfinished character stay held between pieces. Left over at the end they
        // fail nothing, which is how a cut-off last character is allowed. The count cannot pass 3,
        // the longest characterLength.
        m_eucHeld[m_eucHeldCount++] = data[i++];
        const int length = eucjp::characterLength(m_eucHeld[0]);
        if (m_eucHeldCount == length) {
            takeEucJpCharacter(m_eucHeld, length);
            m_eucHeldCount = 0;
        }
    }
}

void EncodingDetector::takeEucJpCharacter(const unsigned char *bytes, int length)
{
    // Bytes in the right ranges still rule out EUC-JP when the table has no character for them.
    if (!eucjp::Table::instance().character(bytes, length)) {
        m_eucValid = false;
        return;
    }
    // Three-byte characters are accepted but add nothing to the score.
    if (length == 2)
        m_eucScore += bytes[0] == eucjp::SingleShift2 ? 1 : eucJpWeight(bytes[0]);
}

void EncodingDetector::feedCp932(const unsigned char *data, size_t size)
{
    // Searched in the raw piece, since the loop below skips ASCII and would pass over this byte.
    m_holdsSub = m_holdsSub || std::memchr(data, 0x1A, size) != nullptr;
    size_t i = 0;
    while (i < size) {
        // After a lead byte, an ASCII byte such as 0x41 may be the trail, so ASCII is skipped only
        // when no lead is pending.
        if (m_pendingLead < 0) {
            const size_t text = asciirun::skip(data, i, size);
            // ASCII between two pairs ends a run of kana pairs.
            m_afterEucKana = m_afterEucKana && text == i;
            i = text;
            if (i == size)
                return;
        }
        const unsigned char byte = data[i++];
        if (m_pendingLead >= 0) {
            const auto lead = static_cast<unsigned char>(m_pendingLead);
            m_pendingLead = -1;
            if (cp932::isTrailByte(byte)) {
                // EUC-JP's half-width katakana (0x8E and a byte from 0xA1 to
                // 0xDF each) read as a run of kanji from the one row 0x8E;
                // real text has no such runs.
                const bool eucKana = lead == eucjp::SingleShift2 && byte >= 0xA1 && byte <= 0xDF;
                // Just the first pair of a run counts: 8E B1 8E B2 8E B3 scores 2 here and 3 as
                // EUC-JP, while two such pairs tie at 2.
                takeCp932Token(m_tokens->pair(lead, byte), eucKana && m_afterEucKana ? 0 : cp932PairWeight(lead));
                m_afterEucKana = eucKana;
                continue;
            }
            // The byte that is no trail goes on below as a character of its own: 81 FF counts as a
            // lone lead and then a single FF.
            takeCp932Token(m_tokens->leadAlone(lead), 0);
            m_afterEucKana = false;
        }
        if (cp932::isLeadByte(byte)) {
            m_pendingLead = byte;
            continue;
        }
        m_afterEucKana = false;
        if (byte >= 0x80)
            takeCp932Token(m_tokens->single(byte), cp932SingleWeight(byte));
    }
}

void EncodingDetector::takeCp932Token(const cp932::Token &token, int score)
{
    m_cp932Faulty = m_cp932Faulty || token.faulty;
    m_cp932Score += score;
}

bool EncodingDetector::mayBe(TextEncoding encoding) const
{
    if (!m_allowed.has(encoding))
        return false;
    const bool utf16 = m_allowed.has(TextEncodings::Utf16);
    // Until two bytes have come, a byte order mark is still possible and no allowed encoding can
    // be ruled out.
    if (utf16 && m_size < 2)
        return true;
    const bool little = utf16 && m_start[0] == 0xFF && m_start[1] == 0xFE;
    const bool big = utf16 && m_start[0] == 0xFE && m_start[1] == 0xFF;
    if (little || big)
        return encoding == (little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be);
    // A designation settles nothing yet: a byte above 0x7F may still follow.
    switch (encoding) {
    case TextEncoding::Iso2022Jp:
        return m_sevenBit;
    case TextEncoding::Utf8:
        return m_utf8.countsAsUtf8();
    case TextEncoding::EucJp:
        return m_eucValid;
    case TextEncoding::Cp932:
        // finish falls back on code page 932 when nothing else fits, so no bytes exclude it.
        return true;
    default:
        return false;
    }
}

std::optional<TextEncoding> EncodingDetector::finish()
{
    // Has to come before the choice, since a lead byte at the end may set the faulty flag that
    // decides for EUC-JP. Clearing it afterwards lets finish be called again with the same answer.
    if (!m_finished && m_tokens && m_pendingLead >= 0)
        takeCp932Token(m_tokens->leadAtEnd(static_cast<unsigned char>(m_pendingLead)), 0);
    m_pendingLead = -1;
    m_finished = true;
    if (m_allowed.has(TextEncodings::Utf16) && m_size >= 2) {
        if (m_start[0] == 0xFF && m_start[1] == 0xFE)
            return TextEncoding::Utf16Le;
        if (m_start[0] == 0xFE && m_start[1] == 0xFF)
            return TextEncoding::Utf16Be;
    }
    if (m_sevenBit && m_designated)
        return TextEncoding::Iso2022Jp;
    if (m_allowed.has(TextEncodings::Utf8) && m_utf8.countsAsUtf8())
        return TextEncoding::Utf8;
    const bool cp932 = m_allowed.has(TextEncodings::Cp932);
    // EUC-JP needs the strictly higher score; a tie, such as 0 to 0 for plain ASCII, goes to code
    // page 932 if that is allowed.
    if (m_eucValid && (!cp932 || m_cp932Faulty || m_eucScore > m_cp932Score))
        return TextEncoding::EucJp;
    if (cp932)
        return TextEncoding::Cp932;
    return std::nullopt;
}

cp932::FileKind EncodingDetector::cp932Kind() const
{
    return m_cp932Faulty && !m_holdsSub ? cp932::Marked : cp932::Unmarked;
}
