#pragma once

#include <string>

// The command line the program builds for a kind: "x", the option text (none
// for tar), archive, folder with a final "/", name; each quoted when it holds
// a space, a comma or a quote (a quote inside doubled), each followed by a space.
inline std::string quoteIfNeeded(const std::string &text)
{
    if (text.find_first_of(" ,\"") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

inline std::string extractLine(const std::string &kind, const std::string &archive, std::string folder,
                               const std::string &name)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::string line = "x ";
    if (kind == "lzh")
        line += "-a1 -c0 -jc1 ";
    else if (kind == "zip")
        line += "-s -V -i -C ";
    else if (kind == "rar")
        line += "-u ";
    else if (kind != "tar")
        line += " ";
    return line + quoteIfNeeded(archive) + " " + quoteIfNeeded(folder) + " " + quoteIfNeeded(name) + " ";
}
