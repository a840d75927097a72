#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "EntrySource.h"
#include "MacBinary.h"

namespace archivers::outside {
class OutsideDecoder;
}

namespace archivers::lzh {

// Where one entry's packed data lie and what they must unpack to.
struct PackedData {
    std::string method;
    uint64_t offset = 0;
    uint64_t packedSize = 0; // as far as the file holds it
    uint64_t size = 0;       // as the header gives it
    uint16_t crc = 0;
    std::optional<MacEntry> mac; // set for entries made by MacLHA
};

enum class DataResult {
    Whole,
    UnknownMethod, // nothing here decodes it
    Damaged,       // the data end early, or size or CRC do not match
    TooLarge,      // more than any LZH method makes of that many packed bytes
    Stopped,       // the sink stopped
};

// Whether liblhasa decodes the method.
bool canDecode(const std::string &method);
// Whether Debian's unar has a decoder for a method liblhasa 0.3 lacks: LHA
// 2.x's -lh2- (dynamic Huffman) and -lh3- (static Huffman; unar 1.10.1's
// decoder of it is broken, so those entries still fail their check).
bool decodedOutside(const std::string &method);

// The most that packed bytes of this method can unpack to, from how each
// codes its longest match: stored data 1:1, LArc's methods about 8.5:1,
// LHarc 1's 48:1, PMarc 1's about 120:1 (lhasa reads zeros past its packed
// data, so only this stops a short entry that claims a huge size), and for
// the methods with Huffman-coded blocks, which code a 256-byte match in no
// bits at all when a block has a single symbol, about 2.6 million to one.
uint64_t unpackedBound(const std::string &method, uint64_t packedSize);

// Decodes the entry with liblhasa and hands its contents to sink, checking
// size and CRC at the end; output beyond the bound stops it.
DataResult readPackedData(int fd, const PackedData &data, const ChunkSink &sink);
// The same through an outside decoder (OutsideDecoder.h), which picks the
// entry by where its data begin and hands its bytes on only when their size
// and CRC-16 are the header's.
DataResult readPackedDataOutside(outside::OutsideDecoder &decoder, const PackedData &data, const ChunkSink &sink);

} // namespace archivers::lzh
