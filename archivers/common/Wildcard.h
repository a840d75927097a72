#pragma once

#include <string_view>

namespace archivers {

// Windows-style match: "*" any run, "?" one character, ASCII letters without
// case; "*.*" and "*" match every name, with or without a dot.
bool matchesWildcard(std::string_view pattern, std::string_view name);
bool isWildcard(std::string_view pattern);

} // namespace archivers
