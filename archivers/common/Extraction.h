#pragma once

#include <cstdint>
#include <string_view>

#include "PluginKind.h"

namespace archivers {

// The command function's results; 0 is success.
enum class CommandResult {
    Ok = 0,
    BadCommandLine = 1,
    CannotOpenArchive = 2,
    NoMatchingEntry = 3,
    WriteFailed = 4,
    ByteLimitExceeded = 5, // what it wrote is removed again
    OutOfMemory = 6,
};

// Parses the line and writes the named entry, or every entry matching the
// pattern, under the target folder. Entries that would land outside it, links
// and devices are skipped.
CommandResult extractByCommand(const PluginKind &kind, std::string_view cmdLine);
void writeResultText(CommandResult result, char *output, uint32_t outputSize);

} // namespace archivers
