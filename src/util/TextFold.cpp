/*
 * Folds away the width, kana and case differences a TextFolding names, and searches in the folded
 * form. Characters pass one at a time through Stream, which calls back into takesSoundMark,
 * composeHalfWidth and foldCharacter here; these read tables built from Qt's Unicode data on first
 * use. findIn folds needle and text the same way and keeps, beside each folded character, the
 * stretch of text it came from, so that a hit maps back. charactersStarting goes the other way,
 * from a folded character to its possible sources.
 */
#include "util/TextFold.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>

namespace {

constexpr char32_t IdeographicSpace = 0x3000;
constexpr char32_t FormsFirst = 0xFF00; // halfwidth and fullwidth forms
constexpr char32_t FormsLast = 0xFFEF;
constexpr char32_t KanaFirst = 0xFF66; // ｦ, the first half-width katakana that may take a mark
constexpr char32_t KanaLast = 0xFF9D;  // ﾝ
constexpr char32_t VoicedMark = 0xFF9E;
constexpr char32_t SemiVoicedMark = 0xFF9F;
// Plane 1 is the last that case folding touches; the table test holds it to that.
constexpr char32_t LastFoldedPlaneEnd = 0x1FFFF;

// The other width of each character in the forms block, from its <wide> or
// <narrow> decomposition; the half-width sound marks standing alone become the
// spacing full-width marks a user types, not the combining ones.
struct WidthTable {
    std::array<char32_t, FormsLast - FormsFirst + 1> folded{};

    WidthTable()
    {
        for (char32_t c = FormsFirst; c <= FormsLast; ++c) {
            const QChar::Decomposition tag = QChar::decompositionTag(c);
            const QString other = QChar::decomposition(c);
            const bool paired = (tag == QChar::Wide || tag == QChar::Narrow) && other.size() == 1;
            // Ａ (U+FF21) gets 0x41 at index 0x21; a character with no single counterpart maps to
            // itself.
            folded[c - FormsFirst] = paired ? other[0].unicode() : c;
        }
        // Comes after the loop, which has put the combining marks from the decompositions in these
        // two places.
        folded[VoicedMark - FormsFirst] = 0x309B;
        folded[SemiVoicedMark - FormsFirst] = 0x309C;
    }
};

const WidthTable &widthTable()
{
    static const WidthTable table;
    return table;
}

char32_t foldWidth(char32_t c)
{
    if (c == IdeographicSpace)
        return U' ';
    if (c >= FormsFirst && c <= FormsLast)
        return widthTable().folded[c - FormsFirst];
    return c;
}

// ｶ + ﾞ is カ + the combining mark, which canonical composition joins.
struct JoinTable {
    // Indexed by the base less KanaFirst; 0 where the pair does not compose.
    std::array<char32_t, KanaLast - KanaFirst + 1> voiced{};
    std::array<char32_t, KanaLast - KanaFirst + 1> semiVoiced{};

    static char32_t joined(char32_t base, char16_t combining)
    {
        QString pair;
        pair.append(QChar(char16_t(foldWidth(base))));
        pair.append(QChar(combining));
        const QString composed = pair.normalized(QString::NormalizationForm_C);
        // ﾊ becomes ハ, and with U+3099 composes to バ, one unit; ｱ stays two units with the mark
        // and gives 0.
        return composed.size() == 1 ? composed[0].unicode() : 0;
    }

    JoinTable()
    {
        for (char32_t c = KanaFirst; c <= KanaLast; ++c) {
            voiced[c - KanaFirst] = joined(c, 0x3099);
            semiVoiced[c - KanaFirst] = joined(c, 0x309A);
        }
    }
};

const JoinTable &joinTable()
{
    static const JoinTable table;
    return table;
}

bool isKatakanaWithHiragana(char32_t c)
{
    // These have their hiragana exactly 0x60 lower, which foldCharacter relies on: カ is U+30AB, か
    // U+304B.
    return (c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE;
}

// The characters that some folding changes, so that the ones folding to a
// given character can be found without going through all of Unicode.
const std::vector<char32_t> &changedCharacters()
{
    static const std::vector<char32_t> changed = [] {
        std::vector<char32_t> all;
        for (char32_t c = 0; c <= LastFoldedPlaneEnd; ++c) {
            // Testing each folding on c alone is enough for any mix of them: the first step in
            // foldCharacter that changes anything acts on c itself.
            if (foldWidth(c) != c || isKatakanaWithHiragana(c) || QChar::toCaseFolded(c) != c)
                all.push_back(c);
        }
        return all;
    }();
    return changed;
}

// Code points of a text with where each begins; a lone surrogate stands alone.
template <typename Take>
void forEachCodePoint(QStringView text, Take &&take)
{
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // goes to the other branch.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            take(QChar::surrogateToUcs4(unit, text[i + 1].unicode()), i, 2);
            i += 2;
        } else {
            take(char32_t(unit), i, 1);
            ++i;
        }
    }
}

} // namespace

