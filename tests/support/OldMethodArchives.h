#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of archives in the old methods libarchive does not decode, for
// which no Debian tool writes archives: ZIP shrink, reduce and implode, and
// RAR 2.0. Each packs its data as literals only, which every decoder of the
// method must take; names are written as the given bytes.
namespace testsupport {

// Bits as ZIP's early methods store them: each byte filled from its lowest bit.
class LowFirstBits {
public:
    void put(uint32_t value, int count);
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_used = 0;
};

enum class OldZipMethod : uint16_t { Shrink = 1, Reduce4 = 5, Implode = 6 };

struct OldMember {
    std::string rawName; // the bytes stored as the name
    std::string data;
};

// The packed forms.
std::string shrinkLiterals(const std::string &data);
std::string reduceLiterals(const std::string &data);
std::string implodeLiterals(const std::string &data);
std::string rar20Literals(const std::string &data);

// A ZIP of the members in one method (names without the UTF-8 flag), and a
// RAR 4 archive of RAR 2.0 entries (method "normal", unpack version 20).
std::string makeOldMethodZip(const std::string &folder, const std::string &name, OldZipMethod method,
                             const std::vector<OldMember> &members);
std::string makeRar20(const std::string &folder, const std::string &name, const std::vector<OldMember> &members);

} // namespace testsupport
