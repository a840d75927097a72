#include "ZipReduce.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <unistd.h>
#include <zlib.h>

namespace archivers {
namespace {

constexpr uint8_t kDle = 144;
// The farthest a copy reaches: factor 4's upper four bits times 256, plus 256.
constexpr size_t kWindow = 4096;
constexpr size_t kOutputBlock = 64 * 1024;

// Bits from the lowest of each byte up, as ZIP's early methods store them.
class BitInput {
public:
    explicit BitInput(const ByteInput &input) : m_input(input) {}

    // The next count bits (at most 8), or nothing at the end of the input.
    std::optional<uint32_t> take(int count)
    {
        while (m_held < count) {
            if (m_at == m_size && !refill())
                return std::nullopt;
            m_bits |= uint32_t(uint8_t(m_buffer[m_at++])) << m_held;
            m_held += 8;
        }
        const uint32_t value = m_bits & ((1u << count) - 1);
        m_bits >>= count;
        m_held -= count;
        return value;
    }

private:
    bool refill()
    {
        const long n = m_input(m_buffer.data(), m_buffer.size());
        if (n <= 0)
            return false;
        m_size = size_t(n);
        m_at = 0;
        return true;
    }

    const ByteInput &m_input;
    std::array<char, 64 * 1024> m_buffer{};
    size_t m_size = 0;
    size_t m_at = 0;
    uint32_t m_bits = 0;
    int m_held = 0;
};

// The bits an index into a follower set of n members takes: those of n - 1, at least 1.
int indexBits(size_t n)
{
    int bits = 1;
    while ((size_t(1) << bits) < n)
        ++bits;
    return bits;
}

// The expanded bytes, with the window the copies read.
class Output {
public:
    Output(uint64_t size, const ChunkSink &sink) : m_left(size), m_sink(sink) { m_block.reserve(kOutputBlock); }

    bool full() const { return m_left == 0; }

    bool put(uint8_t byte)
    {
        if (m_left == 0)
            return true;
        m_window[m_written++ % kWindow] = byte;
        m_block.push_back(char(byte));
        --m_left;
        return m_block.size() < kOutputBlock || flush();
    }

    // Copies count bytes from distance back; before the start there are zeros.
    bool copy(size_t distance, size_t count)
    {
        for (size_t i = 0; i < count && m_left > 0; ++i) {
            const uint8_t byte = distance > m_written ? 0 : m_window[(m_written - distance) % kWindow];
            if (!put(byte))
                return false;
        }
        return true;
    }

    bool flush()
    {
        const bool ok = m_block.empty() || m_sink(m_block.data(), m_block.size());
        m_block.clear();
        return ok;
    }

private:
    uint64_t m_left;
    const ChunkSink &m_sink;
    std::array<uint8_t, kWindow> m_window{};
    uint64_t m_written = 0;
    std::string m_block;
};

// The second stage: DLE sequences become copies of earlier bytes.
class Expander {
public:
    Expander(int factor, Output &out) : m_lengthMask(0x7Fu >> (factor - 1)), m_distanceShift(8 - factor), m_out(out) {}

    bool take(uint8_t c)
    {
        switch (m_state) {
        case 0:
            if (c != kDle)
                return m_out.put(c);
            m_state = 1;
            return true;
        case 1:
            if (c == 0) {
                m_state = 0;
                return m_out.put(kDle);
            }
            m_v = c;
            m_length = c & m_lengthMask;
            m_state = m_length == m_lengthMask ? 2 : 3;
            return true;
        case 2:
            m_length += c;
            m_state = 3;
            return true;
        default:
            m_state = 0;
            return m_out.copy((size_t(m_v >> m_distanceShift) << 8) + c + 1, m_length + 3);
        }
    }

private:
    const unsigned m_lengthMask;
    const int m_distanceShift;
    Output &m_out;
    int m_state = 0;
    unsigned m_v = 0;
    size_t m_length = 0;
};

} // namespace

bool unreduce(const ByteInput &input, int factor, uint64_t size, const ChunkSink &sink)
{
    if (factor < 1 || factor > 4)
        return false;
    BitInput bits(input);
    // Follower sets, from 255 down to 0: six bits of count, then the members.
    std::array<std::array<uint8_t, 64>, 256> followers{};
    std::array<uint8_t, 256> counts{};
    for (int set = 255; set >= 0; --set) {
        const auto count = bits.take(6);
        if (!count)
            return false;
        counts[size_t(set)] = uint8_t(*count);
        for (uint32_t i = 0; i < *count; ++i) {
            const auto member = bits.take(8);
            if (!member)
                return false;
            followers[size_t(set)][i] = uint8_t(*member);
        }
    }
    Output out(size, sink);
    Expander expander(factor, out);
    uint8_t last = 0;
    while (!out.full()) {
        const size_t n = counts[last];
        std::optional<uint32_t> c;
        if (n == 0) {
            c = bits.take(8);
        } else if (const auto literal = bits.take(1); literal && *literal == 1) {
            c = bits.take(8);
        } else if (literal) {
            const auto index = bits.take(indexBits(n));
            if (index && *index < n) // past the set names nothing
                c = followers[last][*index];
        }
        if (!c || !expander.take(uint8_t(*c)))
            return false;
        last = uint8_t(*c);
    }
    return out.flush();
}

bool readReducedEntry(int fd, const OldMethodEntry &entry, const ChunkSink &sink)
{
    uint64_t offset = entry.dataOffset;
    uint64_t left = entry.packedSize;
    const ByteInput input = [&](char *buffer, size_t size) -> long {
        const ssize_t n = pread(fd, buffer, size_t(std::min<uint64_t>(size, left)), off_t(offset));
        if (n > 0) {
            offset += uint64_t(n);
            left -= uint64_t(n);
        }
        return long(n);
    };
    uLong crc = crc32(0, nullptr, 0);
    const ChunkSink checked = [&](const char *data, size_t size) {
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(data), size);
        return sink(data, size);
    };
    return unreduce(input, entry.zipMethod - 1, entry.size, checked) && uint32_t(crc) == entry.crc;
}

} // namespace archivers
