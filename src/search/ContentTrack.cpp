#include "search/ContentTrack.h"

#include <algorithm>
#include <cstring>

#include "util/AsciiRun.h"

namespace {

constexpr unsigned char Escape = 0x1B;

// Reads characters from `from` on and compares them, folded, with the
// needle's, in each kind still wanted; true for a kind once all compared
// equal. Stops as soon as every kind is settled.
template <typename Chars>
std::array<bool, 2> matchFrom(Chars chars, const TextNeedle &needle, const unsigned char *from,
                              const unsigned char *end, bool atEnd, std::array<bool, 2> wanted)
{
    const std::u32string &folded = needle.folded;
    const size_t n = folded.size();
    struct Kind {
        TextFold::Stream fold;
        size_t matched;
        bool open;
    };
    std::array<Kind, 2> kinds{Kind{TextFold::Stream(needle.folding), 0, wanted[0]},
                              Kind{TextFold::Stream(needle.folding), 0, Chars::kinds > 1 && wanted[1]}};
    if constexpr (Chars::kinds == 1)
        kinds[0].open = wanted[0] || wanted[1];
    int open = int(kinds[0].open) + int(kinds[1].open);
    const auto compare = [&](Kind &kind, char32_t c) {
        if (!kind.open)
            return;
        if (c != folded[kind.matched] || ++kind.matched == n) {
            kind.open = false;
            --open;
        }
    };
    const auto deliver = [&](int k, char32_t c) {
        Kind &kind = kinds[size_t(k)];
        if (kind.open)
            kind.fold.put(c, [&](char32_t f, int) { compare(kind, f); });
    };
    for (const unsigned char *q = from; q < end && open > 0; ++q)
        chars.put(*q, deliver);
    if (open > 0 && atEnd) {
        chars.finish(deliver);
        for (Kind &kind : kinds)
            kind.fold.finish([&](char32_t f, int) { compare(kind, f); });
    }
    std::array<bool, 2> hits{kinds[0].matched == n, kinds[1].matched == n};
    if constexpr (Chars::kinds == 1)
        hits[1] = hits[0];
    return hits;
}

} // namespace

int cp932LeadParityBefore(const ScanBlock &block, size_t at)
{
    size_t from = at;
    while (from > 0 && cp932::isLeadByte(block.data[from - 1]))
        --from;
    const size_t run = at - from + (from == 0 ? size_t(block.cp932LeadParity) : 0);
    return int(run & 1);
}

// A byte that is no lead byte always ends a character, so only the run of
// lead bytes right before a hit decides: they pair up from its start, and an
// odd one left over takes the hit's first byte when that is a trail byte.
bool atCp932CharacterStart(const ScanBlock &block, size_t at)
{
    return cp932LeadParityBefore(block, at) == 0 || !cp932::isTrailByte(block.data[at]);
}

// In valid EUC-JP a byte below 0xA1 is never inside a character, so in a run
// of 0xA1 to 0xFE bytes characters are pairs from its start, after the one
// or two bytes that an 0x8E or 0x8F in front of it takes. 0 when data[at]
// starts a pair, 1 when it ends one, -1 or -2 inside what 0x8E or 0x8F takes.
int eucJpPhaseAt(const ScanBlock &block, size_t at)
{
    size_t from = at;
    while (from > 0 && eucjp::isCodeByte(block.data[from - 1]))
        --from;
    long long phase = 0;
    if (from == 0) {
        phase = (long long)at + block.eucPhase;
    } else {
        const unsigned char before = block.data[from - 1];
        const int taken = before == eucjp::SingleShift2 ? 1 : before == eucjp::SingleShift3 ? 2 : 0;
        phase = (long long)(at - from) - taken;
    }
    return phase >= 0 ? int(phase & 1) : int(phase);
}

bool atEucJpCharacterStart(const ScanBlock &block, size_t at)
{
    return !eucjp::isCodeByte(block.data[at]) || eucJpPhaseAt(block, at) == 0;
}

ContentTrack::ContentTrack(const TextNeedle &needle, TextEncoding encoding)
    : m_needle(needle), m_form(needle.form(encoding)), m_encoding(encoding)
{
    // UTF-16 text begins after its byte order mark.
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be)
        m_next = 2;
    if (m_form.method == TextNeedle::Method::Stream)
        startStreaming();
}

bool ContentTrack::kindsMayDiffer() const
{
    return m_encoding == TextEncoding::Cp932
        && (m_form.method == TextNeedle::Method::Verify || m_form.method == TextNeedle::Method::Stream);
}

