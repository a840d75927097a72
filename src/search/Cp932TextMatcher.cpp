/*
 * Cuts the bytes into characters and runs each one's decoded units through a Knuth-Morris-Pratt
 * search, once per kind of file. Pieces may be split anywhere, because the waiting lead byte and
 * both match positions carry over from one feed() to the next.
 */
#include "search/Cp932TextMatcher.h"

Cp932TextMatcher::Cp932TextMatcher(const TextNeedle &needle)
    : m_needle(needle), m_table(cp932::TokenTable::instance())
{
}

void Cp932TextMatcher::feed(const unsigned char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = data[i];
        m_holdsSub = m_holdsSub || byte == 0x1A;
        if (m_pendingLead >= 0) {
            const auto lead = static_cast<unsigned char>(m_pendingLead);
            m_pendingLead = -1;
            if (cp932::isTrailByte(byte)) {
                take(m_table.pair(lead, byte));
                continue;
            }
            // This byte is no trail byte, so the lead byte is a character of its own and the byte
            // is still read below: 0x81 0x20 gives two tokens.
            take(m_table.leadAlone(lead));
        }
        if (cp932::isLeadByte(byte))
            m_pendingLead = byte;
        else
            take(m_table.single(byte));
    }
}

void Cp932TextMatcher::finish()
{
    if (m_pendingLead >= 0)
        take(m_table.leadAtEnd(static_cast<unsigned char>(m_pendingLead)));
    m_pendingLead = -1;
}

bool Cp932TextMatcher::found() const
{
    return m_found[m_faulty && !m_holdsSub ? cp932::Marked : cp932::Unmarked];
}

void Cp932TextMatcher::take(const cp932::Token &token)
{
    m_faulty = m_faulty || token.faulty;
    for (int kind : {cp932::Unmarked, cp932::Marked}) {
        const cp932::TokenText &text = token.text[kind];
        for (int i = 0; i < text.length; ++i)
            step(kind, text.units[i]);
    }
}

void Cp932TextMatcher::step(int kind, char16_t unit)
{
    // After a hit, matched equals the needle's length, so another step would compare beyond its
    // last unit.
    if (m_found[kind])
        return;
    const std::u16string &units = m_needle.units;
    int &matched = m_matched[kind];
    while (matched >= 0 && units[size_t(matched)] != unit)
        matched = m_needle.failure[size_t(matched)];
    if (size_t(++matched) == units.size())
        m_found[kind] = true;
}