namespace TextFold {

char32_t foldCharacter(char32_t c, TextFolding folding)
{
    if (c < 0x80)
        return folding.letterCase && c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    // Width goes first because the kana test knows only full-width katakana: ｶ becomes カ and then
    // か.
    if (folding.width)
        c = foldWidth(c);
    if (folding.kana && isKatakanaWithHiragana(c))
        c -= 0x60;
    if (folding.letterCase)
        c = QChar::toCaseFolded(c);
    return c;
}

char32_t composeHalfWidth(char32_t base, char32_t mark)
{
    if (base < KanaFirst || base > KanaLast)
        return 0;
    if (mark == VoicedMark)
        return joinTable().voiced[base - KanaFirst];
    if (mark == SemiVoicedMark)
        return joinTable().semiVoiced[base - KanaFirst];
    return 0;
}

bool takesSoundMark(char32_t c)
{
    return c >= KanaFirst && c <= KanaLast
        && (joinTable().voiced[c - KanaFirst] != 0 || joinTable().semiVoiced[c - KanaFirst] != 0);
}

bool holdsLoneSurrogate(QStringView text)
{
    bool lone = false;
    forEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) { lone = lone || QChar::isSurrogate(c); });
    return lone;
}

std::u32string foldText(QStringView text, TextFolding folding)
{
    std::u32string folded;
    folded.reserve(size_t(text.size()));
    Stream stream(folding);
    const auto append = [&](char32_t c, int) { folded.push_back(c); };
    forEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) { stream.put(c, append); });
    // Without this a half-width katakana at the end would stay in the stream and be lost.
    stream.finish(append);
    return folded;
}

std::optional<Span> findIn(QStringView text, QStringView needle, TextFolding folding)
{
    // An empty needle must stop here, as the last span is looked up at first + wanted.size() - 1.
    if (needle.isEmpty() || holdsLoneSurrogate(needle))
        return std::nullopt;
    const std::u32string wanted = foldText(needle, folding);
    std::u32string folded;
    std::vector<Span> spans; // of each folded character in text
    std::deque<Span> waiting;   // the characters the stream has not yet folded
    Stream stream(folding);
    const auto append = [&](char32_t c, int count) {
        Span span = waiting.front();
        waiting.pop_front();
        // A count of 2 means a katakana and its sound mark became one character, so their spans
        // merge; folded and spans stay equal in length.
        if (count == 2) {
            span.length += waiting.front().length;
            waiting.pop_front();
        }
        folded.push_back(c);
        spans.push_back(span);
    };
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype length) {
        // Queued before put, which may call append at once and take it from the front.
        waiting.push_back({at, length});
        stream.put(c, append);
    });
    stream.finish(append);
    const auto hit = std::search(folded.begin(), folded.end(),
                                 std::boyer_moore_horspool_searcher(wanted.begin(), wanted.end()));
    if (hit == folded.end())
        return std::nullopt;
    const auto first = size_t(hit - folded.begin());
    const Span &last = spans[first + wanted.size() - 1];
    // With width folding, xｶﾞy has the spans {0,1}, {1,2}, {3,1}; ガ hits at index 1 and gives
    // offset 1, length 2.
    return Span{spans[first].offset, last.offset + last.length - spans[first].offset};
}

std::vector<char32_t> charactersStarting(char32_t folded, TextFolding folding)
{
    std::vector<char32_t> starting{folded};
    const auto add = [&](char32_t c) {
        if (std::find(starting.begin(), starting.end(), c) == starting.end())
            starting.push_back(c);
    };
    if (!folding.any())
        return starting;
    for (char32_t c : changedCharacters()) {
        // changedCharacters holds the sources for every folding, so each is checked against this
        // one.
        if (foldCharacter(c, folding) == folded)
            add(c);
    }
    if (folding.width) {
        // ガ may begin in the text as ｶ, which alone folds to カ and is missed above.
        for (char32_t base = KanaFirst; base <= KanaLast; ++base) {
            for (char32_t mark : {VoicedMark, SemiVoicedMark}) {
                const char32_t joined = composeHalfWidth(base, mark);
                if (joined != 0 && foldCharacter(joined, folding) == folded)
                    add(base);
            }
        }
    }
    return starting;
}

} // namespace TextFold
