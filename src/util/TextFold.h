#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

// Which differences a text search overlooks, as Japanese users type.
struct TextFolding {
    bool width = false;      // ＡＢＣ = ABC, ｶﾀｶﾅ = カタカナ, ｶﾞ = ガ, the ideographic space = a blank
    bool kana = false;       // ひらがな = カタカナ, ゔ = ヴ; small kana stay small, ー stays
    bool letterCase = false; // A = a, Ａ = ａ

    constexpr bool any() const { return width || kana || letterCase; }
    constexpr bool operator==(const TextFolding &) const = default;
};

namespace TextFold {

// One character as the folding reads it; a half-width sound mark standing
// alone becomes the full-width one (ﾞ: ゛).
char32_t foldCharacter(char32_t c, TextFolding folding);

// The full-width katakana that a half-width katakana and the half-width sound
// mark after it make together (ｶ and ﾞ: ガ), or 0 when they make none.
char32_t composeHalfWidth(char32_t base, char32_t mark);
// A half-width katakana that some half-width sound mark after it joins.
bool takesSoundMark(char32_t c);

// Folds characters one at a time. With width folding a half-width katakana
// waits for the character after it, which may join it; deliver(folded, count)
// gets each folded character with the number of characters (1 or 2) it
// stands for, in order.
class Stream {
public:
    explicit Stream(TextFolding folding) : m_folding(folding) {}

    template <typename Deliver>
    void put(char32_t c, Deliver &&deliver)
    {
        if (m_waiting != 0) {
            const char32_t base = m_waiting;
            m_waiting = 0;
            if (const char32_t joined = composeHalfWidth(base, c); joined != 0) {
                deliver(foldCharacter(joined, m_folding), 2);
                return;
            }
            deliver(foldCharacter(base, m_folding), 1);
        }
        if (m_folding.width && takesSoundMark(c)) {
            m_waiting = c;
            return;
        }
        deliver(foldCharacter(c, m_folding), 1);
    }

    template <typename Deliver>
    void finish(Deliver &&deliver)
    {
        if (m_waiting != 0)
            deliver(foldCharacter(m_waiting, m_folding), 1);
        m_waiting = 0;
    }

private:
    TextFolding m_folding;
    char32_t m_waiting = 0;
};

bool holdsLoneSurrogate(QStringView text);

// The folded characters of a text; a lone surrogate stands for itself.
std::u32string foldText(QStringView text, TextFolding folding);

// A stretch of a text, in its UTF-16 units.
struct Span {
    qsizetype offset = 0;
    qsizetype length = 0;
    bool operator==(const Span &) const = default;
};

// Where needle first stands in text when both are folded, in the units of
// text (ｶﾞ found as ガ spans both of its characters). Nothing when it does not
// stand there, and for an empty needle or one with a lone surrogate, which no
// text is taken to hold.
std::optional<Span> findIn(QStringView text, QStringView needle, TextFolding folding);

// Every character that a text folding to `folded` may begin with: those that
// fold to it, and with width folding the half-width katakana that make it
// with a sound mark. `folded` itself comes first.
std::vector<char32_t> charactersStarting(char32_t folded, TextFolding folding);

} // namespace TextFold
