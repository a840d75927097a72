#include "ArchiveFixtures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "ChildProgram.h"
#include "platform/LittleEndian.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// CRC-16/ARC, the one LZH stores.
uint16_t crc16Of(const std::string &bytes)
{
    // Bitwise form with the reflected polynomial 0xA001: start at 0, low bit first, no final
    // inversion. Empty data gives 0.
    uint16_t c = 0;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xA001 ^ (c >> 1) : c >> 1;
    }
    return c;
}


// DOS time in the low half, date in the high half, in local time.
uint32_t dosDateTime(int64_t utc)
{
    // With the local zone at UTC, 1700000000 gives the date (43 << 9) | (11 << 5) | 14 = 0x576E
    // and the time (22 << 11) | (13 << 5) | 10 = 0xB1AA, together 0x576EB1AA. In another zone the
    // stored value differs, so a test that compares times must account for TZ.
    time_t t = time_t(utc);
    tm local{};
    localtime_r(&t, &local);
    // The year field counts from 1980 and cannot go below it. Earlier times become 1 January 1980,
    // 00:00: month 1 is bit 21 and day 1 is bit 16 of the combined value.
    if (local.tm_year < 80)
        return (1u << 21) | (1u << 16);
    uint32_t date = uint32_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds are stored halved in five bits, so an odd second is rounded down to the even one
    // before it.
    uint32_t time = uint32_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

bool isFolder(const ArchiveMember &m);

// A non-zero value from the member wins unchanged, even for a folder, so a caller who sets it must
// include the directory bit 0x10 itself if it is wanted.
uint32_t dosAttributesOf(const ArchiveMember &m)
{
    return m.dosAttributes != 0 ? m.dosAttributes : isFolder(m) ? 0x10 : 0x20;
}

// Either sign is enough: type '5' without a trailing slash, or a name ending in "/" with any type.
// The writers strip or keep that slash themselves, as their format needs.
bool isFolder(const ArchiveMember &m)
{
    return m.type == '5' || (!m.name.empty() && m.name.back() == '/');
}

// Follows the rules of std::filesystem's "/" operator: an absolute name replaces the folder
// altogether, and ".." parts are kept as they are.
std::string joinPath(const std::string &folder, const std::string &name)
{
    return (fs::path(folder) / name).string();
}

// Writes the members as files under a fresh source folder; gives it.
std::string writeMembers(const std::string &folder, const std::string &archiveName,
                         const std::vector<ArchiveMember> &members)
{
    // The archive's name is part of the scratch folder's name, so archives with different names
    // can be built in the same folder without sharing a source tree.
    std::string source = joinPath(folder, ".src-" + archiveName);
    std::error_code ec;
    // Leftovers from an earlier run would otherwise stay beside the new members. An error here is
    // ignored, while create_directories() below throws on failure.
    fs::remove_all(source, ec);
    fs::create_directories(source);
    for (const auto &m : members) {
        std::string path = joinPath(source, m.name);
        if (isFolder(m)) {
            fs::create_directories(path);
            continue;
        }
        // Creates parents that have no entry of their own. Only isFolder() is looked at, so links
        // and devices come out as regular files; makeTar() is the writer that keeps those types.
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, m.data);
    }
    // Times last, so that writing a file does not touch its folder's time afterwards.
    for (const auto &m : members) {
        // Sets access and modification time alike, in whole seconds. The archivers read these from
        // disk, which is how a member's mtime reaches the archive.
        timespec times[2] = {{time_t(m.mtime), 0}, {time_t(m.mtime), 0}};
        utimensat(AT_FDCWD, joinPath(source, m.name).c_str(), times, 0);
    }
    return source;
}

// Gives the names in member order, as arguments for a tool that runs inside the source folder. The
// trailing slash is cut, so "doc/" becomes "doc".
std::vector<std::string> memberNames(const std::vector<ArchiveMember> &members, bool withFolders)
{
    std::vector<std::string> names;
    for (const auto &m : members) {
        if (isFolder(m) && !withFolders)
            continue;
        std::string n = m.name;
        if (!n.empty() && n.back() == '/')
            n.pop_back();
        names.push_back(n);
    }
    return names;
}

