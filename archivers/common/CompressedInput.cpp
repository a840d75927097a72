#include "CompressedInput.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <archive.h>
#include <unistd.h>

#include "ReadDeadline.h"

namespace archivers {
namespace {

constexpr size_t kBlockSize = 64 * 1024;

struct Magic {
    std::string_view bytes;
    int filter;
};

constexpr Magic kMagics[] = {
    {std::string_view("\x1f\x8b", 2), ARCHIVE_FILTER_GZIP},
    {std::string_view("BZh", 3), ARCHIVE_FILTER_BZIP2},
    {std::string_view("\x1f\x9d", 2), ARCHIVE_FILTER_COMPRESS},
    {std::string_view("\xfd" "7zXZ\x00", 6), ARCHIVE_FILTER_XZ},
    {std::string_view("LZIP", 4), ARCHIVE_FILTER_LZIP},
    {std::string_view("\x28\xb5\x2f\xfd", 4), ARCHIVE_FILTER_ZSTD},
    {std::string_view("\x04\x22\x4d\x18", 4), ARCHIVE_FILTER_LZ4},
    {std::string_view("\x02\x21\x4c\x18", 4), ARCHIVE_FILTER_LZ4},
};

int filterOf(int fd)
{
    char head[8] = {};
    const ssize_t n = pread(fd, head, sizeof head, 0);
    for (const Magic &m : kMagics)
        if (n >= ssize_t(m.bytes.size()) && std::memcmp(head, m.bytes.data(), m.bytes.size()) == 0)
            return m.filter;
    return ARCHIVE_FILTER_NONE;
}

la_ssize_t readDecoded(archive *reader, void *client, const void **data)
{
    auto *input = static_cast<CompressedInput *>(client);
    const ssize_t n = input->read(data);
    if (n < 0)
        archive_set_error(reader, EFBIG, input->overBudget() ? "more data than the archive can hold" : "damaged data");
    return n;
}

} // namespace

std::unique_ptr<CompressedInput> CompressedInput::open(int fd, uint64_t budget)
{
    const int filter = filterOf(fd);
    if (filter == ARCHIVE_FILTER_NONE || lseek(fd, 0, SEEK_SET) != 0)
        return nullptr;
    archive *decoder = archive_read_new();
    if (decoder == nullptr)
        return nullptr;
    std::unique_ptr<CompressedInput> input(new CompressedInput(decoder, budget));
    archive_entry *entry = nullptr;
    // libarchive 3.6's compress filter reads its header when it is set up, so
    // it can not be appended before the file is open: it alone bids instead,
    // and a .Z inside the .Z is refused by the count of filters.
    const int chosen = filter == ARCHIVE_FILTER_COMPRESS ? archive_read_support_filter_compress(decoder)
                                                         : archive_read_append_filter(decoder, filter);
    if (chosen != ARCHIVE_OK || archive_read_support_format_raw(decoder) != ARCHIVE_OK ||
        archive_read_open_fd(decoder, fd, kBlockSize) != ARCHIVE_OK || archive_filter_count(decoder) != 2 ||
        archive_read_next_header(decoder, &entry) != ARCHIVE_OK)
        return nullptr;
    return input;
}

CompressedInput::~CompressedInput()
{
    archive_read_free(m_decoder);
}

ssize_t CompressedInput::read(const void **data)
{
    // Past the call's deadline the stream ends as one past its budget does.
    if (m_overBudget || ReadDeadline::passed()) {
        m_overBudget = true;
        return -1;
    }
    size_t size = 0;
    la_int64_t offset = 0;
    // A block may be empty; 0 would mean the end to libarchive.
    while (size == 0) {
        const int r = archive_read_data_block(m_decoder, data, &size, &offset);
        if (r == ARCHIVE_EOF)
            return 0;
        if (r < ARCHIVE_WARN)
            return -1;
    }
    if (size > m_left) {
        m_overBudget = true;
        return -1;
    }
    m_left -= size;
    return ssize_t(size);
}

int CompressedInput::openReader(archive *reader)
{
    return archive_read_open(reader, this, nullptr, readDecoded, nullptr);
}

} // namespace archivers
