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

// Splits at spaces. A token that starts with a double quote runs to the next
// double quote that is followed by a space or the end, so a quoted name may
// itself hold quotes; a bare token ends at the first space.
std::vector<std::string> splitCommandLine(std::string_view line);

// Reads the tokens positionally: the options must be exactly the plugin's,
// in order; everything after them is a path or a name, never an option. The
// name is the rest of the line, without QuoteIfNeeded's quotes.
std::optional<ExtractCommand> parseExtractCommand(std::string_view line, const std::vector<std::string> &options);

} // namespace archivers
