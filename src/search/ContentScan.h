#pragma once

#include <cstddef>
#include <vector>

#include "search/Cp932TextMatcher.h"
#include "search/TextNeedle.h"
#include "search/Utf8Validator.h"

// Decides, for one file read in blocks, whether its decoded text holds the
// needle: UTF-8 hits count when the whole file is valid UTF-8, code page 932
// hits (on a character boundary) when it is not. Each block is read into
// space(); a few bytes of the block before stay in front of it so that a hit
// across the seam is seen.
//
// Whether the file is valid UTF-8 matters only when one kind of hit is there
// and the other is not, so a block is checked only when that happens or when
// it is about to be dropped; a file of one block without the needle is never
// checked at all.
class ContentScan {
public:
    enum class Answer { Open, Found, NotFound };

    // The buffer is reused from file to file; it grows to blockSize plus the
    // bytes kept between blocks.
    ContentScan(const TextNeedle &needle, std::vector<unsigned char> &buffer, size_t blockSize);

    // Where the next block goes, at most spaceSize() bytes; ask before each block.
    unsigned char *space();
    size_t spaceSize() const { return m_blockSize; }
    // Takes the got bytes just put into space(); Found or NotFound once the
    // rest of the file cannot change the answer.
    Answer take(size_t got);
    // The answer for a file that ended after the last block taken.
    bool finish();

private:
    Answer answerSoFar();
    void checkUtf8();
    void startNextBlock();
    void searchBoth(const unsigned char *data, size_t size);
    void searchUtf8(const unsigned char *data, size_t size);
    void searchCp932(const unsigned char *data, size_t size);
    bool countsAsUtf8(size_t at) const;
    bool atCharacterStart(const unsigned char *data, size_t at) const;
    int leadParityBefore(const unsigned char *data, size_t at) const;
    void keepTail(size_t size);

    const TextNeedle &m_needle;
    std::vector<unsigned char> &m_buffer;
    size_t m_blockSize;
    size_t m_carry = 0;          // bytes in front of space()
    size_t m_taken = 0;          // bytes of the last block, still in the buffer
    bool m_takenChecked = true;  // whether they went through the UTF-8 check
    long long m_bufferStart = 0; // file offset of the buffer's first byte
    int m_leadParity = 0;        // parity of the lead bytes running up to it
    Utf8Validator m_utf8;
    Cp932TextMatcher m_characters;
    bool m_utf8Hit = false;
    bool m_cp932Hit = false;
};
