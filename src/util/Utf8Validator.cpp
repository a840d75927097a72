/*
 * Checks UTF-8 with a small state that carries over from one piece to the next. While no sequence
 * is open, feed skips common characters in bulk and hands the next lead byte to startSequence;
 * after that it tests each continuation byte against the current range. Once m_invalid is set,
 * feed takes no more input.
 */
#include "util/Utf8Validator.h"

#include <cstdint>
#include <cstring>

void Utf8Validator::startSequence(unsigned char lead)
{
    m_low = 0x80;
    m_high = 0xBF;
    // C2 is the lowest lead accepted, because C0 and C1 could only begin overlong forms.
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

// Runs of ASCII and whole two- and three-byte characters with no range limit
// beyond the continuation bytes are taken here; the rest goes byte by byte.
size_t Utf8Validator::skipCommonSequences(const unsigned char *data, size_t size) const
{
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    size_t i = 0;
    // Three bytes must remain so that data[i + 1] and data[i + 2] can be read.
    while (i + 3 <= size) {
        if (i + 16 <= size) {
            uint64_t w[2];
            std::memcpy(w, data + i, sizeof w);
            if (!((w[0] | w[1]) & highBits)) {
                i += 16;
                continue;
            }
        }
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const bool second = (data[i + 1] & 0xC0) == 0x80;
        if (lead >= 0xC2 && lead <= 0xDF && second)
            i += 2;
        else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && second && (data[i + 2] & 0xC0) == 0x80)
            i += 3;
        else
            return i;
    }
    while (i < size && data[i] < 0x80)
        ++i;
    return i;
}

void Utf8Validator::feed(const unsigned char *data, size_t size)
{
    size_t i = 0;
    while (i < size && !m_invalid) {
        if (m_need == 0) {
            i += skipCommonSequences(data + i, size - i);
            if (i < size)
                startSequence(data[i++]);
            continue;
        }
        const unsigned char byte = data[i++];
        if (byte < m_low || byte > m_high) {
            m_invalid = true;
            break;
        }
        // Only the first continuation byte can have a narrowed range: after E0 it is A0..BF, and
        // the second is back to 80..BF.
        m_low = 0x80;
        m_high = 0xBF;
        --m_need;
    }
}
