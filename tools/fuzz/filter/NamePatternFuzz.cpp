// The name matcher against a regular expression made from the same pattern.
// Input: pattern, a NUL byte, name (UTF-8 both).
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include <QList>
#include <QString>

#include "search/NamePattern.h"

namespace {

std::wstring escaped(char32_t c)
{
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
            if (list[i] <= list[i + 2]) {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find('\0');
    if (split == std::string::npos || split > 16 || size - split > 40)
        return 0;
    const QString pattern = QString::fromUtf8(input.substr(0, split));
    const QString name = QString::fromUtf8(input.substr(split + 1));
    const bool matched = NamePattern(pattern).matches(name);
    const std::u32string upperName = upperCodePoints(name);
    const std::wstring wideName(upperName.begin(), upperName.end());
    std::wregex expression;
    try {
        expression.assign(toRegex(upperCodePoints(pattern)), polynomialMatching);
    } catch (const std::regex_error &) {
        return 0; // a class the regex library will not take; nothing to compare
    }
    if (std::regex_match(wideName, expression) != matched)
        std::abort();
    return 0;
}
