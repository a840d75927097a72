/*
 * Builds reduced streams in memory and checks what unreduce makes of them. Stream writes the
 * follower sets first and then the coded data, as the decoder reads them in that order; decoded
 * supplies the packed bytes, collects the output and turns a refusal into an empty optional.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OldMethodArchives.h"
#include "ZipReduce.h"

using archivers::unreduce;

namespace {

// A reduced stream built bit by bit, lowest bit of each byte first.
class Stream {
public:
    // Follower sets for some bytes; every other set stays empty.
    explicit Stream(const std::vector<std::pair<int, std::string>> &sets = {})
    {
        // The sets are stored from 255 down to 0, each as a six-bit count followed by its members.
        // With all of them empty that is 256 times 6 bits, or 192 bytes, so the data after them
        // start on a byte boundary.
        for (int set = 255; set >= 0; --set) {
            std::string members;
            for (const auto &[owner, m] : sets)
                if (owner == set)
                    members = m;
            bits(uint32_t(members.size()), 6);
            for (unsigned char c : members)
                bits(c, 8);
        }
    }
    Stream &bits(uint32_t value, int count)
    {
        m_bits.put(value, count);
        return *this;
    }
    // Bytes after a byte whose follower set is empty: eight bits each.
    Stream &bytes(const std::string &text)
    {
        for (unsigned char c : text)
            bits(c, 8);
        return *this;
    }
    const std::string &packed() const { return m_bits.bytes(); }

private:
    testsupport::LowFirstBits m_bits;
};

// Gives nothing when unreduce refuses, even if some output had already reached the sink.
std::optional<std::string> decoded(const std::string &packed, int factor, uint64_t size)
{
    size_t at = 0;
    const archivers::ByteInput input = [&](char *buffer, size_t room) -> long {
        // Once the packed bytes are used up this returns 0, which is how the decoder learns of the
        // end.
        const size_t n = std::min(room, packed.size() - at);
        packed.copy(buffer, n, at);
        at += n;
        return long(n);
    };
    std::string out;
    const archivers::ChunkSink sink = [&](const char *data, size_t n) {
        out.append(data, n);
        return true;
    };
    if (!unreduce(input, factor, size, sink))
        return std::nullopt;
    return out;
}

TEST(ZipReduce, ExpandsLiteralsCopiesAndFollowerSets)
{
    struct Case {
        const char *label;
        std::string packed;
        int factor;
        std::string expected;
    };
    const std::string dle(1, char(144));
    // After DLE, the low bits of the next byte hold the length less 3 and the high bits the upper
    // part of the distance less 1. With factor 1, 03 02 copies 6 bytes from 3 back, so "abc" grows
    // to nine bytes. A length field with all bits set adds another byte: 127 + 10 + 3 copies 140
    // after the first "a". With factor 2, 40 00 means 3 bytes from 257 back, before the start.
    const Case cases[] = {
        {"copy overlapping what it copies", Stream().bytes("abc" + dle + "\x03\x02").packed(), 1, "abcabcabc"},
        {"DLE then 0 is DLE itself", Stream().bytes("x" + dle + std::string(1, '\0') + "y").packed(), 1,
         "x" + dle + "y"},
        {"a length that goes on in the next byte", Stream().bytes("a" + dle + "\x7F\x0A" + std::string(1, '\0')).packed(),
         1, std::string(141, 'a')},
        {"before the start there are zeros", Stream().bytes(dle + "\x40" + std::string(1, '\0')).packed(), 2,
         std::string(3, '\0')},
        {"factor 4: four bits of distance", Stream().bytes("abcd" + dle + "\x10\x03").packed(), 4,
         std::string("abcd") + std::string(3, '\0')},
        // S(0) is consulted first: the last byte starts as 0.
        {"follower sets", Stream({{0, "h"}, {'h', "xi"}}).bits(0, 1).bits(0, 1).bits(0, 1).bits(1, 1).bytes("!").packed(),
         1, "hi!"},
        {"a literal where a follower set exists", Stream({{0, "h"}}).bits(1, 1).bytes("Q").packed(), 1, "Q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(decoded(c.packed, c.factor, c.expected.size()), c.expected);
    }
}

TEST(ZipReduce, RefusesWhatItCannotRead)
{
    const std::string literals = Stream().bytes("abc").packed();
    // The same stream succeeds here, so the refusals below come from the changed size, the cut or
    // the factor; accepted factors run from 1 to 4.
    EXPECT_EQ(decoded(literals, 1, 3), "abc");
    EXPECT_EQ(decoded(literals, 1, 4), std::nullopt) << "input ends first";
    EXPECT_EQ(decoded(literals.substr(0, 100), 1, 1), std::nullopt) << "follower sets cut short";
    EXPECT_EQ(decoded(literals, 0, 3), std::nullopt);
    EXPECT_EQ(decoded(literals, 5, 3), std::nullopt);
    // An index past a set of three members (two bits: 3).
    EXPECT_EQ(decoded(Stream({{0, "abc"}}).bits(0, 1).bits(3, 2).packed(), 1, 1), std::nullopt);
}

} // namespace
