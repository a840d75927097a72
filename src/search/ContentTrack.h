#pragma once

#include <array>
#include <cstddef>
#include <variant>

#include "search/EncodedChars.h"
#include "search/TextNeedle.h"
#include "util/TextFold.h"

// Where one block of a file lies in the scan's buffer: data[0, size) holds
// the file's bytes from fileOffset on, the last `fresh` of them new.
struct ScanBlock {
    const unsigned char *data = nullptr;
    size_t size = 0;
    size_t fresh = 0;
    long long fileOffset = 0;
    bool final = false; // nothing follows: characters cut off here are cut off for good
    // Of the bytes before data[0]: the parity of the code page 932 lead bytes
    // running up to it, and where EUC-JP characters start in a run of 0xA1 to
    // 0xFE bytes reaching it (see ContentScan::keepTail).
    int cp932LeadParity = 0;
    int eucPhase = 0;

    long long offsetOf(size_t at) const { return fileOffset + (long long)at; }
};

// Whether a hit at data[at] starts on a character of the encoding, for the
// encodings whose trail bytes may look like the start of a character.
bool atCp932CharacterStart(const ScanBlock &block, size_t at);
bool atEucJpCharacterStart(const ScanBlock &block, size_t at);
int cp932LeadParityBefore(const ScanBlock &block, size_t at);
int eucJpPhaseAt(const ScanBlock &block, size_t at);

// One encoding's search through a file, block by block, by its needle form:
// found[kind] once the text is found as the encoding reads the file (code
// page 932 reads it in two kinds, the others the same in both).
class ContentTrack {
public:
    ContentTrack(const TextNeedle &needle, TextEncoding encoding);

    TextEncoding encoding() const { return m_encoding; }
    TextNeedle::Method method() const { return m_form.method; }
    bool found(int kind) const { return m_found[size_t(kind)]; }
    bool foundInEveryKind() const { return m_found[0] && m_found[1]; }
    bool foundInSomeKind() const { return m_found[0] || m_found[1]; }
    // Ruled out by what the track saw itself (a JIS track seeing a byte above 0x7F).
    bool ruledOut() const { return m_ruledOut; }
    void ruleOut() { m_ruledOut = true; }
    // Whether the two kinds of code page 932 may answer differently.
    bool kindsMayDiffer() const;

    // A hit of the Bytes form at data[at]: counts when it starts a character.
    void takeBytesHit(const ScanBlock &block, size_t at);
    // Looks through the new bytes (and candidates left from the last block);
    // a final block ends the file (its bytes were scanned already).
    void scan(const ScanBlock &block);

private:
    struct Streaming {
        std::variant<encodedchars::Utf8, encodedchars::Cp932, encodedchars::EucJp, encodedchars::Utf16,
                     encodedchars::Jis>
            chars;
        std::array<TextFold::Stream, 2> folds;
        std::array<int, 2> matched{0, 0};
    };

    void scanCandidates(const ScanBlock &block);
    void scanStarts(const ScanBlock &block, size_t from, size_t limit);
    void verifyAt(const ScanBlock &block, size_t at);
    void foundAt(const ScanBlock &block, size_t at, std::array<bool, 2> kinds);
    void scanJis(const ScanBlock &block);
    void scanAsciiCandidates(const ScanBlock &block, size_t end);
    void startStreaming();
    void stream(const ScanBlock &block);
    void finishStreaming();
    void stepMatch(int kind, char32_t folded);
    void markFound(int kind);

    const TextNeedle &m_needle;
    const TextNeedle::Form &m_form;
    TextEncoding m_encoding;
    std::array<bool, 2> m_found{false, false};
    bool m_ruledOut = false;
    long long m_next = 0;      // file offset: the next candidate, or the next byte to stream
    bool m_escaped = false;    // JIS: past its first escape, streaming
    std::optional<Streaming> m_streaming;
};
