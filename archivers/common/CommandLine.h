#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archivers {

// The extraction command: "x", the plugin's own options, archive, folder and
// entry name or pattern, each followed by a space.
struct ExtractCommand {
    std::string archive;
    std::string folder;
    std::string pattern;
};

// Splits at spaces. A part that starts with a double quote runs to the first
// quote that is not doubled ("" inside stands for one quote), and that quote
// ends the line or is followed by a space; nothing when one does not.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view line);

// Reads the parts positionally: the options must be exactly the plugin's, in
// order; the three parts after them are archive, folder and name, never an
// option, and only spaces may follow the name.
std::optional<ExtractCommand> parseExtractCommand(std::string_view line, const std::vector<std::string> &options);

} // namespace archivers