void ContentTrack::takeBytesHit(const ScanBlock &block, size_t at)
{
    const long long offset = block.offsetOf(at);
    bool counts = false;
    switch (m_encoding) {
    case TextEncoding::Utf8:
        // In valid UTF-8 every hit of a whole UTF-8 text starts on a character.
        counts = !(m_needle.utf8StartsWithBom && offset == 0);
        break;
    case TextEncoding::Cp932:
        counts = atCp932CharacterStart(block, at);
        break;
    case TextEncoding::EucJp:
        counts = atEucJpCharacterStart(block, at);
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        counts = offset >= 2 && offset % 2 == 0;
        break;
    case TextEncoding::Iso2022Jp:
        break;
    }
    if (counts)
        m_found = {true, true};
}

void ContentTrack::scan(const ScanBlock &block)
{
    if (m_ruledOut || foundInEveryKind())
        return;
    switch (m_form.method) {
    case TextNeedle::Method::Verify:
        scanCandidates(block);
        break;
    case TextNeedle::Method::Stream:
        stream(block);
        if (block.final)
            finishStreaming();
        break;
    case TextNeedle::Method::Jis:
        if (!block.final)
            scanJis(block);
        else if (m_escaped)
            finishStreaming();
        else
            scanAsciiCandidates(block, block.size);
        break;
    case TextNeedle::Method::Absent:
    case TextNeedle::Method::Bytes:
        break;
    }
}

// Candidates in the last reach - 1 bytes wait for the next block (they stay in
// the buffer), unless this is the last.
void ContentTrack::scanCandidates(const ScanBlock &block)
{
    const size_t from = m_next > block.fileOffset ? size_t(m_next - block.fileOffset) : 0;
    const size_t reach = m_form.reach;
    const size_t limit = block.final ? block.size : (block.size >= reach ? block.size - reach + 1 : 0);
    if (from >= limit)
        return;
    m_next = block.offsetOf(limit);
    const QByteArray &required = m_form.required;
    if (required.isEmpty()) {
        scanStarts(block, from, limit);
        return;
    }
    // Every hit holds the required bytes at most requiredAfter bytes after its
    // start: only the starts just before each place they stand are read from.
    const size_t before = m_form.requiredAfter;
    const unsigned char *end = block.data + block.size;
    size_t scanned = from;
    for (const unsigned char *hit = block.data + from; scanned < limit && !foundInEveryKind(); ++hit) {
        const void *found = ::memmem(hit, size_t(end - hit), required.constData(), size_t(required.size()));
        if (!found)
            return;
        hit = static_cast<const unsigned char *>(found);
        const auto at = size_t(hit - block.data);
        const size_t windowStart = std::max(scanned, at >= before ? at - before : 0);
        const size_t windowEnd = std::min(limit, at + 1);
        if (windowStart < windowEnd) {
            scanStarts(block, windowStart, windowEnd);
            scanned = windowEnd;
        }
    }
}

void ContentTrack::scanStarts(const ScanBlock &block, size_t from, size_t limit)
{
    const unsigned char *dataEnd = block.data + block.size;
    m_form.starts.forEachIn(block.data + from, block.data + limit, [&](const unsigned char *p) {
        if (m_form.mayStartAt(p, dataEnd))
            verifyAt(block, size_t(p - block.data));
        return !foundInEveryKind();
    });
}

void ContentTrack::verifyAt(const ScanBlock &block, size_t at)
{
    const long long offset = block.offsetOf(at);
    const unsigned char *from = block.data + at;
    const unsigned char *end = block.data + block.size;
    const std::array<bool, 2> wanted{!m_found[0], !m_found[1]};
    std::array<bool, 2> hits{false, false};
    switch (m_encoding) {
    case TextEncoding::Utf8:
        hits = matchFrom(encodedchars::Utf8(offset == 0), m_needle, from, end, block.final, wanted);
        break;
    case TextEncoding::Cp932:
        hits = matchFrom(encodedchars::Cp932(), m_needle, from, end, block.final, wanted);
        break;
    case TextEncoding::EucJp:
        hits = matchFrom(encodedchars::EucJp(), m_needle, from, end, block.final, wanted);
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        if (offset < 2 || offset % 2 != 0)
            return;
        hits = matchFrom(encodedchars::Utf16(m_encoding == TextEncoding::Utf16Le), m_needle, from, end, block.final,
                         wanted);
        break;
    case TextEncoding::Iso2022Jp:
        return;
    }
    if (hits[0] || hits[1])
        foundAt(block, at, hits);
}

void ContentTrack::foundAt(const ScanBlock &block, size_t at, std::array<bool, 2> kinds)
{
    if (m_encoding == TextEncoding::Cp932 && !atCp932CharacterStart(block, at))
        return;
    if (m_encoding == TextEncoding::EucJp && !atEucJpCharacterStart(block, at))
        return;
    for (int kind : {0, 1}) {
        if (kinds[size_t(kind)])
            m_found[size_t(kind)] = true;
    }
}

