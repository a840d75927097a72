// Feeds the input to one plugin as an archive file and lists every entry.
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "archive/ArchiverApi.h"

#define VEMO_JOIN2(a, b) a##b
#define VEMO_JOIN(a, b) VEMO_JOIN2(a, b)
#define CALL(name) VEMO_JOIN(VEMO_FUZZ_PREFIX, name)

// One more level, so that the prefix macro is expanded before pasting.
#define VEMO_DECLARE_FOR(P) VEMO_ARCHIVER_DECLARE(P)
extern "C" {
VEMO_DECLARE_FOR(VEMO_FUZZ_PREFIX)
}

namespace {

// One file, rewritten for every input, named with the suffix the plugin sees in practice.
struct InputFile {
    std::string path;
    int fd = -1;
    InputFile()
    {
        const char *tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-fuzz-XXXXXX" VEMO_FUZZ_SUFFIX;
        fd = mkstemps(path.data(), int(sizeof(VEMO_FUZZ_SUFFIX) - 1));
    }
    ~InputFile()
    {
        if (fd >= 0) {
            close(fd);
            unlink(path.c_str());
        }
    }
    bool write(const uint8_t *data, size_t size) const
    {
        return fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static InputFile input;
    if (!input.write(data, size))
        return 0;
    HARC h = CALL(OpenArchive)(0, input.path.c_str(), 0);
    if (h == 0)
        return 0;
    ArchiveEntryInfo info{};
    int64_t time = 0;
    uint64_t bytes = 0;
    for (int r = CALL(FindFirst)(h, "*.*", &info); r == 0; r = CALL(FindNext)(h, &info)) {
        if (info.szFileName[sizeof info.szFileName - 1] != '\0')
            abort();
        CALL(GetCreateTime)(h);
        CALL(GetWriteTimeEx)(h, &time);
        CALL(GetAttribute)(h);
        CALL(GetOriginalSizeEx)(h, &bytes);
    }
    CALL(CloseArchive)(h);
    return 0;
}
