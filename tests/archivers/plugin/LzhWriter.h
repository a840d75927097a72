#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"

// LZH entries made by hand, for headers that no tool here writes: Unicode
// and code page names, 64-bit sizes, odd OS ids, methods nothing decodes.
// The data are stored as given; the CRC is that of data unless set.
struct LzhEntrySpec {
    std::string name = {}; // levels 0 and 1: the name field, as stored
    std::string data = {};
    int level = 2;
    std::string method = "-lh0-";
    char os = 'w';
    std::vector<std::pair<uint8_t, std::string>> extended = {}; // levels 1 and 2: type and data
    std::optional<uint32_t> size = {};       // the 32-bit unpacked size field, when not data's size
    std::optional<uint32_t> packedSize = {}; // the 32-bit packed size field, when not data's (level 1: plus extensions)
    std::optional<uint16_t> crc = {};
    uint32_t time = 1700000000; // level 2: UTC seconds; levels 0 and 1: an MS-DOS date and time
    uint8_t attribute = 0x20;
};

inline uint16_t lzhCrc16(const std::string &bytes)
{
    uint16_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? uint16_t(crc >> 1 ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

inline std::string utf16le(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        le::append16(out, uint16_t(c));
    return out;
}

// One header and its data.
inline std::string lzhEntry(const LzhEntrySpec &e)
{
    // Each extended header: type, data, then the size of the next one.
    std::string extensions;
    for (const auto &[type, data] : e.extended) {
        extensions += char(type);
        extensions += data;
        le::append16(extensions, 0); // filled in below
    }
    std::vector<size_t> sizes;
    for (const auto &x : e.extended)
        sizes.push_back(1 + x.second.size() + 2);
    for (size_t k = 0, at = 0; k < sizes.size(); at += sizes[k], ++k) {
        const uint16_t next = k + 1 < sizes.size() ? uint16_t(sizes[k + 1]) : 0;
        le::store16(extensions, at + sizes[k] - 2, next);
    }
    const uint16_t first = sizes.empty() ? 0 : uint16_t(sizes[0]);
    const uint32_t size = e.size.value_or(uint32_t(e.data.size()));
    const uint16_t crc = e.crc.value_or(lzhCrc16(e.data));
    std::string h = e.method;
    if (e.level == 2) {
        le::append32(h, e.packedSize.value_or(uint32_t(e.data.size())));
        le::append32(h, size);
        le::append32(h, e.time);
        h += char(0x20);
        h += char(2);
        le::append16(h, crc);
        h += e.os;
        le::append16(h, first);
        std::string out;
        le::append16(out, uint16_t(2 + h.size() + extensions.size()));
        return out + h + extensions + e.data;
    }
    const uint32_t packed = e.packedSize.value_or(uint32_t((e.level == 1 ? extensions.size() : 0) + e.data.size()));
    le::append32(h, packed);
    le::append32(h, size);
    le::append32(h, e.time);
    h += char(e.level == 0 ? e.attribute : 0x20);
    h += char(e.level);
    h += char(e.name.size());
    h += e.name;
    le::append16(h, crc);
    if (e.level == 1) {
        h += e.os;
        le::append16(h, first);
    }
    unsigned sum = 0;
    for (unsigned char b : h)
        sum += b;
    std::string out;
    out += char(h.size());
    out += char(sum & 0xFF);
    return out + h + (e.level == 1 ? extensions : std::string()) + e.data;
}

// The entries and the end mark.
inline std::string lzhArchive(const std::vector<LzhEntrySpec> &entries)
{
    std::string out;
    for (const auto &e : entries)
        out += lzhEntry(e);
    return out + '\0';
}

// A level 0 header's checksum, made anew after a test changed its bytes.
inline void fixLevel0Checksum(std::string &archive, size_t at = 0)
{
    unsigned sum = 0;
    for (size_t k = 2; k < size_t(uint8_t(archive[at])) + 2; ++k)
        sum += uint8_t(archive[at + k]);
    archive[at + 1] = char(sum & 0xFF);
}

// Data packed as LHA 2.x's -lh2- packs it, literals only: an adaptive
// Huffman code over 286 symbols, each literal coded by where it stands in the
// tree and the tree then updated as the decoder updates it (LHa for UNIX's
// dhuf.c). Up to 32 767 bytes: past that the decoder rebuilds its tree.
class Lh2Literals {
public:
    Lh2Literals()
    {
        for (int i = 0; i < kNodes; ++i)
            m_stock[i] = i;
        int j = 2 * kSymbols - 2;
        for (int i = 0; i < kSymbols; ++i, --j) {
            m_freq[j] = 1;
            m_child[j] = ~i;
            m_leaf[i] = j;
            m_block[j] = 1;
        }
        m_avail = 2;
        m_edge[1] = kSymbols - 1;
        for (int i = 2 * kSymbols - 2; j >= 0; i -= 2, --j) {
            m_freq[j] = m_freq[i] + m_freq[i - 1];
            m_child[j] = i;
            m_parent[i] = m_parent[i - 1] = j;
            m_block[j] = m_freq[j] == m_freq[j + 1] ? m_block[j + 1] : m_stock[m_avail++];
            m_edge[m_block[j]] = j;
        }
        ++m_avail; // the position tree's first block
    }

    static std::string pack(const std::string &data)
    {
        Lh2Literals coder;
        for (unsigned char c : data)
            coder.put(c);
        while (coder.m_used != 0)
            coder.putBit(0);
        return coder.m_out;
    }

private:
    void put(unsigned char c)
    {
        std::vector<int> bits;
        for (int node = m_leaf[c]; node != 0; node = m_parent[node])
            bits.push_back(m_child[m_parent[node]] - node);
        for (auto it = bits.rbegin(); it != bits.rend(); ++it)
            putBit(*it);
        ++m_freq[0];
        for (int node = m_leaf[c]; node != 0;)
            node = increment(node);
    }

    // Counts one more for node p, swapping it with its block's leader first.
    int increment(int p)
    {
        const int b = m_block[p];
        const int leader = m_edge[b];
        if (leader == p && b != m_block[p + 1]) {
            if (++m_freq[p] == m_freq[p - 1]) {
                m_stock[--m_avail] = b;
                m_block[p] = m_block[p - 1];
            }
            return m_parent[p];
        }
        if (leader != p) {
            const int r = m_child[p], s = m_child[leader];
            m_child[p] = s;
            m_child[leader] = r;
            relink(r, leader);
            relink(s, p);
            p = leader;
        }
        ++m_edge[b];
        if (++m_freq[p] == m_freq[p - 1]) {
            m_block[p] = m_block[p - 1];
        } else {
            m_block[p] = m_stock[m_avail++];
            m_edge[m_block[p]] = p;
        }
        return m_parent[p];
    }

    void relink(int child, int at)
    {
        if (child >= 0)
            m_parent[child] = m_parent[child - 1] = at;
        else
            m_leaf[~child] = at;
    }

    void putBit(int bit)
    {
        m_bits = m_bits << 1 | bit;
        if (++m_used == 8) {
            m_out += char(m_bits);
            m_bits = m_used = 0;
        }
    }

    static constexpr int kSymbols = 286, kNodes = 2 * kSymbols + 2;
    int m_freq[kNodes] = {}, m_child[kNodes] = {}, m_parent[kNodes] = {}, m_block[kNodes] = {};
    int m_edge[kNodes] = {}, m_stock[kNodes] = {}, m_leaf[kSymbols] = {};
    int m_avail = 0;
    std::string m_out;
    int m_bits = 0, m_used = 0;
};