// Until its first escape a JIS text is ASCII and is searched like bytes; from
// the escape on it is read character by character.
void ContentTrack::scanJis(const ScanBlock &block)
{
    const unsigned char *fresh = block.data + block.size - block.fresh;
    if (!asciirun::allBelow0x80(fresh, block.fresh)) {
        m_ruledOut = true;
        return;
    }
    if (m_escaped) {
        stream(block);
        return;
    }
    const void *escape = std::memchr(fresh, Escape, block.fresh);
    if (!escape) {
        scanAsciiCandidates(block, block.size);
        return;
    }
    const auto at = size_t(static_cast<const unsigned char *>(escape) - block.data);
    scanAsciiCandidates(block, at);
    if (foundInEveryKind())
        return;
    // A hit may begin before the escape: the characters just before it go
    // through the stream first (all ASCII, and the block keeps enough of them).
    m_escaped = true;
    startStreaming();
    m_next = block.offsetOf(at - std::min(at, m_needle.folded.size() - 1));
    stream(block);
}

// Hits of the ASCII bytes that lie wholly before `end`; those that would
// run past it are the stream's (after an escape) or the next block's.
void ContentTrack::scanAsciiCandidates(const ScanBlock &block, size_t end)
{
    const size_t n = m_needle.folded.size();
    const size_t from = m_next > block.fileOffset ? size_t(m_next - block.fileOffset) : 0;
    const size_t limit = end >= n ? end - n + 1 : 0;
    if (from >= limit)
        return;
    const unsigned char *last = block.data + limit;
    for (const unsigned char *p = m_form.starts.findIn(block.data + from, last); p < last;
         p = m_form.starts.findIn(p + 1, last)) {
        size_t i = 0;
        while (i < n && TextFold::foldCharacter(p[i], m_needle.folding) == m_needle.folded[i])
            ++i;
        if (i == n) {
            m_found = {true, true};
            return;
        }
    }
    m_next = block.offsetOf(limit);
}

void ContentTrack::startStreaming()
{
    Streaming streaming{encodedchars::Jis(), {TextFold::Stream(m_needle.folding), TextFold::Stream(m_needle.folding)}};
    switch (m_encoding) {
    case TextEncoding::Utf8:
        streaming.chars = encodedchars::Utf8(true);
        break;
    case TextEncoding::Cp932:
        streaming.chars = encodedchars::Cp932();
        break;
    case TextEncoding::EucJp:
        streaming.chars = encodedchars::EucJp();
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        streaming.chars = encodedchars::Utf16(m_encoding == TextEncoding::Utf16Le);
        break;
    case TextEncoding::Iso2022Jp:
        break;
    }
    m_streaming = std::move(streaming);
}

void ContentTrack::stream(const ScanBlock &block)
{
    const size_t from = m_next > block.fileOffset ? size_t(m_next - block.fileOffset) : 0;
    Streaming &streaming = *m_streaming;
    std::visit(
        [&](auto &chars) {
            const auto deliver = [&](int kind, char32_t c) {
                streaming.folds[size_t(kind)].put(c, [&](char32_t folded, int) { stepMatch(kind, folded); });
            };
            for (size_t i = from; i < block.size && !foundInEveryKind(); ++i)
                chars.put(block.data[i], deliver);
        },
        streaming.chars);
    m_next = std::max(m_next, block.offsetOf(block.size));
}

void ContentTrack::finishStreaming()
{
    Streaming &streaming = *m_streaming;
    std::visit(
        [&](auto &chars) {
            const auto deliver = [&](int kind, char32_t c) {
                streaming.folds[size_t(kind)].put(c, [&](char32_t folded, int) { stepMatch(kind, folded); });
            };
            chars.finish(deliver);
        },
        streaming.chars);
    for (int kind : {0, 1})
        streaming.folds[size_t(kind)].finish([&](char32_t folded, int) { stepMatch(kind, folded); });
}

void ContentTrack::stepMatch(int kind, char32_t folded)
{
    if (m_found[size_t(kind)])
        return;
    const std::u32string &wanted = m_needle.folded;
    int &matched = m_streaming->matched[size_t(kind)];
    while (matched >= 0 && wanted[size_t(matched)] != folded)
        matched = m_needle.failure[size_t(matched)];
    if (size_t(++matched) == wanted.size())
        markFound(kind);
}

// A decoder with one kind reads the file the same in both.
void ContentTrack::markFound(int kind)
{
    const bool twoKinds = std::visit([](const auto &chars) { return std::decay_t<decltype(chars)>::kinds > 1; },
                                     m_streaming->chars);
    if (twoKinds)
        m_found[size_t(kind)] = true;
    else
        m_found = {true, true};
}
