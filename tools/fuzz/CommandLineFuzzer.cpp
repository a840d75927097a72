// The command-line parser and the wildcard matcher on any text.
#include <cstdlib>
#include <string_view>

#include "CommandLine.h"
#include "Wildcard.h"

// The input serves two separate checks: first as a whole command line, then, if it holds a
// newline, as a pair of matcher arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    static const std::vector<std::string> options = {"-a1", "-c0", "-jc1"};
    // Each text is parsed with three preset options and again with none. A rejected line is fine,
    // but an accepted one must name an archive, a folder and a pattern.
    for (const auto &withOptions : {options, std::vector<std::string>{}}) {
        auto command = archivers::parseExtractCommand(text, withOptions);
        if (command && (command->archive.empty() || command->folder.empty() || command->pattern.empty()))
            abort();
    }
    // The result is dropped, so this call only has to get through any text without crashing.
    archivers::splitCommandLine(text);
    const size_t cut = text.find('\n');
    if (cut != std::string_view::npos)
        archivers::matchesWildcard(text.substr(0, cut), text.substr(cut + 1));
    return 0;
}
