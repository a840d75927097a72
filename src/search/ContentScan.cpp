#include "search/ContentScan.h"

#include <algorithm>
#include <cstring>

#include "search/Cp932Tokens.h"

namespace {

const unsigned char *findBytes(const unsigned char *data, size_t size, const QByteArray &needle)
{
    const void *hit = ::memmem(data, size, needle.constData(), size_t(needle.size()));
    return static_cast<const unsigned char *>(hit);
}

} // namespace

ContentScan::ContentScan(const TextNeedle &needle, std::vector<unsigned char> &buffer, size_t blockSize)
    : m_needle(needle), m_buffer(buffer), m_blockSize(std::max<size_t>(blockSize, 1)), m_characters(needle)
{
    if (m_buffer.size() < m_blockSize + m_needle.keep)
        m_buffer.resize(m_blockSize + m_needle.keep);
}

unsigned char *ContentScan::space()
{
    if (m_taken > 0)
        startNextBlock();
    return m_buffer.data() + m_carry;
}

ContentScan::Answer ContentScan::take(size_t got)
{
    const unsigned char *data = m_buffer.data();
    const size_t size = m_carry + got;
    m_taken = got;
    m_takenChecked = false;
    if (m_needle.cp932Form == TextNeedle::Cp932Form::Characters && !m_cp932Hit) {
        m_characters.feed(data + m_carry, got);
        m_cp932Hit = m_characters.foundInAnyKind();
    }
    if (m_needle.sameBytes) {
        searchBoth(data, size);
    } else {
        if (m_needle.utf8 && !m_utf8Hit && m_utf8.validSoFar())
            searchUtf8(data, size);
        if (m_needle.cp932Form == TextNeedle::Cp932Form::Bytes && !m_cp932Hit)
            searchCp932(data, size);
    }
    return answerSoFar();
}

bool ContentScan::finish()
{
    if (m_needle.cp932Form == TextNeedle::Cp932Form::Characters && !m_cp932Hit) {
        m_characters.finish();
        m_cp932Hit = m_characters.found();
    }
    if (m_utf8Hit == m_cp932Hit)
        return m_utf8Hit;
    checkUtf8();
    return m_utf8.validAtEnd() ? m_utf8Hit : m_cp932Hit;
}

ContentScan::Answer ContentScan::answerSoFar()
{
    if (m_utf8Hit && m_cp932Hit)
        return Answer::Found;
    if (m_utf8Hit != m_cp932Hit)
        checkUtf8();
    if (!m_utf8.validSoFar()) {
        if (m_cp932Hit)
            return Answer::Found;
        return m_needle.cp932Form == TextNeedle::Cp932Form::Absent ? Answer::NotFound : Answer::Open;
    }
    if (!m_needle.utf8 && m_needle.cp932Form == TextNeedle::Cp932Form::Absent)
        return Answer::NotFound;
    return Answer::Open;
}

void ContentScan::checkUtf8()
{
    if (m_takenChecked)
        return;
    m_utf8.feed(m_buffer.data() + m_carry, m_taken);
    m_takenChecked = true;
}

void ContentScan::startNextBlock()
{
    checkUtf8();
    keepTail(m_carry + m_taken);
    m_taken = 0;
}

// The needle is the same in both forms (plain ASCII, say): one pass, and the
// first hit on a character boundary settles it whatever the file turns out to be.
void ContentScan::searchBoth(const unsigned char *data, size_t size)
{
    const QByteArray &bytes = m_needle.cp932Bytes;
    for (const unsigned char *hit = data; !m_cp932Hit;) {
        hit = findBytes(hit, size_t(data + size - hit), bytes);
        if (!hit)
            return;
        const size_t at = size_t(hit - data);
        m_utf8Hit = m_utf8Hit || countsAsUtf8(at);
        m_cp932Hit = atCharacterStart(data, at);
        ++hit;
    }
}

void ContentScan::searchUtf8(const unsigned char *data, size_t size)
{
    for (const unsigned char *hit = data; !m_utf8Hit;) {
        hit = findBytes(hit, size_t(data + size - hit), *m_needle.utf8);
        if (!hit)
            return;
        m_utf8Hit = countsAsUtf8(size_t(hit - data));
        ++hit;
    }
}

void ContentScan::searchCp932(const unsigned char *data, size_t size)
{
    for (const unsigned char *hit = data; !m_cp932Hit;) {
        hit = findBytes(hit, size_t(data + size - hit), m_needle.cp932Bytes);
        if (!hit)
            return;
        m_cp932Hit = atCharacterStart(data, size_t(hit - data));
        ++hit;
    }
}

// In valid UTF-8 every hit of a whole UTF-8 text starts on a character.
bool ContentScan::countsAsUtf8(size_t at) const
{
    return !(m_needle.utf8StartsWithBom && m_bufferStart + (long long)at == 0);
}

// A byte that is no lead byte always ends a character, so only the run of
// lead bytes right before a hit decides: they pair up from its start, and an
// odd one left over takes the hit's first byte when that is a trail byte.
bool ContentScan::atCharacterStart(const unsigned char *data, size_t at) const
{
    return leadParityBefore(data, at) == 0 || !cp932::isTrailByte(data[at]);
}

int ContentScan::leadParityBefore(const unsigned char *data, size_t at) const
{
    size_t from = at;
    while (from > 0 && cp932::isLeadByte(data[from - 1]))
        --from;
    const size_t run = at - from + (from == 0 ? size_t(m_leadParity) : 0);
    return int(run & 1);
}

void ContentScan::keepTail(size_t size)
{
    const size_t kept = std::min(size, m_needle.keep);
    const size_t start = size - kept;
    m_leadParity = leadParityBefore(m_buffer.data(), start);
    std::memmove(m_buffer.data(), m_buffer.data() + start, kept);
    m_bufferStart += (long long)start;
    m_carry = kept;
}
