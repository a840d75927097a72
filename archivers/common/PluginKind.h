#pragma once

#include <string>
#include <vector>

#include "EntrySource.h"

namespace archivers {

// What sets one plugin apart: its reader and the option texts its command
// line carries after "x".
struct PluginKind {
    SourceFactory makeSource;
    std::vector<std::string> options;
};

} // namespace archivers
