#pragma once

#include <cstddef>

// Tells whether a byte stream fed in pieces is valid UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF), the same judgement as
// QByteArrayView::isValidUtf8 over the whole stream.
class Utf8Validator {
public:
    void feed(const unsigned char *data, size_t size);
    // Nothing invalid so far; a sequence cut at the end of the last piece may
    // still complete.
    bool validSoFar() const { return !m_invalid; }
    // The whole stream, now ended, was valid.
    bool validAtEnd() const { return !m_invalid && m_need == 0; }
    // The stream, now ended, is read as UTF-8 text: valid, or valid but for a
    // last character cut off, as a log cut while it was written is. The one
    // place that says so; that character is left out of the text.
    bool countsAsUtf8() const { return !m_invalid; }

private:
    size_t skipCommonSequences(const unsigned char *data, size_t size) const;
    void startSequence(unsigned char lead);

    int m_need = 0; // continuation bytes still to come
    unsigned char m_low = 0x80; // range of the next continuation byte
    unsigned char m_high = 0xBF;
    bool m_invalid = false;
};
