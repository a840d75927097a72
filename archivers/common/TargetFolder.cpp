/*
 * Writes files and folders, given as lists of path components, below one root descriptor, and can
 * take them back again. open makes the root; openFolder then walks down from it for the other
 * methods, creating missing folders for makeFolder and writeFile but not for openWritten and
 * removeWritten. What was made is noted in m_madeFiles and m_madeFolders, which removeWritten
 * works through and then empties. writeFile lowers the budget it gets by reference, so one budget
 * carried through several calls limits their sum.
 */
#include "TargetFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ByteIo.h"

namespace archivers {
namespace {

constexpr uint64_t kDefaultByteLimit = 4ull << 30;

// The target (the program's work folder) is private to the user: folders
// made on the way to it get mode 0700; folders inside come from the archive.
bool makeFolders(const std::string &path)
{
    std::string partial;
    size_t start = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped, and start then
    // passes the end and stops the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        partial = path.substr(0, end);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        start = end + 1;
    }
    return true;
}

std::string temporaryName()
{
    static std::atomic<unsigned> counter{0};
    return ".vemo-part-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

void setWriteTime(int fd, std::optional<int64_t> writeTime)
{
    if (!writeTime)
        return;
    // The access time is left as it is; only the modification time is set, to whole seconds.
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*writeTime), 0}};
    futimens(fd, times);
}

} // namespace

uint64_t extractionByteLimit()
{
    return numberFromEnvironment("VEMO_ARCHIVER_MAX_BYTES", kDefaultByteLimit);
}

std::unique_ptr<TargetFolder> TargetFolder::open(const std::string &path)
{
    // Without its trailing "/", so that O_NOFOLLOW sees a link the folder
    // itself may be (the kernel follows one before a "/"): someone who can
    // write where the work folder lies must not point it elsewhere.
    const std::string folder = path.substr(0, path.find_last_not_of('/') + 1);
    if (folder.empty() || !makeFolders(folder))
        return nullptr;
    UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid())
        return nullptr;
    return std::unique_ptr<TargetFolder>(new TargetFolder(std::move(root)));
}

// Opens (making where missing) the first count components below the root.
UniqueFd TargetFolder::openFolder(const std::vector<std::string> &parts, size_t count, bool create)
{
    // Walks on a duplicate, so m_root stays open for later calls; a count of 0 returns the root
    // itself.
    UniqueFd current(fcntl(m_root.get(), F_DUPFD_CLOEXEC, 0));
    for (size_t k = 0; k < count && current.valid(); ++k) {
        // A folder that already exists makes mkdirat fail and is not noted, so removeWritten
        // leaves it alone. Parents are noted before their children.
        if (create && mkdirat(current.get(), parts[k].c_str(), 0755) == 0)
            m_madeFolders.emplace_back(parts.begin(), parts.begin() + static_cast<long>(k) + 1);
        current = UniqueFd(openat(current.get(), parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

bool TargetFolder::makeFolder(const std::vector<std::string> &parts)
{
    return openFolder(parts, parts.size(), true).valid();
}

WriteResult TargetFolder::writeFile(const std::vector<std::string> &parts, const DataReader &data,
                                    std::optional<int64_t> writeTime, uint64_t &budget)
{
    // parts must not be empty: its last component is the file's name, and size() - 1 would wrap
    // around.
    UniqueFd folder = openFolder(parts, parts.size() - 1, true);
    if (!folder.valid())
        return WriteResult::Failed;
    const std::string temporary = temporaryName();
    UniqueFd file(openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.valid())
        return WriteResult::Failed;
    bool overLimit = false;
    bool ok = data([&](const char *bytes, size_t size) {
        // A chunk that does not fit is refused whole: with a budget of 10, a first chunk of 6
        // leaves 4, and a second of 6 ends the entry as OverLimit.
        if (size > budget) {
            overLimit = true;
            return false;
        }
        budget -= size;
        return writeAll(file.get(), bytes, size);
    });
    if (ok && !overLimit) {
        // Set after the last write, since writing would move the modification time on again.
        setWriteTime(file.get(), writeTime);
        // Closing comes before the rename because close can still report a write error, and the
        // entry's own name must not appear then.
        ok = ::close(file.release()) == 0 &&
             renameat(folder.get(), temporary.c_str(), folder.get(), parts.back().c_str()) == 0;
    }
    if (!ok || overLimit) {
        unlinkat(folder.get(), temporary.c_str(), 0);
        return overLimit ? WriteResult::OverLimit : WriteResult::Failed;
    }
    m_madeFiles.push_back(parts);
    return WriteResult::Written;
}

UniqueFd TargetFolder::openWritten(const std::vector<std::string> &parts)
{
    UniqueFd folder = openFolder(parts, parts.size() - 1, false);
    if (!folder.valid())
        return UniqueFd();
    return UniqueFd(openat(folder.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

void TargetFolder::removeWritten()
{
    for (const auto &parts : m_madeFiles) {
        UniqueFd folder = openFolder(parts, parts.size() - 1, false);
        if (folder.valid())
            unlinkat(folder.get(), parts.back().c_str(), 0);
    }
    // Newest first, so that a folder goes before its parent; AT_REMOVEDIR fails on a folder that
    // still holds something, which therefore stays.
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it) {
        UniqueFd folder = openFolder(*it, it->size() - 1, false);
        if (folder.valid())
            unlinkat(folder.get(), it->back().c_str(), AT_REMOVEDIR);
    }
    m_madeFiles.clear();
    m_madeFolders.clear();
}

} // namespace archivers
