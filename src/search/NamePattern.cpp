#include "search/NamePattern.h"

#include <algorithm>

namespace {

// Code points of a text; a lone surrogate stands for itself.
void appendCodePoints(QStringView text, std::u32string &out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
}

// Most names are ASCII; upper-case those without building a QString.
bool appendUpperAscii(QStringView text, std::u32string &out)
{
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return false;
        out.push_back(unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit);
    }
    return true;
}

// True when the text was all ASCII.
bool upperCodePoints(QStringView text, std::u32string &out)
{
    out.clear();
    if (appendUpperAscii(text, out))
        return true;
    out.clear();
    appendCodePoints(text.toString().toUpper(), out);
    return false;
}

} // namespace

NamePattern::NamePattern(const QString &pattern, TextFolding folding) : m_folding(folding)
{
    std::u32string upper;
    upperCodePoints(pattern, upper);
    // ｶﾞ joins before the elements are made, being one character of a name;
    // the rest folds after, so that ＊ stays a character and no star.
    if (m_folding.width)
        joinSoundMarks(upper);
    compile(upper);
    foldElements();
    m_matchesEverything = std::all_of(m_elements.begin(), m_elements.end(),
                                      [](const Element &e) { return e.kind == Element::AnyRun; })
        && !m_elements.empty();
}

void NamePattern::compile(std::u32string_view pattern)
{
    for (size_t i = 0; i < pattern.size();) {
        Element element;
        switch (pattern[i]) {
        case U'*':
            element.kind = Element::AnyRun;
            // A run of stars is one star; keeps the backtracking simple.
            if (!m_elements.empty() && m_elements.back().kind == Element::AnyRun) {
                ++i;
                continue;
            }
            break;
        case U'?':
            element.kind = Element::AnyOne;
            break;
        case U'#':
            element.kind = Element::Digit;
            break;
        case U'[':
            if (const size_t next = compileList(pattern, i); next != 0) {
                i = next;
                continue;
            }
            // No "]" closes it: the "[" is a plain character.
            element.literal = U'[';
            break;
        default:
            element.literal = pattern[i];
            break;
        }
        m_elements.push_back(element);
        ++i;
    }
}

// Compiles the list opened at `open`; returns the index after its "]", or 0
// when no "]" closes it.
size_t NamePattern::compileList(std::u32string_view pattern, size_t open)
{
    const size_t close = pattern.find(U']', open + 1);
    if (close == std::u32string_view::npos)
        return 0;
    Element element;
    element.kind = Element::List;
    size_t i = open + 1;
    if (i < close && pattern[i] == U'!') {
        element.negated = true;
        ++i;
    }
    element.firstRange = int(m_ranges.size());
    while (i < close) {
        // "-" at the start or the end of the list stands for itself.
        if (i + 2 < close && pattern[i + 1] == U'-') {
            m_ranges.push_back({pattern[i], pattern[i + 2]});
            i += 3;
        } else {
            m_ranges.push_back({pattern[i], pattern[i]});
            ++i;
        }
    }
    element.rangeCount = int(m_ranges.size()) - element.firstRange;
    m_elements.push_back(element);
    return close + 1;
}

bool NamePattern::elementMatches(const Element &element, char32_t c) const
{
    switch (element.kind) {
    case Element::AnyRun:
    case Element::AnyOne:
        return true;
    case Element::Digit:
        return c >= U'0' && c <= U'9';
    case Element::List: {
        const auto first = m_ranges.begin() + element.firstRange;
        const bool held = std::any_of(first, first + element.rangeCount,
                                      [c](const Range &r) { return c >= r.low && c <= r.high; });
        return held != element.negated;
    }
    case Element::Literal:
        return c == element.literal;
    }
    return false;
}

bool NamePattern::matches(const QString &name) const
{
    if (m_matchesEverything)
        return true;
    if (!upperCodePoints(name, m_nameBuffer))
        fold(m_nameBuffer);
    return matchesUpperName(m_nameBuffer);
}

void NamePattern::joinSoundMarks(std::u32string &text)
{
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t joined = i + 1 < text.size() ? TextFold::composeHalfWidth(text[i], text[i + 1]) : 0;
        text[out++] = joined != 0 ? joined : text[i];
        i += joined != 0 ? 1 : 0;
    }
    text.resize(out);
}

void NamePattern::foldElements()
{
    if (!m_folding.any())
        return;
    for (Element &element : m_elements)
        element.literal = TextFold::foldCharacter(element.literal, m_folding);
    for (Range &range : m_ranges) {
        range.low = TextFold::foldCharacter(range.low, m_folding);
        range.high = TextFold::foldCharacter(range.high, m_folding);
    }
}

// Folded in place; ASCII is never changed by the foldings names use.
void NamePattern::fold(std::u32string &text) const
{
    if (!m_folding.any())
        return;
    TextFold::Stream stream(m_folding);
    size_t out = 0;
    const auto write = [&](char32_t c, int) { text[out++] = c; };
    for (size_t i = 0; i < text.size(); ++i)
        stream.put(text[i], write);
    stream.finish(write);
    text.resize(out);
}

// Every element but the star takes exactly one character, so on a mismatch it
// is enough to let the last star take one more character and retry from there.
bool NamePattern::matchesUpperName(std::u32string_view name) const
{
    const size_t count = m_elements.size();
    size_t p = 0;
    size_t n = 0;
    size_t starElement = count; // none yet
    size_t starName = 0;
    while (n < name.size()) {
        if (p < count && m_elements[p].kind == Element::AnyRun) {
            starElement = p++;
            starName = n;
        } else if (p < count && elementMatches(m_elements[p], name[n])) {
            ++p;
            ++n;
        } else if (starElement != count) {
            p = starElement + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < count && m_elements[p].kind == Element::AnyRun)
        ++p;
    return p == count;
}
