/*
 * Byte-level helpers for descriptors: whole writes, streaming to a sink, checksums and numeric
 * settings. The checksum functions read by position, so a file can be checked first and then
 * streamed from its start with the same descriptor.
 */
#include "ByteIo.h"

#include <array>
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
        // A write may take only part of the data, so the rest is offered again.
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

uint16_t crc16OfFile(int fd)
{
    // Built once, on the first call. Each entry is the effect of eight bit steps on one byte: 1
    // becomes 0xA001, then 0xF001, and ends as 0xC0C1. 0xA001 is 0x8005 with its bits reversed.
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t v = uint16_t(i);
            for (int k = 0; k < 8; ++k)
                v = v & 1 ? uint16_t(v >> 1 ^ 0xA001) : uint16_t(v >> 1);
            t[i] = v;
        }
        return t;
    }();
    uint16_t crc = 0;
    unsigned char buffer[64 * 1024];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
        for (ssize_t k = 0; k < n; ++k)
            crc = uint16_t(crc >> 8 ^ table[(crc ^ buffer[k]) & 0xFF]);
        at += n;
    }
    return crc;
}

uint64_t numberFromEnvironment(const char *name, uint64_t fallback)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text must be digits to its end: "12x" gives the fallback, while "0" is a valid 0.
    return end && *end == '\0' ? value : fallback;
}

} // namespace archivers
