// The name matcher against a regular expression made from the same pattern.
// Input: pattern, a NUL byte, name (UTF-8 both), and optionally a NUL byte
// and a byte choosing the foldings (1 width, 2 kana), which the expression
// gets by folding the name and each character the pattern matches itself by.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include <QList>
#include <QString>

#include "search/NamePattern.h"
#include "util/TextFold.h"

namespace {

TextFolding folding;

std::wstring escaped(char32_t c)
{
    c = TextFold::foldCharacter(c, folding);
    std::wstring out;
    if (!((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c > 0x7F))
        out += L'\\';
    out += wchar_t(c);
    return out;
}

// "[...]" of the pattern rules as a regex class; reversed ranges hold nothing.
std::wstring listClass(const std::u32string &list)
{
    size_t i = 0;
    std::wstring out = L"[";
    if (i < list.size() && list[i] == U'!') {
        out += L'^';
        ++i;
    }
    bool any = false;
    while (i < list.size()) {
        if (i + 2 < list.size() && list[i + 1] == U'-') {
            if (TextFold::foldCharacter(list[i], folding) <= TextFold::foldCharacter(list[i + 2], folding)) {
                out += escaped(list[i]) + L'-' + escaped(list[i + 2]);
                any = true;
            }
            i += 3;
        } else {
            out += escaped(list[i++]);
            any = true;
        }
    }
    if (!any)
        return out == L"[^" ? L"[\\s\\S]" : L"(?!)";
    return out + L']';
}

std::wstring toRegex(const std::u32string &pattern)
{
    std::wstring out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = pattern[i];
        if (c == U'*') {
            // A run of stars means one; std::regex would backtrack through each.
            while (i + 1 < pattern.size() && pattern[i + 1] == U'*')
                ++i;
            out += L"[\\s\\S]*";
        } else if (c == U'?') {
            out += L"[\\s\\S]";
        } else if (c == U'#') {
            out += L"[0-9]";
        } else if (c == U'[' && pattern.find(U']', i + 1) != std::u32string::npos) {
            const size_t close = pattern.find(U']', i + 1);
            out += listClass(pattern.substr(i + 1, close - i - 1));
            i = close;
        } else {
            out += escaped(c);
        }
    }
    return out;
}

// Stars apart ("*a*?*a*?") still make the default matcher backtrack for
// minutes; libstdc++'s breadth-first matcher is polynomial.
#if defined(__GLIBCXX__)
constexpr auto polynomialMatching = std::regex_constants::ECMAScript | std::regex_constants::__polynomial;
#else
constexpr auto polynomialMatching = std::regex_constants::ECMAScript;
#endif

std::u32string upperCodePoints(const QString &text)
{
    const QList<uint> ucs4 = text.toUpper().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// ｶﾞ in a pattern is one character, as in a name.
std::u32string joinedSoundMarks(const std::u32string &pattern)
{
    std::u32string joined;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t c = i + 1 < pattern.size() ? TextFold::composeHalfWidth(pattern[i], pattern[i + 1]) : 0;
        joined += c != 0 ? c : pattern[i];
        i += c != 0 ? 1 : 0;
    }
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find('\0');
    if (split == std::string::npos || split > 16 || size - split > 40)
        return 0;
    folding = {};
    if (const size_t second = input.find('\0', split + 1); second != std::string::npos) {
        const unsigned char choice = second + 1 < size ? static_cast<unsigned char>(input[second + 1]) : 0;
        folding = {bool(choice & 1), bool(choice & 2), false};
        input.resize(second);
    }
    const QString pattern = QString::fromUtf8(input.substr(0, split));
    const QString name = QString::fromUtf8(input.substr(split + 1));
    const bool matched = NamePattern(pattern, folding).matches(name);
    const QString upper = name.toUpper();
    const std::u32string upperName = folding.any() ? TextFold::foldText(upper, folding) : upperCodePoints(name);
    const std::wstring wideName(upperName.begin(), upperName.end());
    const std::u32string upperPattern = upperCodePoints(pattern);
    std::wregex expression;
    try {
        expression.assign(toRegex(folding.width ? joinedSoundMarks(upperPattern) : upperPattern), polynomialMatching);
    } catch (const std::regex_error &) {
        return 0; // a class the regex library will not take; nothing to compare
    }
    if (std::regex_match(wideName, expression) != matched)
        std::abort();
    return 0;
}