// The existence check catches a tool that exits with 0 but wrote no file under the expected name.
std::string finish(bool ok, const std::string &path)
{
    return ok && fs::exists(path) ? path : std::string();
}

// The argument "@ARCHIVE" stands for the target and is replaced only when it is the whole
// argument. Member names are appended after everything in argv, so options must already be there.
std::string runToolOnMembers(const std::string &folder, const std::string &name,
                             const std::vector<ArchiveMember> &members, std::vector<std::string> argv,
                             bool withFolders)
{
    std::string source = writeMembers(folder, name, members);
    std::string target = joinPath(folder, name);
    std::error_code ec;
    // Archivers such as zip and arj add to an archive that already exists, so an old target would
    // mix its entries into the new one.
    fs::remove(target, ec);
    for (auto &a : argv)
        if (a == "@ARCHIVE")
            a = fs::absolute(target).string();
    for (const auto &n : memberNames(members, withFolders))
        argv.push_back(n);
    bool ok = runProgram(argv, source);
    fs::remove_all(source, ec);
    return finish(ok, target);
}

// Level 2, as Windows archivers write it: the name and the attributes in
// extended headers, the time in seconds since 1970.
std::string lzhLevel2Header(const std::string &rawName, const std::string &data, int64_t mtime, bool folder,
                            uint8_t attributes)
{
    std::string extensions;
    const auto extension = [&](char type, const std::string &content) {
        le::append16(extensions, uint16_t(3 + content.size())); // size of this one, written before it
        extensions += type;
        extensions += content;
    };
    std::string attributeBytes;
    le::append16(attributeBytes, attributes);
    extension(0x00, std::string(2, '\0')); // the header's CRC, filled in below
    extension(0x01, rawName);
    extension(0x40, attributeBytes);
    le::append16(extensions, 0); // no further extended header
    std::string h;
    h += folder ? "-lhd-" : "-lh0-";
    le::append32(h, uint32_t(data.size()));
    le::append32(h, uint32_t(data.size()));
    le::append32(h, uint32_t(mtime));
    h += char(0x20);
    h += char(2);
    le::append16(h, crc16Of(data));
    h += 'w'; // Windows
    // Each extended header's size stands before it: the first in the base header.
    std::string out;
    le::append16(out, uint16_t(2 + h.size() + extensions.size()));
    out += h + extensions;
    const size_t crcAt = 2 + h.size() + 2 + 1;
    const uint16_t crc = crc16Of(out);
    le::store16(out, crcAt, crc);
    return out;
}

// Level 0 keeps the attributes in its header; level 1 (MS-DOS OS id) in an
// extended header of type 0x40, which its packed size counts.
std::string lzhHeader(const std::string &rawName, const std::string &data, uint32_t when, bool folder,
                      uint8_t attributes, int level)
{
    std::string extension;
    if (level == 1) {
        extension += char(0x40);
        le::append16(extension, attributes);
        le::append16(extension, 0); // no further extended header
    }
    std::string h;
    h += folder ? "-lhd-" : "-lh0-";
    le::append32(h, uint32_t(extension.size() + data.size()));
    le::append32(h, uint32_t(data.size()));
    le::append32(h, when);
    h += char(level == 0 ? attributes : 0x20);
    h += char(level);
    h += char(rawName.size());
    h += rawName;
    le::append16(h, crc16Of(data));
    if (level == 1) {
        h += 'M';
        le::append16(h, uint16_t(extension.size()));
    }
    unsigned sum = 0;
    for (unsigned char b : h)
        sum += b;
    std::string out;
    out += char(h.size());
    out += char(sum & 0xFF);
    return out + h + extension;
}

// Zero-padded octal of width - 1 digits and a closing NUL: 0644 in width 8 becomes "0000644" and
// the NUL. A value with more digits would lose its last ones, so callers limit it first.
std::string tarOctal(uint64_t v, size_t width)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%0*llo", int(width - 1), static_cast<unsigned long long>(v));
    return std::string(buf, width - 1) + '\0';
}

