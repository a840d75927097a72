/*
 * Checks UTF-8 fed in blocks of any size. The number of bytes still owed to a character and the
 * range its next byte must lie in are kept in members, so a character may be split between two
 * calls. After a bad byte, feed reads nothing more.
 */
#include "Utf8Validator.h"

#include <cstdint>
#include <cstring>

size_t Utf8Validator::skipAscii(const unsigned char *data, size_t size) const
{
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        uint64_t w[4];
        std::memcpy(w, data + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) & highBits)
            break;
    }
    while (i < size && data[i] < 0x80)
        ++i;
    return i;
}

void Utf8Validator::startSequence(unsigned char lead)
{
    m_low = 0x80;
    m_high = 0xBF;
    // C0 and C1 could begin only overlong forms and 80 to BF cannot lead, so they all end as
    // invalid below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        m_need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        m_need = 2;
        if (lead == 0xE0)
            m_low = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            m_high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        m_need = 3;
        if (lead == 0xF0)
            m_low = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            m_high = 0x8F; // above U+10FFFF
    } else {
        m_invalid = true;
    }
}

void Utf8Validator::feed(const unsigned char *data, size_t size)
{
    size_t i = 0;
    while (i < size && !m_invalid) {
        if (m_need == 0) {
            i += skipAscii(data + i, size - i);
            if (i < size)
                startSequence(data[i++]);
            continue;
        }
        const unsigned char byte = data[i++];
        if (byte < m_low || byte > m_high) {
            m_invalid = true;
            break;
        }
        // Only the second byte can have a narrowed range: after E0 A0 the third may again be 80 to
        // BF.
        m_low = 0x80;
        m_high = 0xBF;
        --m_need;
    }
}
