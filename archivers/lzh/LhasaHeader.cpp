#include "LhasaHeader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <lha_reader.h>
#include <unistd.h>

namespace archivers::lzh {
namespace {

constexpr size_t kMinimumHeader = 22;
// Later lhasa versions name it LHA_OS_TYPE_LHARK.
constexpr uint8_t kLharkOs = ' ';

// lhasa's input over a descriptor, from a given offset, read with pread so
// that nothing else depends on the descriptor's own offset.
class DescriptorInput {
public:
    DescriptorInput(int fd, uint64_t fileSize, uint64_t start) : m_fd(fd), m_fileSize(fileSize), m_position(start) {}

    uint64_t position() const { return m_position; }

    static int read(void *handle, void *buffer, size_t size)
    {
        return static_cast<DescriptorInput *>(handle)->readBytes(static_cast<char *>(buffer), size);
    }

    static int skip(void *handle, size_t bytes)
    {
        auto *input = static_cast<DescriptorInput *>(handle);
        if (bytes > input->m_fileSize - input->m_position)
            return 0;
        input->m_position += bytes;
        return 1;
    }

private:
    // A header is read in a few small pieces; one window of the file serves them all.
    int readBytes(char *buffer, size_t size)
    {
        size = size_t(std::min<uint64_t>(size, m_fileSize - m_position));
        size = std::min<size_t>(size, 1 << 30);
        if (m_position < m_windowAt || m_position + size > m_windowAt + m_windowSize) {
            if (size > m_window.size())
                return readDirect(buffer, size);
            const ssize_t n = pread(m_fd, m_window.data(), m_window.size(), off_t(m_position));
            if (n < 0)
                return -1;
            m_windowAt = m_position;
            m_windowSize = size_t(n);
            size = std::min(size, m_windowSize);
        }
        std::memcpy(buffer, m_window.data() + (m_position - m_windowAt), size);
        m_position += size;
        return int(size);
    }

    int readDirect(char *buffer, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pread(m_fd, buffer + done, size - done, off_t(m_position + done));
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += size_t(n);
        }
        m_position += done;
        return int(done);
    }

    int m_fd;
    uint64_t m_fileSize;
    uint64_t m_position;
    std::array<char, 4096> m_window{};
    uint64_t m_windowAt = 0;
    size_t m_windowSize = 0;
};

const LHAInputStreamType kDescriptorInput = {DescriptorInput::read, DescriptorInput::skip, nullptr};

struct StreamFree {
    void operator()(LHAInputStream *stream) const { lha_input_stream_free(stream); }
};
struct ReaderFree {
    void operator()(LHAReader *reader) const { lha_reader_free(reader); }
};

LhasaHeader copied(const LHAFileHeader &h)
{
    LhasaHeader header;
    header.method.assign(h.compress_method, strnlen(h.compress_method, sizeof h.compress_method));
    header.raw.assign(reinterpret_cast<const char *>(h.raw_data), h.raw_data_len);
    if (h.filename)
        header.fileName = h.filename;
    header.packedSize = h.compressed_length;
    header.size = h.length;
    header.crc = h.crc;
    header.level = h.header_level;
    header.os = h.os_type;
    header.writeTime = h.timestamp;
    if (LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_WINDOWS_TIMESTAMPS)) {
        header.windowsCreateTime = h.win_creation_time;
        header.windowsAccessTime = h.win_access_time;
    }
    if (LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_UNIX_PERMS))
        header.unixMode = h.unix_perms;
    header.symlink = h.symlink_target != nullptr;
    // LHARK's -lh7- is a method of its own, which the library here does not know.
    if (header.level == 1 && header.os == kLharkOs && header.method == "-lh7-")
        header.method = "-lk7-";
    return header;
}

} // namespace

bool looksLikeHeader(const unsigned char *b, size_t size)
{
    if (size < kMinimumHeader || b[2] != '-' || b[6] != '-')
        return false;
    if (b[3] == 'l' && b[4] == 'h')
        return true;
    if (b[3] == 'l' && b[4] == 'z' && (b[5] == '4' || b[5] == '5' || b[5] == 's'))
        return true;
    // PMarc's self-extractors hold a "-pms-" that is no header.
    return b[3] == 'p' && b[4] == 'm' && b[5] != 's';
}

std::optional<LhasaHeader> readHeaderAt(int fd, uint64_t fileSize, uint64_t offset)
{
    // Anything else would send lhasa looking further on for a header.
    unsigned char head[kMinimumHeader];
    if (offset >= fileSize || pread(fd, head, sizeof head, off_t(offset)) != ssize_t(sizeof head) ||
        !looksLikeHeader(head, sizeof head))
        return std::nullopt;
    DescriptorInput input(fd, fileSize, offset);
    std::unique_ptr<LHAInputStream, StreamFree> stream(lha_input_stream_new(&kDescriptorInput, &input));
    if (!stream)
        return std::nullopt;
    std::unique_ptr<LHAReader, ReaderFree> reader(lha_reader_new(stream.get()));
    if (!reader)
        return std::nullopt;
    const LHAFileHeader *h = lha_reader_next_file(reader.get());
    // lhasa looks ahead for a self-extractor's end; a header it found anywhere
    // but here would put the data at the wrong place.
    if (h == nullptr || h->raw_data_len < kMinimumHeader || input.position() != offset + h->raw_data_len)
        return std::nullopt;
    return copied(*h);
}

} // namespace archivers::lzh
