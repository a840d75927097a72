#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "util/TextFold.h"

// A file-name pattern: "*" any run, "?" one character, "#" one digit,
// "[list]" and "[!list]" one character in or not in the list, anything else
// itself. Both the pattern and the names are upper-cased before matching, and
// the whole name must match. With a folding, both are also folded after
// upper-casing (ｶﾞ = ガ = が); the pattern's own characters (* ? # [ ] ! -)
// keep their meaning only in their ASCII forms. Matching costs at most name
// length x pattern length steps, whatever the pattern.
class NamePattern {
public:
    explicit NamePattern(const QString &pattern, TextFolding folding = {});

    bool matches(const QString &name) const;
    // True for "*", "**" and the like: every name matches.
    bool matchesEverything() const { return m_matchesEverything; }

private:
    struct Range {
        char32_t low;
        char32_t high;
    };
    struct Element {
        enum Kind { AnyRun, AnyOne, Digit, List, Literal };
        Kind kind = Literal;
        char32_t literal = 0;
        bool negated = false;
        int firstRange = 0; // into m_ranges
        int rangeCount = 0;
    };

    void compile(std::u32string_view pattern);
    size_t compileList(std::u32string_view pattern, size_t open);
    bool elementMatches(const Element &element, char32_t c) const;
    bool matchesUpperName(std::u32string_view name) const;
    void fold(std::u32string &text) const;
    static void joinSoundMarks(std::u32string &text);
    void foldElements();

    std::vector<Element> m_elements;
    std::vector<Range> m_ranges;
    bool m_matchesEverything = false;
    TextFolding m_folding;
    // Reused for each name so that matching a name allocates nothing.
    mutable std::u32string m_nameBuffer;
};
