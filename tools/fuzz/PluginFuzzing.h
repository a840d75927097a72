#pragma once

// What the fuzzers of one plugin share: its exports by the prefix the build
// gives (VEMO_FUZZ_PREFIX), the file an input is written to, and the output
// cap of the runs that decode.
#include <cstdint>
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

namespace fuzzing {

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

// A few bytes of some methods may unpack to gigabytes, up to the program's
// 4 GiB limit; a lower limit keeps such an input one slow run, not a
// timeout. A caller's own value wins.
inline void capDecodedOutput()
{
    setenv("VEMO_ARCHIVER_MAX_BYTES", "67108864", 0);
}

} // namespace fuzzing
