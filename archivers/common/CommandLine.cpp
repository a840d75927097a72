#include "CommandLine.h"

#include <algorithm>

namespace archivers {
namespace {

enum class Token { Read, End, Malformed };

// Reads a quoted part whose opening quote is at pos: "" inside stands for one
// quote, and the first lone quote closes it, which must end the line or be
// followed by a space.
Token takeQuoted(std::string_view line, size_t &pos, std::string &token)
{
    for (size_t i = pos + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            token += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            token += '"';
            ++i;
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] != ' ')
            return Token::Malformed;
        pos = i + 1;
        return Token::Read;
    }
    return Token::Malformed;
}

// Reads the part at pos (after any spaces) and moves pos past it. A bare part
// ends at the first space.
Token takeToken(std::string_view line, size_t &pos, std::string &token)
{
    token.clear();
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (pos >= line.size())
        return Token::End;
    if (line[pos] == '"')
        return takeQuoted(line, pos, token);
    const size_t end = std::min(line.find(' ', pos), line.size());
    token.assign(line.substr(pos, end - pos));
    pos = end;
    return Token::Read;
}

std::optional<std::string> nextPart(std::string_view line, size_t &pos)
{
    std::string token;
    if (takeToken(line, pos, token) != Token::Read)
        return std::nullopt;
    return token;
}

} // namespace

std::optional<std::vector<std::string>> splitCommandLine(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t pos = 0;
    std::string token;
    for (;;) {
        switch (takeToken(line, pos, token)) {
        case Token::Read:
            tokens.push_back(token);
            break;
        case Token::End:
            return tokens;
        case Token::Malformed:
            return std::nullopt;
        }
    }
}

std::optional<ExtractCommand> parseExtractCommand(std::string_view line, const std::vector<std::string> &options)
{
    size_t pos = 0;
    if (nextPart(line, pos) != "x")
        return std::nullopt;
    for (const auto &option : options)
        if (nextPart(line, pos) != option)
            return std::nullopt;
    auto archive = nextPart(line, pos);
    auto folder = nextPart(line, pos);
    auto pattern = nextPart(line, pos);
    // Nothing may follow the name but spaces.
    std::string extra;
    if (!archive || !folder || !pattern || takeToken(line, pos, extra) != Token::End || archive->empty() ||
        folder->empty() || pattern->empty())
        return std::nullopt;
    return ExtractCommand{*archive, *folder, *pattern};
}

} // namespace archivers
