#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archivers {

// The folders and leaf of an entry name that stays inside the target folder,
// or nothing for a name that would leave it ("..", an absolute path) or names
// nothing. Empty and "." components are dropped.
std::optional<std::vector<std::string>> safeComponents(std::string_view entryName);

} // namespace archivers
