#include "OldMethodArchives.h"

#include "ArchiveFixtures.h"
#include "platform/LittleEndian.h"

namespace testsupport {
namespace {

// RAR's from its highest.
class HighFirstBits {
public:
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (m_used == 0)
                m_bytes += '\0';
            if ((value >> i) & 1)
                m_bytes.back() = char(uint8_t(m_bytes.back()) | (0x80u >> m_used));
            m_used = (m_used + 1) % 8;
        }
    }
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_used = 0;
};

std::string packed(OldZipMethod method, const std::string &data)
{
    switch (method) {
    case OldZipMethod::Shrink:
        return shrinkLiterals(data);
    case OldZipMethod::Reduce4:
        return reduceLiterals(data);
    case OldZipMethod::Implode:
        return implodeLiterals(data);
    }
    return {};
}

// From "version needed" to the extra field's length: the fields a ZIP's local
// and central headers share.
std::string zipFields(uint16_t method, const OldMember &m, const std::string &pack)
{
    std::string f;
    le::append16(f, 10);
    le::append16(f, 0); // flags: implode with a 4 KiB window and two trees; names not UTF-8
    le::append16(f, method);
    le::append16(f, 0x6000); // 12:00
    le::append16(f, uint16_t(((2001 - 1980) << 9) | (2 << 5) | 3));
    le::append32(f, crc32Of(m.data));
    le::append32(f, uint32_t(pack.size()));
    le::append32(f, uint32_t(m.data.size()));
    le::append16(f, uint16_t(m.rawName.size()));
    le::append16(f, 0);
    return f;
}

std::string written(const std::string &folder, const std::string &name, const std::string &bytes)
{
    const std::string path = folder + "/" + name;
    return writeFile(path, bytes) ? path : std::string();
}

} // namespace

void LowFirstBits::put(uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        if (m_used == 0)
            m_bytes += '\0';
        if ((value >> i) & 1)
            m_bytes.back() = char(uint8_t(m_bytes.back()) | (1u << m_used));
        m_used = (m_used + 1) % 8;
    }
}

// LZW codes of 9 bits that are all literals: the table the decoder builds
// meanwhile is never used.
std::string shrinkLiterals(const std::string &data)
{
    LowFirstBits bits;
    for (unsigned char c : data)
        bits.put(c, 9);
    return bits.bytes();
}

// Empty follower sets (255 down to 0, six bits each), so that every byte
// follows in eight bits; DLE (144) stands for itself when 0 follows it.
std::string reduceLiterals(const std::string &data)
{
    LowFirstBits bits;
    for (int set = 255; set >= 0; --set)
        bits.put(0, 6);
    for (unsigned char c : data) {
        bits.put(c, 8);
        if (c == 144)
            bits.put(0, 8);
    }
    return bits.bytes();
}

// No literal tree; the length and distance trees of 64 codes of six bits
// each (one byte: 16 codes of length 6, four times); every byte a 1 bit and
// its eight bits.
std::string implodeLiterals(const std::string &data)
{
    const std::string tree("\x03\xF5\xF5\xF5\xF5", 5);
    LowFirstBits bits;
    for (unsigned char c : data) {
        bits.put(1, 1);
        bits.put(c, 8);
    }
    return tree + tree + bits.bytes();
}

// Tables for literals only: the bit-length code has two codes of one bit
// (8, and 18 for a run of zeros); the 256 literals get length 8, the other
// 118 codes none. Each byte is then its own eight bits.
std::string rar20Literals(const std::string &data)
{
    HighFirstBits bits;
    bits.put(0, 2); // no audio; a new table
    for (int code = 0; code < 19; ++code)
        bits.put(code == 8 || code == 18 ? 1 : 0, 4);
    for (int literal = 0; literal < 256; ++literal)
        bits.put(0, 1);
    bits.put(1, 1);
    bits.put(118 - 11, 7);
    for (unsigned char c : data)
        bits.put(c, 8);
    return bits.bytes() + std::string(4, '\0');
}

std::string makeOldMethodZip(const std::string &folder, const std::string &name, OldZipMethod method,
                             const std::vector<OldMember> &members)
{
    std::string out, central;
    for (const OldMember &m : members) {
        const std::string pack = packed(method, m.data);
        const std::string fields = zipFields(uint16_t(method), m, pack);
        std::string entry = "PK\x01\x02";
        le::append16(entry, 10);
        entry += fields;
        le::append16(entry, 0);
        le::append16(entry, 0);
        le::append16(entry, 0);
        le::append32(entry, 0x20);
        le::append32(entry, uint32_t(out.size()));
        central += entry + m.rawName;
        out += "PK\x03\x04" + fields + m.rawName + pack;
    }
    std::string end = "PK\x05\x06";
    le::append32(end, 0);
    le::append16(end, uint16_t(members.size()));
    le::append16(end, uint16_t(members.size()));
    le::append32(end, uint32_t(central.size()));
    le::append32(end, uint32_t(out.size()));
    le::append16(end, 0);
    return written(folder, name, out + central + end);
}

std::string makeRar20(const std::string &folder, const std::string &name, const std::vector<OldMember> &members)
{
    std::string out("Rar!\x1A\x07\x00", 7);
    out += rar4Header(0x73, 0, std::string(6, '\0'));
    for (const OldMember &m : members) {
        const std::string pack = rar20Literals(m.data);
        std::string rest;
        le::append32(rest, uint32_t(pack.size()));
        le::append32(rest, uint32_t(m.data.size()));
        rest += char(0); // MS-DOS
        le::append32(rest, crc32Of(m.data));
        le::append32(rest, (uint32_t((2001 - 1980) << 9 | 2 << 5 | 3) << 16) | 0x6000);
        rest += char(20);   // unpack version 2.0
        rest += char(0x33); // normal
        le::append16(rest, uint16_t(m.rawName.size()));
        le::append32(rest, 0x20);
        rest += m.rawName;
        out += rar4Header(0x74, 0x8000, rest) + pack;
    }
    return written(folder, name, out);
}

} // namespace testsupport
