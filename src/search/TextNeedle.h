#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "search/ByteScan.h"
#include "search/TextMatching.h"

// A text to look for in files, folded as asked, with the ways a search over
// raw bytes finds it in each encoding tried. Made once per search and only
// read after that, from any number of threads.
struct TextNeedle {
    explicit TextNeedle(const QString &text, const TextMatching &matching = {});

    enum class Method {
        Absent, // no text in this encoding holds it
        Bytes,  // it has exactly one byte form: look for those bytes
        Verify, // find the bytes a hit may begin with, then read on from each
        Stream, // read every character (a hit may begin in the middle of one)
        Jis     // as Verify until the first escape, then as Stream
    };
    struct Form {
        Method method = Method::Absent;
        QByteArray bytes; // Bytes
        ByteSet starts;   // Verify, and Jis before its first escape
        size_t reach = 0; // Verify: bytes read from a start at most
    };

    const Form &form(TextEncoding encoding) const { return forms[size_t(encoding)]; }

    bool empty = true;
    TextFolding folding;
    TextEncodings encodings;
    std::u32string folded;     // the text's characters, folded
    std::vector<int> failure;  // Knuth-Morris-Pratt table over folded
    std::array<Form, 6> forms; // by TextEncoding
    // A UTF-8 hit at the very start of a file would only be the byte order
    // mark, which the decoded text drops.
    bool utf8StartsWithBom = false;
    // How many bytes of one block the search needs to keep for the next.
    size_t keep = 0;
};
