/*
 * Builds a small archive of chosen entries, lets arj unpack it and hands out the results by index.
 * The compressed data are copied unchanged behind rewritten headers, so arj does the decoding. run
 * must come before openStaged and works once per object, since it insists on creating both the
 * archive and the output folder anew.
 */
#include "ArjStaging.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ByteIo.h"
#include "ChildProcess.h"
#include "UniqueFd.h"
#include "platform/LittleEndian.h"

namespace archivers::arj {
namespace {

std::string headerBlock(const std::string &basic)
{
    std::string out = "\x60\xEA";
    le::append16(out, uint16_t(basic.size()));
    out += basic;
    le::append32(out, crc32(basic.data(), basic.size()));
    // A size of 0 ends the extended headers at once, so those of the source entry are not carried
    // over.
    le::append16(out, 0);
    return out;
}

std::string mainHeader()
{
    std::string basic(kFixedHeader, '\0');
    basic[0] = char(kFixedHeader);
    basic[1] = 11;
    basic[2] = 1;
    basic[3] = char(Unix);
    basic[6] = char(Main);
    // The explicit length keeps both NULs, which a plain literal would lose; the basic header
    // comes to 30 + 12 = 42 bytes.
    basic += std::string("staged.arj\0\0", 12);
    return headerBlock(basic);
}

std::string stagedHeader(const LocalHeader &h, size_t index)
{
    // parseLocalHeader ensures at least 30 bytes here, so the fixed offsets below exist. Method,
    // sizes and CRC stay as stored, because they describe the copied data.
    std::string basic = h.basic.substr(0, h.firstHeaderSize);
    basic[4] = char(uint8_t(basic[4]) & ~Volume); // the staged copy is whole: no next volume to ask for
    basic[24] = basic[25] = 0; // file name position
    // arj applies the stored mode; the staged copy gets a plain private one.
    const uint16_t mode = h.hostOs == Unix ? 0100600 : 0x20;
    le::store16(basic, 26, mode);
    basic += std::to_string(index);
    basic += std::string("\0\0", 2);
    return headerBlock(basic);
}

bool copyData(const HeaderReader &archive, uint64_t offset, uint32_t size, int out)
{
    std::string buffer;
    while (size > 0) {
        uint32_t chunk = std::min<uint32_t>(size, 64 * 1024);
        buffer.resize(chunk);
        if (!archive.readAt(offset, buffer.data(), chunk) || !writeAll(out, buffer))
            return false;
        offset += chunk;
        size -= chunk;
    }
    return true;
}

} // namespace

ArjStaging::ArjStaging()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-arj-XXXXXX";
    // mkdtemp writes the final name into pattern. If it fails, m_folder stays empty and run
    // refuses to start.
    if (mkdtemp(pattern.data()))
        m_folder = pattern;
}

ArjStaging::~ArjStaging()
{
    if (!m_folder.empty())
        removeFolderTree(AT_FDCWD, m_folder.c_str());
}

bool ArjStaging::run(const HeaderReader &archive, const std::map<size_t, StagedEntry> &entries)
{
    if (m_folder.empty())
        return false;
    const std::string copy = m_folder + "/in.arj";
    const std::string out = m_folder + "/out";
    UniqueFd fd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() || !writeAll(fd.get(), mainHeader()))
        return false;
    for (const auto &[index, entry] : entries)
        if (!writeAll(fd.get(), stagedHeader(entry.header, index)) ||
            !copyData(archive, entry.dataOffset, entry.header.compressedSize, fd.get()))
            return false;
    // A block of size 0 ends the archive. Closing is checked since a write error may show only
    // then, and release() keeps the descriptor from being closed twice.
    if (!writeAll(fd.get(), std::string("\x60\xEA\0\0", 4)) || ::close(fd.release()) != 0)
        return false;
    const std::string program = findProgram("arj");
    // Limits from the archive's size, never from its headers: a header that
    // lies about a size cannot make arj fill the disk.
    const ChildRun arj{program, {"arj", "e", "-y", copy, out + "/"}, m_folder, -1,
                       limitsForArchive(archive.fileSize())};
    // An exit code of arj below 126 still counts as a run, so one damaged entry doesn't cost the
    // others; openStaged judges each file by its CRC.
    return !program.empty() && mkdir(out.c_str(), 0700) == 0 && runBounded(arj).has_value();
}

int ArjStaging::openStaged(size_t index, uint32_t crc) const
{
    const std::string path = m_folder + "/out/" + std::to_string(index);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // crc32OfFile leaves the file offset alone, so the caller, who must close the descriptor,
    // reads from the start.
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || crc32OfFile(fd.get()) != crc)
        return -1;
    return fd.release();
}

} // namespace archivers::arj
