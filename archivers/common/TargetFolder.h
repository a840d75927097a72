#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EntrySource.h"
#include "UniqueFd.h"

namespace archivers {

// Bytes one command may write in all; VEMO_ARCHIVER_MAX_BYTES overrides the
// default of 4 GiB, which stops a zip bomb long before it fills a disk.
uint64_t extractionByteLimit();

enum class WriteResult { Written, Failed, OverLimit };

// The folder an extraction writes into. Every path is made component by
// component with openat and O_NOFOLLOW, so no link, in the archive or left
// on disk, leads a write outside it, and a target that is itself a link is
// refused; files are written under a temporary name and renamed into place,
// so a failed entry leaves no partial file.
class TargetFolder {
public:
    static std::unique_ptr<TargetFolder> open(const std::string &path);

    bool makeFolder(const std::vector<std::string> &parts);
    WriteResult writeFile(const std::vector<std::string> &parts, const DataReader &data,
                          std::optional<int64_t> writeTime, uint64_t &budget);
    // A file this object wrote, open for reading, or an invalid descriptor.
    UniqueFd openWritten(const std::vector<std::string> &parts);
    // Removes every file and folder this object made.
    void removeWritten();

private:
    explicit TargetFolder(UniqueFd root) : m_root(std::move(root)) {}
    UniqueFd openFolder(const std::vector<std::string> &parts, size_t count, bool create);

    UniqueFd m_root;
    std::vector<std::vector<std::string>> m_madeFiles;
    std::vector<std::vector<std::string>> m_madeFolders;
};

} // namespace archivers
