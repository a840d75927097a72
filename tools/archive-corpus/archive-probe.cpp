// Lists, extracts or reads one archive through one plugin, loaded with dlopen
// as the program loads it, for the corpus runs (run-corpus.py, read-check.py):
//   archive-probe PLUGIN_DIR KIND list ARCHIVE
//   archive-probe PLUGIN_DIR KIND extract ARCHIVE TARGET_FOLDER
//   archive-probe PLUGIN_DIR KIND read ARCHIVE
// KIND is lzh, zip, cab, arj, tar or rar. A listing prints one line per entry,
// "E <size> <attribute> <name as hex>", then "R <last result> <count>"; an
// extraction prints "X <result>"; a read (ReadEntries) prints one line per
// entry's end, "D <index> <end> <bytes> <CRC-32 of them> <name as hex>", then
// "Y <result>". A listing stops after 1 000 000 entries.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <dlfcn.h>
#include <zlib.h>

#include "archive/ArchiverApi.h"

namespace {

struct Kind {
    const char *file;
    const char *prefix;
    const char *options; // what the program's line holds between "x " and the archive
};

const std::map<std::string, Kind> kinds = {
    {"lzh", {"unlha32.so", "Unlha", "-a1 -c0 -jc1 "}}, {"zip", {"unzip32.so", "UnZip", "-s -V -i -C "}},
    {"cab", {"cab32.so", "Cab", " "}},                 {"arj", {"unarj32.so", "Unarj", " "}},
    {"tar", {"tar32.so", "Tar", ""}},                  {"rar", {"unrar32.so", "Unrar", "-u "}},
};

template <typename Fn>
Fn bind(void *library, const std::string &name)
{
    return reinterpret_cast<Fn>(dlsym(library, name.c_str()));
}

std::string hex(const char *text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out.empty() ? "-" : out;
}

// The program's QuoteIfNeeded: quotes around a text with a space, comma or quote, quotes inside doubled.
std::string quoted(const std::string &text)
{
    if (text.find_first_of(" ,\"") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

int list(void *library, const std::string &prefix, const char *archive)
{
    auto open = bind<ArcOpenArchiveFn>(library, prefix + "OpenArchive");
    auto first = bind<ArcFindFirstFn>(library, prefix + "FindFirst");
    auto next = bind<ArcFindNextFn>(library, prefix + "FindNext");
    auto attribute = bind<ArcGetAttributeFn>(library, prefix + "GetAttribute");
    auto size = bind<ArcGetSizeExFn>(library, prefix + "GetOriginalSizeEx");
    auto close = bind<ArcCloseArchiveFn>(library, prefix + "CloseArchive");
    HARC h = open(0, archive, 0);
    if (h == 0) {
        std::printf("R open 0\n");
        return 0;
    }
    ArchiveEntryInfo info{};
    long count = 0;
    int r = first(h, "*.*", &info);
    for (; r == 0 && count < 1000000; r = next(h, &info), ++count) {
        uint64_t bytes = info.dwOriginalSize;
        size(h, &bytes);
        info.szFileName[sizeof info.szFileName - 1] = '\0';
        std::printf("E %llu %d %s\n", static_cast<unsigned long long>(bytes), attribute(h), hex(info.szFileName).c_str());
    }
    close(h);
    std::printf("R %d %ld\n", r, count);
    return 0;
}

int extract(void *library, const Kind &kind, const char *archive, const char *target)
{
    auto command = bind<ArcCommandFn>(library, kind.prefix);
    std::string folder = target;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string line = std::string("x ") + kind.options + quoted(archive) + " " + quoted(folder) + " *.* ";
    char output[1024] = {};
    std::printf("X %d\n", command(0, line.c_str(), output, sizeof output));
    return 0;
}

struct ReadEntry {
    uint64_t bytes = 0;
    uLong crc = crc32(0, nullptr, 0);
};

int readEntry(void *context, const ArcEntryChunk *chunk)
{
    auto &entry = *static_cast<ReadEntry *>(context);
    if (chunk->data) {
        entry.bytes += chunk->length;
        entry.crc = crc32_z(entry.crc, reinterpret_cast<const Bytef *>(chunk->data), chunk->length);
        return ARC_READ_CONTINUE;
    }
    std::printf("D %llu %d %llu %08lx %s\n", static_cast<unsigned long long>(chunk->index), chunk->end,
                static_cast<unsigned long long>(entry.bytes), entry.crc, hex(chunk->name).c_str());
    entry = ReadEntry();
    return ARC_READ_CONTINUE;
}

int read(void *library, const std::string &prefix, const char *archive)
{
    auto readEntries = bind<ArcReadEntriesFn>(library, prefix + "ReadEntries");
    ReadEntry entry;
    std::printf("Y %d\n", readEntries(archive, "*", nullptr, readEntry, &entry));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || kinds.count(argv[2]) == 0) {
        std::fprintf(stderr, "usage: %s PLUGIN_DIR KIND list|extract|read ARCHIVE [TARGET]\n", argv[0]);
        return 2;
    }
    const Kind &kind = kinds.at(argv[2]);
    void *library = dlopen((std::string(argv[1]) + "/" + kind.file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (std::strcmp(argv[3], "list") == 0)
        return list(library, kind.prefix, argv[4]);
    if (std::strcmp(argv[3], "read") == 0)
        return read(library, kind.prefix, argv[4]);
    if (std::strcmp(argv[3], "extract") == 0 && argc > 5)
        return extract(library, kind, argv[4], argv[5]);
    return 2;
}
