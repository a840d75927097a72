/*
 * Walks pattern and name together, one UTF-8 character at a time, and goes back to the latest star
 * whenever a character fails to match.
 */
#include "Wildcard.h"

#include <cctype>

namespace archivers {
namespace {

size_t characterLength(std::string_view s, size_t i)
{
    // Bytes of the form 10xxxxxx continue a character, so "?" takes a two-byte or three-byte
    // letter whole.
    size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80)
        ++len;
    return len;
}

bool sameCharacter(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool isWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// Iterative matching with one backtrack point: linear in practice, never exponential.
bool matchesWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern == "*" || pattern == "*.*")
        return true;
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        size_t nl = characterLength(name, n);
        if (p < pattern.size()) {
            size_t pl = characterLength(pattern, p);
            if (pattern[p] == '?' || sameCharacter(pattern.substr(p, pl), name.substr(n, nl))) {
                p += pattern[p] == '?' ? 1 : pl;
                n += nl;
                continue;
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // The latest star swallows one more character and matching resumes behind it. For "*ab"
        // and "aab", "b" fails at n = 1, so starN becomes 1 and "ab" then matches the rest.
        p = starP;
        n = starN += characterLength(name, starN);
    }
    // Stars left at the end match an empty run; anything else left means the name was too short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace archivers
