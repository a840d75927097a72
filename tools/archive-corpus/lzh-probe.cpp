// Lists one archive through one archiver plugin, as the program does, and
// optionally extracts it whole with the plugin's command function; prints what
// it saw, how long each step took and the process's peak memory, so that a
// script can judge a whole corpus.
//   archive-probe PLUGIN.so PREFIX ARCHIVE [TARGET_FOLDER [OPTION_TEXT]]
// OPTION_TEXT is the plugin's option part as the program writes it ("-a1 -c0
// -jc1"; "" for an empty part; left out where the line has none, as for tar).
// Output, one line each: "entry\tSIZE\tATTRIBUTE\tNAME" per listed entry (tab,
// newline and backslash in NAME escaped as \t, \n, \\), then
// "listed\tCOUNT\tMILLISECONDS", "extract\tRESULT\tMILLISECONDS" when a target
// was given, and "peak_kb\tKILOBYTES".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/resource.h>

#include "archive/ArchiverApi.h"

namespace {

// Past this many entries the listing is taken as one that does not end.
constexpr long kMaxEntries = 10'000'000;

std::string escaped(const char *name)
{
    std::string out;
    for (const char *p = name; *p; ++p) {
        if (*p == '\t')
            out += "\\t";
        else if (*p == '\n')
            out += "\\n";
        else if (*p == '\\')
            out += "\\\\";
        else
            out += *p;
    }
    return out;
}

// A part of the command line, quoted as the program quotes it.
std::string quoted(const std::string &text)
{
    if (text.find_first_of(" ,\"") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

template <typename Fn>
Fn bound(void *library, const std::string &name)
{
    return reinterpret_cast<Fn>(dlsym(library, name.c_str()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PLUGIN.so PREFIX ARCHIVE [TARGET_FOLDER [OPTION_TEXT]]\n", argv[0]);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    const std::string prefix = argv[2];
    auto openArchive = bound<ArcOpenArchiveFn>(library, prefix + "OpenArchive");
    auto findFirst = bound<ArcFindFirstFn>(library, prefix + "FindFirst");
    auto findNext = bound<ArcFindNextFn>(library, prefix + "FindNext");
    auto getAttribute = bound<ArcGetAttributeFn>(library, prefix + "GetAttribute");
    auto getSize = bound<ArcGetSizeExFn>(library, prefix + "GetOriginalSizeEx");
    auto closeArchive = bound<ArcCloseArchiveFn>(library, prefix + "CloseArchive");
    auto command = bound<ArcCommandFn>(library, prefix);
    if (!openArchive || !findFirst || !findNext || !getAttribute || !getSize || !closeArchive || !command) {
        std::fprintf(stderr, "%s lacks the %s calls\n", argv[1], prefix.c_str());
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    long count = -1;
    if (HARC h = openArchive(0, argv[3], 0)) {
        count = 0;
        ArchiveEntryInfo info{};
        for (int r = findFirst(h, "*.*", &info); r == 0 && count < kMaxEntries; r = findNext(h, &info), ++count) {
            uint64_t size = 0;
            getSize(h, &size);
            std::printf("entry\t%llu\t%d\t%s\n", static_cast<unsigned long long>(size), getAttribute(h),
                        escaped(info.szFileName).c_str());
        }
        closeArchive(h);
    }
    std::printf("listed\t%ld\t%ld\n", count, millisecondsSince(start));

    if (argc > 4) {
        std::string line = "x ";
        if (argc > 5)
            line += std::string(argv[5]) + " ";
        std::string folder = argv[4];
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        line += quoted(argv[3]) + " " + quoted(folder) + " *.* ";
        start = std::chrono::steady_clock::now();
        char output[1024] = {};
        const int result = command(0, line.c_str(), output, sizeof output);
        std::printf("extract\t%d\t%ld\n", result, millisecondsSince(start));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kb\t%ld\n", usage.ru_maxrss);
    return 0;
}
