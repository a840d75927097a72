#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

#include <sys/stat.h>

#include "platform/FileAttributes.h"
#include "platform/UniqueFd.h"

namespace platform {

// A walk holds one descriptor per level: lifting the soft limit on open files
// to the hard one lets it go as deep as the system allows.
void raiseOpenFileLimit();
// Grows the process's descriptor table to hold count descriptors (within
// the limit) now: grown later, while threads share it, each growth waits for
// an RCU grace period, tens of milliseconds on some systems.
void reserveDescriptors(int count);
// The soft limit on open files now in force.
long openFileLimit();

enum class PathKind { Missing, Folder, Other };
// What a user-given path names, links followed.
PathKind pathKind(const QByteArray &rawPath);

// One directory entry with the fields of WIN32_FIND_DATA the walker uses.
// Times are 100-ns intervals since 1601-01-01 00:00:00 UTC.
struct DirEntryRecord {
    qint32 dwFileAttributes = 0;
    qint64 ftCreationTime = 0;
    qint64 ftLastAccessTime = 0;
    qint64 ftLastWriteTime = 0;
    quint64 fileSize = 0;
};

// The creation time of a statx record: the birth time, or the change time
// where the file system keeps none (no STATX_BTIME, or a birth time of 0).
qint64 creationFileTime(const struct statx &info);

// Fills record for the entry called name of the open folder folderFd without
// following a link; type is the listing's d_type. False when the entry no
// longer exists.
bool readEntryAt(int folderFd, const char *name, unsigned char type, DirEntryRecord &record);
// The record of an entry by the listing's d_type alone, with no times and no
// size; nothing is asked of the file system.
void fillRecordOfType(const char *name, unsigned char type, DirEntryRecord &record);

// Lists one folder through a file descriptor, so that folders below it can be
// opened relative to it at any depth. Links are never followed below the top.
// Reads with getdents64 into a buffer of its own: no stream, no extra descriptor.
class DirListing {
public:
    // A folder named by the user: a link to a folder is followed here.
    static DirListing openPath(const QByteArray &rawPath);
    // An entry of an open folder, never through a link.
    static DirListing openChild(int parentFd, const QByteArray &rawName);
    static DirListing openChild(int parentFd, const char *rawName);

    DirListing(DirListing &&other) noexcept;
    DirListing &operator=(DirListing &&other) noexcept;
    DirListing(const DirListing &) = delete;
    DirListing &operator=(const DirListing &) = delete;
    ~DirListing() = default;

    bool isOpen() const { return m_fd.valid(); }
    int fd() const { return m_fd.get(); }

    // The d_type values callers ask about, kept here so that <dirent.h>
    // stays inside the listing.
    static constexpr unsigned char unknownType = 0;
    static constexpr unsigned char folderType = 4;

    struct RawEntry {
        QByteArrayView name; // NUL-terminated; holds until the next call
        unsigned char type = unknownType; // the listing's d_type
        bool typeKnown() const { return type != unknownType; }
        bool isFolder() const { return type == folderType; }
    };
    // The next entry, "." and ".." included; an empty name when exhausted.
    RawEntry nextEntry();
    // Fills record for an entry of this folder without following a link.
    // False when the entry no longer exists.
    bool readEntry(const RawEntry &entry, DirEntryRecord &record) const;
    // Ends the reading; fd() stays valid for openChild.
    void closeListing();
    // Hands the descriptor over to the caller, who closes it.
    int releaseFd();

private:
    explicit DirListing(int fd) : m_fd(fd) {}
    bool fillBuffer();

    UniqueFd m_fd;
    bool m_ended = false;
    std::unique_ptr<char[]> m_buffer;
    int m_filled = 0;
    int m_at = 0;
};

} // namespace platform
