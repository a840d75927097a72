#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "search/ContentTrack.h"
#include "search/TextNeedle.h"
#include "util/EncodingDetector.h"

// Decides, for one file read in blocks, whether its decoded text holds the
// needle: the text as the encoding EncodingDetector finds for the file reads
// it. Each encoding tried follows the needle through the raw bytes at once
// (ContentTrack); the file's encoding matters only when they answer
// differently, so the detector reads a block only then or when the block is
// about to be dropped, and a file of one block that no encoding finds the
// needle in is never examined further. Each block is read into space(); a few
// bytes of the block before stay in front of it so that a hit across the seam
// is seen.
class ContentScan {
public:
    enum class Answer { Open, Found, NotFound };

    // The buffer is reused from file to file; it grows to blockSize plus the
    // bytes kept between blocks.
    ContentScan(const TextNeedle &needle, std::vector<unsigned char> &buffer, size_t blockSize);
    ~ContentScan();

    // Where the next block goes, at most spaceSize() bytes; ask before each block.
    unsigned char *space();
    size_t spaceSize() const { return m_blockSize; }
    // Takes the got bytes just put into space(); Found or NotFound once the
    // rest of the file cannot change the answer.
    Answer take(size_t got);
    // Copies bytes in through space() and take(), for contents that arrive in
    // pieces of any size (an archive entry read from its plugin).
    Answer feed(QByteArrayView bytes);
    // The answer for a file that ended after the last block taken.
    bool finish();

private:
    static constexpr size_t encodingCount = 6;
    // The tracks (by their place in m_tracks) that look for the same bytes.
    struct BytesGroup {
        const QByteArray *bytes;
        std::array<quint8, encodingCount> tracks;
        quint8 count;
    };

    template <typename Visit>
    void forEachTrack(Visit &&visit)
    {
        for (size_t i = 0; i < m_trackCount; ++i)
            visit(*m_tracks[i]);
    }
    template <typename Visit>
    void forEachTrack(Visit &&visit) const
    {
        for (size_t i = 0; i < m_trackCount; ++i)
            visit(static_cast<const ContentTrack &>(*m_tracks[i]));
    }
    ScanBlock currentBlock(bool final) const;
    void noteStart(const unsigned char *fresh, size_t got);
    void searchBytes(const BytesGroup &group, const ScanBlock &block);
    bool inTheRunning(const ContentTrack &track) const;
    Answer answerSoFar();
    Answer answerFromTracks() const;
    void feedDetector();
    bool decide();
    void startNextBlock();
    void keepTail(size_t size);

    const TextNeedle &m_needle;
    std::vector<unsigned char> &m_buffer;
    size_t m_blockSize;
    size_t m_carry = 0;          // bytes in front of space()
    size_t m_taken = 0;          // bytes of the last block, still in the buffer
    long long m_bufferStart = 0; // file offset of the buffer's first byte
    long long m_seen = 0;        // bytes of the file so far
    int m_cp932LeadParity = 0;   // see ScanBlock
    int m_eucPhase = 0;
    unsigned char m_start[2] = {0, 0};

    // Kept in place, so that a file costs no allocation.
    std::array<std::optional<ContentTrack>, encodingCount> m_tracks;
    size_t m_trackCount = 0;
    std::array<BytesGroup, encodingCount> m_groups; // the first m_groupCount set
    size_t m_groupCount = 0;
    EncodingDetector m_detector;
    long long m_detected = 0; // bytes the detector has read
    bool m_detectorRead = false;
};