std::string tarHeader(const std::string &name, uint64_t size, int64_t mtime, char type, const std::string &link)
{
    std::string h(512, '\0');
    // Overwrites at most width bytes with equally many, so the block stays 512 bytes long and
    // later offsets do not move. Longer text is cut.
    auto put = [&](size_t at, const std::string &s, size_t width) {
        h.replace(at, std::min(s.size(), width), s.substr(0, width));
    };
    put(0, name, 100);
    put(100, tarOctal(type == '5' ? 0755 : 0644, 8), 8);
    put(108, tarOctal(0, 8), 8);
    put(116, tarOctal(0, 8), 8);
    put(124, tarOctal(size < 077777777777ull ? size : 0, 12), 12);
    // Times that do not fit in 11 octal digits are stored as 0. tarMember() uses the same limit to
    // decide on a pax record with the real time, so the two conditions must change together.
    put(136, tarOctal(mtime >= 0 && mtime < 077777777777ll ? uint64_t(mtime) : 0, 12), 12);
    h[156] = type;
    put(157, link, 100);
    put(257, std::string("ustar\0", 6), 6);
    put(263, "00", 2);
    // Device numbers 1 and 3, which on Linux are those of /dev/null. Other types store 0 and 0.
    put(329, tarOctal(type == '3' ? 1 : 0, 8), 8);
    put(337, tarOctal(type == '3' ? 3 : 0, 8), 8);
    // The checksum is defined over the header with its own field read as eight spaces. It is then
    // stored as six digits, a NUL and a space, so this has to come after all other fields.
    h.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (unsigned char b : h)
        sum += b;
    put(148, tarOctal(sum, 7) + ' ', 8);
    return h;
}

std::string paxRecord(const std::string &key, const std::string &value)
{
    std::string body = " " + key + "=" + value + "\n";
    // The length in front counts its own digits, so it is searched upwards until it fits. For
    // mtime=-1 the body is 10 bytes: 11 fails because 2 + 10 is 12, and 12 fits, giving "12
    // mtime=-1".
    size_t len = body.size() + 1;
    while (std::to_string(len).size() + body.size() != len)
        ++len;
    return std::to_string(len) + body;
}

std::string padTo512(std::string s)
{
    // Rounds up to whole blocks: 6 bytes become 512, 512 stay 512 and 0 stays 0.
    s.resize((s.size() + 511) / 512 * 512, '\0');
    return s;
}

std::string tarMember(const ArchiveMember &m)
{
    std::string pax;
    // The ustar name field has 100 bytes, and 99 leaves room for a closing NUL. The header still
    // gets the cut name; a reader that knows pax takes the full one from the record.
    if (m.name.size() > 99)
        pax += paxRecord("path", m.name);
    if (m.mtime < 0 || m.mtime >= 077777777777ll)
        pax += paxRecord("mtime", std::to_string(m.mtime));
    std::string out;
    // The extended header is an entry of its own, of type 'x', and applies to the entry right
    // after it, so nothing may come between the two.
    if (!pax.empty())
        out += tarHeader("PaxHeader", pax.size(), 0, 'x', "") + padTo512(pax);
    // Only regular files carry content. For links, folders and devices the size is 0 and m.data is
    // ignored, so that the next header follows at once.
    bool hasData = m.type == '0';
    out += tarHeader(m.name, hasData ? m.data.size() : 0, m.mtime, m.type, m.link);
    if (hasData)
        out += padTo512(m.data);
    return out;
}

