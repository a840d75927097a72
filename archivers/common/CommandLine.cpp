#include "CommandLine.h"

#include <algorithm>

namespace archivers {
namespace {

// Gives the end of the quoted token whose opening quote is at start, or npos.
size_t closingQuote(std::string_view line, size_t start)
{
    for (size_t i = start + 1; i < line.size(); ++i)
        if (line[i] == '"' && (i + 1 == line.size() || line[i + 1] == ' '))
            return i;
    return std::string_view::npos;
}

// Reads the token at pos (after any spaces) and moves pos past it.
std::optional<std::string> takeToken(std::string_view line, size_t &pos)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (pos >= line.size())
        return std::nullopt;
    size_t end = line[pos] == '"' ? closingQuote(line, pos) : std::string_view::npos;
    if (end != std::string_view::npos) {
        std::string token(line.substr(pos + 1, end - pos - 1));
        pos = end + 1;
        return token;
    }
    // A bare token may begin with a quote: QuoteIfNeeded leaves such a name as it is.
    end = std::min(line.find(' ', pos), line.size());
    std::string token(line.substr(pos, end - pos));
    pos = end;
    return token;
}

// The entry name is the rest of the line, so a quoted name may hold anything;
// its quotes are QuoteIfNeeded's only when it holds a space or a comma.
std::optional<std::string> lastArgument(std::string_view rest)
{
    size_t first = rest.find_first_not_of(' ');
    size_t last = rest.find_last_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view text = rest.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string_view inner = text.substr(1, text.size() - 2);
        if (inner.find_first_of(" ,") != std::string_view::npos)
            return std::string(inner);
    }
    if (text.find(' ') != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (auto token = takeToken(line, pos))
        tokens.push_back(std::move(*token));
    return tokens;
}

std::optional<ExtractCommand> parseExtractCommand(std::string_view line, const std::vector<std::string> &options)
{
    size_t pos = 0;
    if (takeToken(line, pos) != "x")
        return std::nullopt;
    for (const auto &option : options)
        if (takeToken(line, pos) != option)
            return std::nullopt;
    auto archive = takeToken(line, pos);
    auto folder = takeToken(line, pos);
    auto pattern = lastArgument(line.substr(pos));
    if (!archive || !folder || !pattern || archive->empty() || folder->empty() || pattern->empty())
        return std::nullopt;
    return ExtractCommand{*archive, *folder, *pattern};
}

} // namespace archivers
