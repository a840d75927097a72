#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Archives made at test time, by Debian's own tools where they can write what
// a test needs and by small writers here where they cannot (Shift_JIS names,
// RAR, hostile entry names, odd times and sizes). Every maker writes into the
// given folder and gives the archive's full path, or "" when it failed.
namespace testsupport {

// One archive member. Names are UTF-8 with "/" between folders; the writers
// that store Shift_JIS convert them. mtime is UTC seconds since 1970.
struct ArchiveMember {
    std::string name;
    std::string data;
    int64_t mtime = 1700000000; // 2023-11-14 22:13:20 UTC
    char type = '0';            // tar type: '0' file, '5' folder, '1' hard link, '2' symlink, '3' device
    std::string link = {};      // target of a link
    uint32_t dosAttributes = 0; // for writers that store DOS bits; 0: archive, or directory for a folder
};

// The usual small content: a.txt, doc/readme.txt and a folder entry doc/.
std::vector<ArchiveMember> sampleMembers();

// Runs argv without a shell in cwd (stdout and stderr to /dev/null); true on exit 0.
bool runProgram(const std::vector<std::string> &argv, const std::string &cwd = {});
std::string toCp932(const std::string &utf8);
bool writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);

// Debian's tools. LZH: method 5, 6 or 7 (-lhN-), header level 0, 1 or 2.
std::string makeLzh(const std::string &folder, const std::string &name, int method, int level,
                    const std::vector<ArchiveMember> &members = sampleMembers());
std::string makeCab(const std::string &folder, const std::string &name,
                    const std::vector<ArchiveMember> &members = sampleMembers());
std::string makeArj(const std::string &folder, const std::string &name,
                    const std::vector<ArchiveMember> &members = sampleMembers());
// zip(1) with extra options, e.g. {"-P", "secret"} for an encrypted entry.
std::string makeZipWithTool(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members,
                            const std::vector<std::string> &options = {});
// tar(1); compression "" (plain), "gzip", "bzip2", "xz" or "compress" (TAZ).
std::string makeTarWithTool(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members = sampleMembers(),
                            const std::string &compression = "");
// One file compressed alone: tool "gzip", "bzip2", "xz" or "compress"; the archive
// is folder/name (name with its suffix, e.g. "readme.txt.gz").
std::string makeSingleCompressed(const std::string &folder, const std::string &name,
                                 const std::string &content, const std::string &tool);

// Writers of our own (no tool writes these).
// LZH header level 0, 1 or 2, method -lh0-, names in Shift_JIS with "\" separators.
std::string makeLzhShiftJis(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members, int level = 0);
enum class ZipNames { Utf8Flagged, Cp932, Raw };
// Stored ZIP; Raw writes the names' bytes as given, without the UTF-8 flag.
std::string makeZip(const std::string &folder, const std::string &name,
                    const std::vector<ArchiveMember> &members, ZipNames names = ZipNames::Utf8Flagged);
// ustar with pax records for times and sizes ustar cannot hold; members' type and link kept.
std::string makeTar(const std::string &folder, const std::string &name,
                    const std::vector<ArchiveMember> &members);
// A tar whose one entry "big.bin" has the given size, its data a hole.
std::string makeSparseTar(const std::string &folder, const std::string &name, uint64_t size);
// RAR 4 "store" archive; names in Shift_JIS.
std::string makeRar4Store(const std::string &folder, const std::string &name,
                          const std::vector<ArchiveMember> &members);
// RAR 5 "store" archive; names in UTF-8 as RAR 5 keeps them.
std::string makeRar5Store(const std::string &folder, const std::string &name,
                          const std::vector<ArchiveMember> &members);
// CAB without compression, for the DOS attributes gcab(1) cannot set; no folder entries.
std::string makeCabStore(const std::string &folder, const std::string &name,
                         const std::vector<ArchiveMember> &members);
// ARJ, method 0 (stored), for names that arj(1) will not store.
std::string makeArjStore(const std::string &folder, const std::string &name,
                         const std::vector<ArchiveMember> &members);

// Renames entries of an ARJ in place, each new name as long as the old one,
// header CRCs made anew: arj(1) compresses, but stores no hostile names.
bool renameArjEntries(const std::string &path, const std::vector<std::pair<std::string, std::string>> &renames);

// Where the ARJ block at pos (id, size, basic header, CRC, no extended header) ends.
size_t afterArjHeader(const std::string &bytes, size_t pos);
// The CRC-32 of bytes, as ZIP, ARJ and RAR store it.
uint32_t crc32Of(const std::string &bytes);
// A RAR 4 block: its CRC, type, flags and size, then rest.
std::string rar4Header(uint8_t type, uint16_t flags, const std::string &rest);

// Bad input.
// spin.arj: one entry, zeros.bin, whose data sends `arj e` into an endless loop.
std::string makeSpinningArj(const std::string &folder);
// liar.arj: one entry, a.txt (300 bytes), whose header claims 0xFFFFFFFF bytes.
std::string makeLyingArj(const std::string &folder);
std::string makeZipBomb(const std::string &folder, const std::string &name, uint64_t bytes);
std::string makeManyEntriesZip(const std::string &folder, const std::string &name, int count);
// "zip", "tar", "rar", "arj"; "lzh" is a lone end mark, which libarchive does not take for an archive.
std::string makeEmpty(const std::string &folder, const std::string &kind);
std::string truncatedCopy(const std::string &source, const std::string &target, double keepFraction);
// Overwrites a run of bytes in the middle with a fixed pattern.
std::string corruptedCopy(const std::string &source, const std::string &target);

// The small samples afl++-doc ships ("rar", "zip", "cab", "lha", "arj", "gzip", "bzip2"), or "".
std::string aflSample(const std::string &kind);

} // namespace testsupport
