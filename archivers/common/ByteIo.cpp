#include "ByteIo.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>
#include <zlib.h>

namespace archivers {

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool streamFile(int fd, const ChunkSink &sink)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!sink(buffer, size_t(n)))
            return false;
    }
}

uint32_t crc32OfFile(int fd)
{
    uLong crc = crc32(0, nullptr, 0);
    char buffer[64 * 1024];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(buffer), size_t(n));
        at += n;
    }
    return uint32_t(crc);
}

uint64_t numberFromEnvironment(const char *name, uint64_t fallback)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? value : fallback;
}

} // namespace archivers
