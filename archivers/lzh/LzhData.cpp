/*
 * Unpacks one LZH entry and passes its contents to a sink, either through liblhasa or through an
 * outside decoder. In readPackedData the library pulls packed bytes from PackedInput, and each
 * decoded block is held against a bound before ContentFilter sees it. Both ways share that filter,
 * which cuts a MacBinary wrapping down to the fork inside. Size and CRC are compared only after
 * the last block, so the sink may already have had the bytes of an entry that turns out Damaged.
 */
#include "LzhData.h"

#include <algorithm>
#include <array>
#include <memory>

#include <lha_decoder.h>
#include <unistd.h>

#include "OutsideDecoder.h"

namespace archivers::lzh {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
// A block's tree and size fields may already yield output before a byte is whole.
constexpr uint64_t kBoundSlack = 64 * 1024;

struct DecoderFree {
    void operator()(LHADecoder *decoder) const { lha_decoder_free(decoder); }
};

LHADecoderType *decoderFor(const std::string &method)
{
    // The library's look-up takes a mutable string.
    std::array<char, 8> name{};
    // At most 7 characters are copied, so the zero-filled array keeps its terminator.
    method.copy(name.data(), std::min(method.size(), name.size() - 1));
    return lha_decoder_for_name(name.data());
}

// The packed bytes, read with pread and never past what the entry has.
struct PackedInput {
    int fd;
    uint64_t at;
    uint64_t left;

    static size_t read(void *buffer, size_t size, void *handle)
    {
        auto *input = static_cast<PackedInput *>(handle);
        size = size_t(std::min<uint64_t>(size, input->left));
        const ssize_t n = size > 0 ? pread(input->fd, buffer, size, off_t(input->at)) : 0;
        // An error ends the input just as its end does; with left at 0, later calls return 0
        // without reading again.
        if (n <= 0) {
            input->left = 0;
            return 0;
        }
        input->at += uint64_t(n);
        input->left -= uint64_t(n);
        return size_t(n);
    }
};

// Passes the decoded bytes on, holding back a MacLHA entry's first 128 bytes
// until they show whether they are a MacBinary header to drop.
class ContentFilter {
public:
    // An entry too short to hold a MacBinary header is treated as one without MacEntry, or its few
    // bytes would be held back and never passed on.
    ContentFilter(const std::optional<MacEntry> &mac, const ChunkSink &sink)
        : m_mac(mac && mac->size >= kMacBinaryHeaderSize ? mac : std::nullopt), m_sink(sink)
    {
    }

    bool take(const char *bytes, size_t size)
    {
        if (m_mac && !m_decided) {
            // Blocks may split the header anywhere: after a first block of 100 bytes, the next
            // gives 28 to m_head and the rest goes on below.
            const size_t wanted = std::min(size, kMacBinaryHeaderSize - m_head.size());
            m_head.append(bytes, wanted);
            bytes += wanted;
            size -= wanted;
            if (m_head.size() < kMacBinaryHeaderSize)
                return true;
            m_decided = true;
            m_forkLeft = macBinaryForkLength(m_head, *m_mac);
            // Without a fork length the held bytes are ordinary content and go out first; with one
            // they are dropped.
            if (!m_forkLeft && !m_sink(m_head.data(), m_head.size()))
                return false;
        }
        if (m_forkLeft) {
            // Bytes after the fork are swallowed but still count as taken, so decoding runs to the
            // end and the CRC can be checked. With 1000 left, a block of 1500 passes 1000 on, and
            // later blocks pass nothing.
            size = size_t(std::min<uint64_t>(size, *m_forkLeft));
            *m_forkLeft -= size;
        }
        return size == 0 || m_sink(bytes, size);
    }

private:
    std::optional<MacEntry> m_mac;
    const ChunkSink &m_sink;
    std::string m_head;
    bool m_decided = false;
    std::optional<uint64_t> m_forkLeft;
};

} // namespace

bool canDecode(const std::string &method)
{
    return decoderFor(method) != nullptr;
}

bool decodedOutside(const std::string &method)
{
    return method == "-lh2-" || method == "-lh3-";
}

uint64_t unpackedBound(const std::string &method, uint64_t packedSize)
{
    uint64_t ratio = 1u << 22;
    if (method == "-lh0-" || method == "-lz4-" || method == "-pm0-")
        ratio = 1;
    else if (method == "-lz5-" || method == "-lzs-")
        ratio = 9;
    else if (method == "-lh1-")
        ratio = 64;
    else if (method == "-pm1-")
        ratio = 128;
    // The division tests for overflow before multiplying. For "-lz5-", 1000 packed bytes give 1000
    // * 9 + 65536 = 74536.
    return packedSize > (UINT64_MAX - kBoundSlack) / ratio ? UINT64_MAX : packedSize * ratio + kBoundSlack;
}

DataResult readPackedData(int fd, const PackedData &data, const ChunkSink &sink)
{
    LHADecoderType *type = decoderFor(data.method);
    if (type == nullptr)
        return DataResult::UnknownMethod;
    // Declared before the decoder, which keeps a pointer to it, and so destroyed after it.
    PackedInput input{fd, data.offset, data.packedSize};
    std::unique_ptr<LHADecoder, DecoderFree> decoder(
        lha_decoder_new(type, PackedInput::read, &input, size_t(data.size)));
    if (!decoder)
        return DataResult::Damaged;
    const uint64_t bound = std::min(data.size, unpackedBound(data.method, data.packedSize));
    ContentFilter filter(data.mac, sink);
    std::array<uint8_t, kBlockSize> buffer;
    uint64_t total = 0;
    for (size_t n; (n = lha_decoder_read(decoder.get(), buffer.data(), buffer.size())) > 0;) {
        total += n;
        // Tested before the block is passed on, so the sink never gets more than bound bytes.
        if (total > bound)
            return DataResult::TooLarge;
        if (!filter.take(reinterpret_cast<const char *>(buffer.data()), n))
            return DataResult::Stopped;
    }
    // These count all decoded bytes, including a MacBinary header or tail that the filter kept
    // from the sink.
    const bool whole = total == data.size && lha_decoder_get_length(decoder.get()) == data.size &&
                       lha_decoder_get_crc(decoder.get()) == data.crc;
    return whole ? DataResult::Whole : DataResult::Damaged;
}

DataResult readPackedDataOutside(outside::OutsideDecoder &decoder, const PackedData &data, const ChunkSink &sink)
{
    const OldMethodEntry entry{.dataOffset = data.offset,
                               .packedSize = data.packedSize,
                               .size = data.size,
                               .crc = data.crc,
                               .check = DataCheck::Crc16AndSize};
    ContentFilter filter(data.mac, sink);
    // decode answers only yes or no, so every failure here comes back as Damaged, never as Stopped
    // or TooLarge.
    const bool whole = decoder.decode(entry, [&](const char *bytes, size_t size) { return filter.take(bytes, size); });
    return whole ? DataResult::Whole : DataResult::Damaged;
}

} // namespace archivers::lzh
