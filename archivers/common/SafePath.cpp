/*
 * Splits an entry name at "/" into the components used to build a path: "a/./b//c" gives a, b, c.
 */
#include "SafePath.h"

namespace archivers {

std::optional<std::vector<std::string>> safeComponents(std::string_view entryName)
{
    // A NUL would cut the name short in C calls.
    if (entryName.empty() || entryName.front() == '/' || entryName.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= entryName.size()) {
        size_t end = entryName.find('/', start);
        if (end == std::string_view::npos)
            end = entryName.size();
        std::string_view part = entryName.substr(start, end - start);
        // Refused even where the path would stay inside, as in "a/../b".
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

} // namespace archivers