std::string rar4FileHeader(const ArchiveMember &m)
{
    bool folder = isFolder(m);
    std::string name = toCp932(m.name);
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    std::replace(name.begin(), name.end(), '/', '\\');
    const std::string data = folder ? std::string() : m.data;
    std::string rest;
    le::append32(rest, uint32_t(data.size())); // packed
    le::append32(rest, uint32_t(data.size())); // unpacked
    rest += char(2);                    // host OS: Win32, attributes are DOS bits
    le::append32(rest, crc32Of(data));
    le::append32(rest, dosDateTime(m.mtime));
    rest += char(20);   // version needed
    rest += char(0x30); // method: store
    le::append16(rest, uint16_t(name.size()));
    le::append32(rest, dosAttributesOf(m));
    rest += name;
    uint16_t flags = 0x8000 | (folder ? 0x00E0 : 0);
    return rar4Header(0x74, flags, rest) + data;
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// The loop tests at its end so that 0 still writes one byte.
void putVint(std::string &out, uint64_t v)
{
    do {
        out += char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
        v >>= 7;
    } while (v != 0);
}

// type, flags and the fields after them; the size and CRC are put in front.
std::string rar5Header(uint64_t type, uint64_t flags, const std::string &fields)
{
    std::string body;
    putVint(body, type);
    putVint(body, flags);
    body += fields;
    std::string sized;
    putVint(sized, body.size());
    sized += body;
    std::string out;
    le::append32(out, crc32Of(sized));
    return out + sized;
}

std::string rar5FileHeader(const ArchiveMember &m)
{
    bool folder = isFolder(m);
    std::string name = m.name;
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    const std::string data = folder ? std::string() : m.data;
    std::string fields;
    putVint(fields, data.size()); // data area size (header flag 0x0002)
    putVint(fields, (folder ? 0x0001 : 0) | 0x0002 | 0x0004);
    putVint(fields, data.size());
    putVint(fields, dosAttributesOf(m));
    le::append32(fields, uint32_t(m.mtime));
    le::append32(fields, crc32Of(data));
    putVint(fields, 0); // compression: version 0, store
    putVint(fields, 0); // host OS: Windows
    putVint(fields, name.size());
    fields += name;
    return rar5Header(2, 0x0002, fields) + data;
}

std::string arjHeaderBlock(const std::string &basic)
{
    std::string out = "\x60\xEA";
    le::append16(out, uint16_t(basic.size()));
    out += basic;
    le::append32(out, crc32Of(basic));
    le::append16(out, 0); // no extended header
    return out;
}

std::string arjBasicHeader(uint8_t fileType, const std::string &name, uint32_t when, uint32_t size,
                           uint32_t crc, uint16_t mode)
{
    std::string b;
    b += char(30);   // first header size
    b += char(11);   // archiver version
    b += char(1);    // minimum version
    b += char(0);    // host OS: MS-DOS, so times are DOS times and the mode is DOS attributes
    b += char(0x10); // flags: path separators are "/"
    b += char(0);    // method: stored
    b += char(fileType);
    b += char(0);
    le::append32(b, when);
    le::append32(b, size);
    le::append32(b, size);
    le::append32(b, crc);
    le::append16(b, 0); // position of the name in the header
    le::append16(b, mode);
    le::append16(b, 0); // host data
    b += name;
    b += '\0';
    b += '\0'; // comment
    return b;
}

// What `arj a` (3.10) makes of 10000 zero bytes, with bytes 5 and 12 changed:
// `arj e` then loops at full CPU. Found by changing random bytes of the data
// until arj did not end within a second.
const unsigned char kSpinningArjData[16] = {0x00, 0x29, 0x28, 0x04, 0x4b, 0xfe, 0x9e, 0xf9,
                                            0xb9, 0x00, 0x10, 0x00, 0xb2, 0x00, 0x00, 0x0c};

} // namespace

// crc32_z takes a size_t length, so the size is not narrowed as it would be with crc32(). Empty
// input gives 0, which is what the folder entries store.
uint32_t crc32Of(const std::string &bytes)
{
    return uint32_t(::crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
}

std::string rar4Header(uint8_t type, uint16_t flags, const std::string &rest)
{
    std::string body;
    body += char(type);
    le::append16(body, flags);
    le::append16(body, uint16_t(2 + body.size() + 2 + rest.size()));
    body += rest;
    std::string out;
    le::append16(out, crc32Of(body) & 0xFFFF);
    return out + body;
}

size_t afterArjHeader(const std::string &bytes, size_t pos)
{
    return pos + 4 + le::u16(bytes, pos + 2) + 4 + 2;
}

std::vector<ArchiveMember> sampleMembers()
{
    // The folder stands before the file inside it, and it carries both signs of a folder, the
    // slash and type '5'.
    return {{"a.txt", "alpha\n"}, {"doc/", "", 1700000000, '5'}, {"doc/readme.txt", "read me\n"}};
}

bool runProgram(const std::vector<std::string> &argv, const std::string &cwd)
{
    Launch launch{QString::fromStdString(argv.at(0))};
    for (size_t i = 1; i < argv.size(); ++i)
        launch.arguments.append(QByteArray::fromStdString(argv[i]));
    launch.workingDirectory = QString::fromStdString(cwd);
    return runToEnd(launch).exitCode == 0;
}

// Gives the input back unchanged when the converter is not available or a character has no CP932
// form, so a caller cannot tell a failed conversion from a plain ASCII name.
std::string toCp932(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1))
        return utf8;
    // Ample room: no character takes more than two bytes in CP932, and each has at least one in
    // UTF-8. The unused tail is cut off below.
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *o = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return utf8;
    out.resize(out.size() - outLeft);
    return out;
}

