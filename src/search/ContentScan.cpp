/*
 * Searches a file's raw bytes for the needle in several encodings at once and settles which of the
 * answers counts. The caller alternates space() and take(), or calls feed(), and ends with
 * finish() if the answer is still open. take() runs the shared byte searches first, then lets the
 * tracks scan the same block, then weighs what they found. The detector reads the buffer only when
 * the tracks' answers call for it or before bytes are dropped. Asking for space() after a block
 * moves the kept tail to the front, so the pointer must be fetched anew for each block.
 */
#include "search/ContentScan.h"

#include <algorithm>
#include <cstring>

namespace {

// The asked encodings take their places in m_tracks in this order. The arrays have encodingCount
// places, so an encoding added here needs that raised too.
constexpr TextEncoding everyEncoding[] = {TextEncoding::Utf8,      TextEncoding::Cp932,   TextEncoding::EucJp,
                                          TextEncoding::Iso2022Jp, TextEncoding::Utf16Le, TextEncoding::Utf16Be};

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

} // namespace

ContentScan::ContentScan(const TextNeedle &needle, std::vector<unsigned char> &buffer, size_t blockSize)
    : m_needle(needle), m_buffer(buffer), m_blockSize(std::max<size_t>(blockSize, 1)),
      m_detector(needle.encodings, false)
{
    // The carry is at most keep bytes, so carry and block together fit and the buffer is not
    // resized during the scan. A longer buffer from an earlier scan stays as it is.
    if (m_buffer.size() < m_blockSize + m_needle.keep)
        m_buffer.resize(m_blockSize + m_needle.keep);
    bool kindsMayDiffer = false;
    for (TextEncoding encoding : everyEncoding) {
        if (!needle.encodings.has(encoding))
            continue;
        const auto place = quint8(m_trackCount);
        ContentTrack &track = m_tracks[m_trackCount++].emplace(needle, encoding);
        kindsMayDiffer = kindsMayDiffer || track.kindsMayDiffer();
        const TextNeedle::Form &form = needle.form(encoding);
        if (form.method != TextNeedle::Method::Bytes)
            continue;
        // One search serves every encoding the needle has the same bytes in.
        size_t g = 0;
        // An ASCII needle searched as bytes is the same in UTF-8, code page 932 and EUC-JP, so
        // those three tracks share one group and one memmem pass.
        while (g < m_groupCount && *m_groups[g].bytes != form.bytes)
            ++g;
        if (g == m_groupCount)
            m_groups[m_groupCount++] = {&form.bytes, {}, 0};
        m_groups[g].tracks[m_groups[g].count++] = place;
    }
    if (kindsMayDiffer)
        m_detector = EncodingDetector(needle.encodings, true);
}

ContentScan::~ContentScan() = default;

unsigned char *ContentScan::space()
{
    // With nothing taken since the last call, nothing moves, so asking twice is harmless.
    if (m_taken > 0)
        startNextBlock();
    return m_buffer.data() + m_carry;
}

ScanBlock ContentScan::currentBlock(bool final) const
{
    ScanBlock block;
    block.data = m_buffer.data();
    block.size = m_carry + m_taken;
    block.fresh = m_taken;
    block.fileOffset = m_bufferStart;
    block.final = final;
    block.cp932LeadParity = m_cp932LeadParity;
    block.eucPhase = m_eucPhase;
    return block;
}

ContentScan::Answer ContentScan::take(size_t got)
{
    m_taken = got;
    // Must run before m_seen grows, as it takes m_seen for the offset of the first new byte.
    noteStart(m_buffer.data() + m_carry, got);
    m_seen += (long long)got;
    const ScanBlock block = currentBlock(false);
    for (size_t g = 0; g < m_groupCount; ++g)
        searchBytes(m_groups[g], block);
    forEachTrack([&](ContentTrack &track) {
        if (inTheRunning(track))
            track.scan(block);
    });
    return answerSoFar();
}

ContentScan::Answer ContentScan::feed(QByteArrayView bytes)
{
    Answer answer = Answer::Open;
    for (qsizetype done = 0; done < bytes.size() && answer == Answer::Open;) {
        const size_t got = std::min(spaceSize(), size_t(bytes.size() - done));
        std::memcpy(space(), bytes.data() + done, got);
        done += qsizetype(got);
        answer = take(got);
    }
    return answer;
}

// The byte order mark of UTF-16 settles the file at once.
void ContentScan::noteStart(const unsigned char *fresh, size_t got)
{
    // The first two bytes may come in separate blocks: if the first holds one byte, the next call
    // has before == 1 and fills m_start[1]. The test below passes only in the call that brings the
    // second byte. A file shorter than that rules no track out here.
    const long long before = m_seen;
    for (size_t i = 0; i < got && before + (long long)i < 2; ++i)
        m_start[before + (long long)i] = fresh[i];
    if (!m_needle.encodings.has(TextEncodings::Utf16) || before >= 2 || before + (long long)got < 2)
        return;
    const bool little = m_start[0] == 0xFF && m_start[1] == 0xFE;
    const bool big = m_start[0] == 0xFE && m_start[1] == 0xFF;
    forEachTrack([&](ContentTrack &track) {
        const TextEncoding encoding = track.encoding();
        const bool fits = (little && encoding == TextEncoding::Utf16Le) || (big && encoding == TextEncoding::Utf16Be)
            || (!little && !big && !isUtf16(encoding));
        if (!fits)
            track.ruleOut();
    });
}

