#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstddef>
#include <cstring>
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
    // The bytes of a character (or the start of one) that a hit may begin
    // with, also as the masked value of four bytes read little-endian.
    struct Prefix {
        std::array<unsigned char, 4> bytes{};
        quint8 length = 0;
        quint32 value = 0;
        quint32 mask = 0;
    };
    struct Form {
        Method method = Method::Absent;
        QByteArray bytes;             // Bytes
        ByteSet starts;               // Verify, and Jis before its first escape
        std::vector<Prefix> prefixes; // Verify: empty when too many to be worth trying first
        size_t reach = 0;             // Verify: bytes read from a start at most
        // Verify: bytes every hit holds (the longest run of its characters
        // that have one byte form each), or nothing, and how many bytes at
        // most a hit has before them.
        QByteArray required;
        size_t requiredAfter = 0;

        // Whether data (up to end) begins with one of the prefixes, which
        // weeds out most starts before the full reading.
        bool mayStartAt(const unsigned char *data, const unsigned char *end) const
        {
            if (prefixes.empty())
                return true;
            if (end - data >= 4) {
                quint32 word;
                std::memcpy(&word, data, sizeof word);
                word = qFromLittleEndian(word);
                for (const Prefix &prefix : prefixes) {
                    if ((word & prefix.mask) == prefix.value)
                        return true;
                }
                return false;
            }
            for (const Prefix &prefix : prefixes) {
                if (end - data >= prefix.length && std::memcmp(data, prefix.bytes.data(), prefix.length) == 0)
                    return true;
            }
            return false;
        }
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