// Replaces an existing file. The parent folder must exist, otherwise opening fails and the result
// is false.
bool writeFile(const std::string &path, const std::string &content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(content.data(), std::streamsize(content.size()));
    return bool(f);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string makeLzh(const std::string &folder, const std::string &name, int method, int level,
                    const std::vector<ArchiveMember> &members)
{
    // Level 2 with method 5 gives "-a2o5".
    std::string flags = "-a" + std::to_string(level) + "o" + std::to_string(method);
    return runToolOnMembers(folder, name, members, {"lha", flags, "@ARCHIVE"}, false);
}

std::string makeCab(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    return runToolOnMembers(folder, name, members, {"gcab", "-c", "-z", "@ARCHIVE"}, false);
}

std::string makeArj(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    // The -y answers arj's questions in advance, as their text would go unseen to /dev/null.
    return runToolOnMembers(folder, name, members, {"arj", "a", "-y", "@ARCHIVE"}, false);
}

std::string makeZipWithTool(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members, const std::vector<std::string> &options)
{
    std::vector<std::string> argv = {"zip", "-q"};
    // The options go before the archive name, since the arguments after that name are the files to
    // add.
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("@ARCHIVE");
    return runToolOnMembers(folder, name, members, argv, true);
}

std::string makeTarWithTool(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members, const std::string &compression)
{
    if (compression == "compress") {
        std::string tar = makeTarWithTool(folder, name + ".plain", members, "");
        if (tar.empty() || !runProgram({"compress", "-f", tar}))
            return {};
        std::string target = joinPath(folder, name);
        std::error_code ec;
        fs::rename(tar + ".Z", target, ec);
        return finish(!ec, target);
    }
    std::vector<std::string> argv = {"tar", "--no-recursion", "-cf", "@ARCHIVE"};
    if (compression == "gzip")
        argv.push_back("-z");
    else if (compression == "bzip2")
        argv.push_back("-j");
    else if (compression == "xz")
        argv.push_back("-J");
    return runToolOnMembers(folder, name, members, argv, true);
}

std::string makeSingleCompressed(const std::string &folder, const std::string &name, const std::string &content,
                                 const std::string &tool)
{
    std::string target = joinPath(folder, name);
    std::string plain = joinPath(folder, ".plain-" + fs::path(name).stem().string());
    if (!writeFile(plain, content) || !runProgram({tool, "-f", plain}))
        return {};
    std::string suffix = tool == "gzip" ? ".gz" : tool == "bzip2" ? ".bz2" : tool == "xz" ? ".xz" : ".Z";
    std::error_code ec;
    fs::rename(plain + suffix, target, ec);
    return finish(!ec, target);
}

std::string makeLzhShiftJis(const std::string &folder, const std::string &name,
                            const std::vector<ArchiveMember> &members, int level)
{
    std::string out;
    for (const auto &m : members) {
        bool folderEntry = isFolder(m);
        std::string raw = toCp932(m.name);
        std::replace(raw.begin(), raw.end(), '/', '\\');
        const std::string data = folderEntry ? std::string() : m.data;
        if (level == 2)
            out += lzhLevel2Header(raw, data, m.mtime, folderEntry, uint8_t(dosAttributesOf(m))) + data;
        else
            out += lzhHeader(raw, data, dosDateTime(m.mtime), folderEntry, uint8_t(dosAttributesOf(m)), level) + data;
    }
    // A zero where the next header's size would stand ends the archive. With no members it is the
    // whole file.
    out += '\0';
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeZip(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members,
                    ZipNames names)
{
    std::string out, central;
    for (const auto &m : members) {
        std::string raw = names == ZipNames::Cp932 ? toCp932(m.name) : m.name;
        uint16_t flags = names == ZipNames::Utf8Flagged ? 0x0800 : 0;
        uint32_t crc = crc32Of(m.data);
        uint32_t when = dosDateTime(m.mtime);
        uint32_t offset = uint32_t(out.size());
        std::string common;
        le::append16(common, 20);
        le::append16(common, flags);
        le::append16(common, 0); // stored
        le::append32(common, when);
        le::append32(common, crc);
        le::append32(common, uint32_t(m.data.size()));
        le::append32(common, uint32_t(m.data.size()));
        le::append16(common, uint16_t(raw.size()));
        le::append16(common, 0);
        out += "PK\x03\x04" + common + raw + m.data;
        central += "PK\x01\x02";
        le::append16(central, 20); // made by MS-DOS, so the external attributes are DOS bits
        central += common;
        le::append16(central, 0); // comment
        le::append16(central, 0); // disk
        le::append16(central, 0); // internal attributes
        le::append32(central, dosAttributesOf(m));
        le::append32(central, offset);
        central += raw;
    }
    uint32_t centralOffset = uint32_t(out.size());
    out += central;
    out += std::string("PK\x05\x06", 4);
    le::append16(out, 0);
    le::append16(out, 0);
    le::append16(out, uint16_t(members.size()));
    le::append16(out, uint16_t(members.size()));
    le::append32(out, uint32_t(central.size()));
    le::append32(out, centralOffset);
    le::append16(out, 0);
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeTar(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    std::string out;
    for (const auto &m : members)
        out += tarMember(m);
    // Two zero blocks of 512 bytes mark the end of a tar.
    out += std::string(1024, '\0');
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeSparseTar(const std::string &folder, const std::string &name, uint64_t size)
{
    std::string target = joinPath(folder, name);
    if (!writeFile(target, tarHeader("big.bin", size, 1700000000, '0', "")))
        return {};
    // Header block, data rounded up to whole blocks, and two end blocks: a size of 1000 gives 512
    // + 1024 + 1024 = 2560. Extending the file with truncate() makes data and end blocks read as
    // zeros without writing them.
    uint64_t total = 512 + (size + 511) / 512 * 512 + 1024;
    return finish(truncate(target.c_str(), off_t(total)) == 0, target);
}

std::string makeRar4Store(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    // The explicit length keeps the final zero byte, at which construction from a plain literal
    // would stop. The same goes for the RAR 5 mark.
    std::string out("Rar!\x1A\x07\x00", 7);
    std::string mainRest(6, '\0');
    out += rar4Header(0x73, 0, mainRest);
    for (const auto &m : members)
        out += rar4FileHeader(m);
    out += rar4Header(0x7B, 0x4000, "");
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeRar5Store(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    // One zero field, used both for the main header and for the end header, each of which has a
    // flags field after the common part.
    std::string archiveFlags;
    putVint(archiveFlags, 0);
    out += rar5Header(1, 0, archiveFlags);
    for (const auto &m : members)
        out += rar5FileHeader(m);
    out += rar5Header(5, 0, archiveFlags);
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeCabStore(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    std::string files, data;
    uint16_t count = 0;
    for (const auto &m : members) {
        if (isFolder(m))
            continue;
        std::string n = m.name;
        std::replace(n.begin(), n.end(), '/', '\\');
        const uint32_t when = dosDateTime(m.mtime);
        le::append32(files, uint32_t(m.data.size()));
        le::append32(files, uint32_t(data.size())); // offset in the folder's data
        le::append16(files, 0);                     // folder 0
        le::append16(files, uint16_t(when >> 16));
        le::append16(files, uint16_t(when & 0xFFFF));
        le::append16(files, uint16_t(dosAttributesOf(m)));
        files += n;
        files += '\0';
        data += m.data;
        ++count;
    }
    if (data.size() > 32768)
        return {};
    constexpr uint32_t headerSize = 36, folderSize = 8;
    const uint32_t dataAt = headerSize + folderSize + uint32_t(files.size());
    std::string out = "MSCF";
    le::append32(out, 0);
    le::append32(out, dataAt + 8 + uint32_t(data.size())); // whole cabinet
    le::append32(out, 0);
    le::append32(out, headerSize + folderSize); // first file entry
    le::append32(out, 0);
    out += char(3); // version 1.3
    out += char(1);
    le::append16(out, 1); // folders
    le::append16(out, count);
    le::append16(out, 0); // flags
    le::append16(out, 0); // set id
    le::append16(out, 0); // cabinet number
    le::append32(out, dataAt);
    le::append16(out, 1); // data blocks
    le::append16(out, 0); // no compression
    out += files;
    le::append32(out, 0); // no checksum
    le::append16(out, uint16_t(data.size()));
    le::append16(out, uint16_t(data.size()));
    out += data;
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

std::string makeArjStore(const std::string &folder, const std::string &name, const std::vector<ArchiveMember> &members)
{
    uint32_t now = dosDateTime(1700000000);
    std::string out = arjHeaderBlock(arjBasicHeader(2, name, now, 0, 0, 0));
    for (const auto &m : members) {
        bool folderEntry = isFolder(m);
        std::string n = m.name;
        if (folderEntry && n.back() == '/')
            n.pop_back();
        const std::string data = folderEntry ? std::string() : m.data;
        out += arjHeaderBlock(arjBasicHeader(folderEntry ? 3 : 0, n, dosDateTime(m.mtime), uint32_t(data.size()),
                                             crc32Of(data), uint16_t(dosAttributesOf(m))));
        out += data;
    }
    out += "\x60\xEA";
    le::append16(out, 0);
    std::string target = joinPath(folder, name);
    return finish(writeFile(target, out), target);
}

bool renameArjEntries(const std::string &path, const std::vector<std::pair<std::string, std::string>> &renames)
{
    std::string bytes = readFile(path);
    size_t at = 0;
    while (at + 4 <= bytes.size() && bytes.compare(at, 2, "\x60\xEA") == 0) {
        size_t size = le::u16(bytes, at + 2);
        if (size == 0)
            break;
        size_t basic = at + 4;
        size_t nameAt = basic + uint8_t(bytes[basic]);
        std::string name = bytes.substr(nameAt, bytes.find('\0', nameAt) - nameAt);
        for (const auto &[from, to] : renames)
            if (name == from && from.size() == to.size())
                bytes.replace(nameAt, to.size(), to);
        std::string crc;
        le::append32(crc, crc32Of(bytes.substr(basic, size)));
        bytes.replace(basic + size, 4, crc);
        size_t next = basic + size + 4 + 2; // no extended headers from arj(1)
        bool main = at == 0 || bytes[basic + 6] == 2;
        uint32_t packed = main ? 0 : le::u32(bytes, basic + 12);
        at = next + packed;
    }
    return writeFile(path, bytes);
}

std::string makeSpinningArj(const std::string &folder)
{
    const std::string made = makeArj(folder, "spin.arj", {{"zeros.bin", std::string(10000, '\0')}});
    std::string bytes = readFile(made);
    if (made.empty() || bytes.size() < 8)
        return {};
    const size_t local = afterArjHeader(bytes, 0);
    const size_t data = afterArjHeader(bytes, local);
    const uint32_t compressed = le::u32(bytes, local + 4 + 12);
    if (compressed != sizeof kSpinningArjData || data + compressed > bytes.size())
        return {};
    bytes.replace(data, compressed, reinterpret_cast<const char *>(kSpinningArjData), compressed);
    return writeFile(made, bytes) ? made : std::string();
}

std::string makeLyingArj(const std::string &folder)
{
    const std::string made = makeArj(folder, "liar.arj", {{"a.txt", std::string(300, 'a')}});
    std::string bytes = readFile(made);
    if (made.empty() || bytes.size() < 8)
        return {};
    const size_t local = afterArjHeader(bytes, 0);
    const size_t basicSize = le::u16(bytes, local + 2);
    if (local + 4 + basicSize + 4 > bytes.size())
        return {};
    for (int i = 0; i < 4; ++i)
        bytes[local + 4 + 16 + i] = '\xFF'; // original size
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + local + 4), uInt(basicSize));
    for (int i = 0; i < 4; ++i)
        bytes[local + 4 + basicSize + i] = char((crc >> (8 * i)) & 0xFF);
    return writeFile(made, bytes) ? made : std::string();
}

std::string makeZipBomb(const std::string &folder, const std::string &name, uint64_t bytes)
{
    // The folder name is fixed, so two calls for the same folder must not run at the same time.
    std::string source = joinPath(folder, ".bomb-src");
    fs::create_directories(source);
    std::string big = joinPath(source, "zeros.bin");
    {
        // The inner scope closes the stream, and so flushes it, before zip reads the file. Blocks
        // of 1 MiB keep memory use flat, and the last write is cut to what remains.
        std::ofstream f(big, std::ios::binary | std::ios::trunc);
        std::string block(1 << 20, '\0');
        for (uint64_t done = 0; done < bytes; done += block.size())
            f.write(block.data(), std::streamsize(std::min<uint64_t>(block.size(), bytes - done)));
    }
    std::string target = joinPath(folder, name);
    bool ok = runProgram({"zip", "-q", "-9", fs::absolute(target).string(), "zeros.bin"}, source);
    std::error_code ec;
    fs::remove_all(source, ec);
    return finish(ok, target);
}

std::string makeManyEntriesZip(const std::string &folder, const std::string &name, int count)
{
    std::vector<ArchiveMember> members;
    members.reserve(size_t(count));
    // Entries are "f/0.txt", "f/1.txt" and so on, each holding its number as text. There is no
    // entry for "f/" itself.
    for (int i = 0; i < count; ++i)
        members.push_back({"f/" + std::to_string(i) + ".txt", std::to_string(i)});
    return makeZip(folder, name, members);
}

// Each format's writer runs with no members, so only its fixed parts remain; the file name follows
// from the kind. Unlisted kinds give an empty string.
std::string makeEmpty(const std::string &folder, const std::string &kind)
{
    if (kind == "zip")
        return makeZip(folder, "empty.zip", {});
    if (kind == "tar")
        return makeTar(folder, "empty.tar", {});
    if (kind == "lzh")
        return makeLzhShiftJis(folder, "empty.lzh", {});
    if (kind == "rar")
        return makeRar4Store(folder, "empty.rar", {});
    if (kind == "arj")
        return makeArjStore(folder, "empty.arj", {});
    return {};
}

std::string truncatedCopy(const std::string &source, const std::string &target, double keepFraction)
{
    std::string bytes = readFile(source);
    // Rounds down: half of 119 bytes keeps 59. The fraction belongs between 0 and 1, as a larger
    // one would append zeros.
    bytes.resize(size_t(double(bytes.size()) * keepFraction));
    return finish(writeFile(target, bytes), target);
}

std::string corruptedCopy(const std::string &source, const std::string &target)
{
    std::string bytes = readFile(source);
    // Starts a third of the way in and changes up to 64 bytes, fewer if the file ends first; the
    // length stays the same. In a file of 300 bytes this is 100 to 163, and byte 100 becomes 0xA5
    // ^ 0x64 = 0xC1.
    size_t from = bytes.size() / 3;
    for (size_t i = from; i < bytes.size() && i < from + 64; ++i)
        bytes[i] = char(0xA5 ^ i);
    return finish(writeFile(target, bytes), target);
}

std::string aflSample(const std::string &kind)
{
    const std::string base = "/usr/share/doc/afl++-doc/afl/testcases/archives/";
    for (const std::string group : {"common/", "exotic/"}) {
        std::error_code ec;
        // Gives whichever entry the iterator yields first, in no defined order. With the error
        // code, a folder that does not exist yields an empty range instead of throwing, and the
        // next group is tried.
        for (const auto &e : fs::directory_iterator(base + group + kind, ec))
            return e.path().string();
    }
    return {};
}

} // namespace testsupport
