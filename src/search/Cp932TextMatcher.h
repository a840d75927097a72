#pragma once

#include <cstddef>

#include "search/Cp932Tokens.h"
#include "search/TextNeedle.h"

// Looks for a text in code page 932 bytes fed in pieces by decoding them one
// character at a time, for texts whose characters have several byte forms.
// How faulty bytes read is known only at the end of the file, so the text is
// followed in both kinds of file at once.
class Cp932TextMatcher {
public:
    explicit Cp932TextMatcher(const TextNeedle &needle);

    void feed(const unsigned char *data, size_t size);
    // The bytes have ended; a lead byte left waiting is decoded as the last.
    void finish();
    // Found in the file, whichever kind it turns out to be.
    bool foundInAnyKind() const { return m_found[0] && m_found[1]; }
    // Found in the file as it was (call after finish).
    bool found() const;

private:
    void take(const cp932::Token &token);
    void step(int kind, char16_t unit);

    const TextNeedle &m_needle;
    const cp932::TokenTable &m_table;
    int m_matched[2] = {0, 0};
    bool m_found[2] = {false, false};
    int m_pendingLead = -1;
    bool m_faulty = false;
    bool m_holdsSub = false; // a 0x1A byte
};