void ContentScan::searchBytes(const BytesGroup &group, const ScanBlock &block)
{
    const auto first = group.tracks.begin();
    const auto last = first + std::ptrdiff_t(group.count);
    const auto open = [&] {
        return std::any_of(first, last, [&](quint8 place) {
            const ContentTrack &track = *m_tracks[place];
            return !track.foundInEveryKind() && inTheRunning(track);
        });
    };
    const QByteArray &bytes = *group.bytes;
    const unsigned char *end = block.data + block.size;
    // A hit may be refused by a track because it starts inside a character, so the search goes on
    // one byte further, not past the whole hit, and overlapping places are tried too. It ends once
    // no track of the group still needs a hit.
    for (const unsigned char *hit = block.data; open();) {
        const void *found = ::memmem(hit, size_t(end - hit), bytes.constData(), size_t(bytes.size()));
        if (!found)
            return;
        hit = static_cast<const unsigned char *>(found);
        std::for_each(first, last, [&](quint8 place) {
            ContentTrack &track = *m_tracks[place];
            if (!track.foundInEveryKind() && inTheRunning(track))
                track.takeBytesHit(block, size_t(hit - block.data));
        });
        ++hit;
    }
}

bool ContentScan::inTheRunning(const ContentTrack &track) const
{
    return !track.ruledOut() && (!m_detectorRead || m_detector.mayBe(track.encoding()));
}

// Found when every encoding still in the running found the needle and some
// encoding surely takes the file (code page 932 takes any); not found when
// none of them can.
ContentScan::Answer ContentScan::answerFromTracks() const
{
    // allFound also stays true when no track is left, so anyOpen has to be tested first. An Absent
    // track still in the running keeps allFound false and the answer open. With UTF-8 alone asked,
    // a hit stays open too, since the detector may yet find no encoding for the file.
    bool allFound = true;
    bool anyOpen = false;
    bool utf16Settled = false;
    forEachTrack([&](const ContentTrack &track) {
        if (!inTheRunning(track))
            return;
        utf16Settled = utf16Settled || (isUtf16(track.encoding()) && m_seen >= 2);
        allFound = allFound && track.foundInEveryKind();
        anyOpen = anyOpen || track.method() != TextNeedle::Method::Absent;
    });
    if (!anyOpen)
        return Answer::NotFound;
    if (allFound && (m_needle.encodings.has(TextEncodings::Cp932) || utf16Settled))
        return Answer::Found;
    return Answer::Open;
}

ContentScan::Answer ContentScan::answerSoFar()
{
    const Answer answer = answerFromTracks();
    if (answer != Answer::Open)
        return answer;
    bool someFound = false;
    forEachTrack([&](const ContentTrack &track) { someFound = someFound || (inTheRunning(track) && track.foundInSomeKind()); });
    if (!someFound)
        return Answer::Open;
    // Some encodings found it and others did not: what the file is decides.
    feedDetector();
    return answerFromTracks();
}

// Gives the detector only bytes it has not read. After a first block of 1000 bytes with 10 kept,
// the buffer starts at 990; a second block of 1000 makes end 2000, and reading resumes at index
// 1000 - 990 = 10.
void ContentScan::feedDetector()
{
    const long long end = m_bufferStart + (long long)(m_carry + m_taken);
    if (m_detected < end) {
        const size_t from = size_t(m_detected - m_bufferStart);
        m_detector.feed(m_buffer.data() + from, size_t(end - m_detected));
        m_detected = end;
    }
    m_detectorRead = true;
}

bool ContentScan::finish()
{
    // The last block, or just the kept tail if space() was asked for since, is scanned again as
    // final, so that tracks also try the starts they held back. Plain byte searches need no second
    // pass.
    const ScanBlock block = currentBlock(true);
    forEachTrack([&](ContentTrack &track) {
        if (inTheRunning(track))
            track.scan(block);
    });
    bool anyFound = false;
    bool allFound = true;
    forEachTrack([&](const ContentTrack &track) {
        if (!inTheRunning(track))
            return;
        anyFound = anyFound || track.foundInSomeKind();
        allFound = allFound && track.foundInEveryKind();
    });
    if (!anyFound)
        return false;
    if (allFound && m_needle.encodings.has(TextEncodings::Cp932))
        return true;
    return decide();
}

bool ContentScan::decide()
{
    // The last block may not have reached the detector yet. Only the track of the encoding it
    // names counts, and hits in other encodings are dropped; the kind matters for code page 932
    // alone.
    feedDetector();
    const std::optional<TextEncoding> encoding = m_detector.finish();
    if (!encoding)
        return false;
    const int kind = *encoding == TextEncoding::Cp932 ? m_detector.cp932Kind() : cp932::Unmarked;
    bool found = false;
    forEachTrack([&](const ContentTrack &track) { found = found || (track.encoding() == *encoding && track.found(kind)); });
    return found;
}

void ContentScan::startNextBlock()
{
    // The detector has to read the block before keepTail overwrites it.
    feedDetector();
    keepTail(m_carry + m_taken);
    m_taken = 0;
}

void ContentScan::keepTail(size_t size)
{
    // With 1000 bytes in the buffer and keep at 8, start is 992: the last 8 bytes move to the
    // front and m_bufferStart grows by 992. If no more than keep bytes are there, start is 0 and
    // all stay.
    const size_t kept = std::min(size, m_needle.keep);
    const size_t start = size - kept;
    ScanBlock block = currentBlock(false);
    block.size = size;
    // Both are worked out before the move, while the bytes in front of start are still there. A
    // lone lead byte just before start gives parity 1, which later tells that a trail byte at the
    // buffer's front belongs to it.
    m_cp932LeadParity = cp932LeadParityBefore(block, start);
    m_eucPhase = eucJpPhaseAt(block, start);
    std::memmove(m_buffer.data(), m_buffer.data() + start, kept);
    m_bufferStart += (long long)start;
    m_carry = kept;
}
