#pragma once

#include <functional>
#include <string>

// An archive made by one writer into the given folder, for the plugin of its
// kind ("lzh", "zip", "cab", "arj", "tar", "rar"): one case of a table.
struct MadeArchive {
    std::string label;
    std::string kind;
    std::function<std::string(const std::string &folder)> make;
};
