#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/DirListing.h"
#include "platform/FileAttributes.h"
#include "platform/LocalTime.h"

class NamePattern;

// A folder's descriptor, shared by whoever still opens entries through it;
// held counts the descriptors open at once so that the walk keeps within
// the open-file limit.
class FolderFd {
public:
    FolderFd(int fd, std::shared_ptr<std::atomic<int>> held);
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    ~FolderFd();

    int get() const { return m_fd; }

private:
    int m_fd;
    std::shared_ptr<std::atomic<int>> m_held;
};

// One entry of a folder as the walk reports it, with its texts made where the
// folder was read.
struct WalkedEntry {
    // The contained-text decision made where the folder was read.
    enum class Content : qint8 { Unknown, Holds, Lacks };

    platform::DirEntryRecord record;
    QString name;
    QByteArray rawName;
    QString size;
    QString created;
    QString updated;
    QString accessed;
    Content content = Content::Unknown;
};

struct WalkedFolder {
    std::vector<WalkedEntry> subfolders;
    std::vector<WalkedEntry> files;
    int namesRead = 0; // other than "." and "..", those gone before their stat included
    std::shared_ptr<FolderFd> fd;
};

// Which entries are described by their listed kind alone: no size, times or
// attributes are asked of the file system, and their texts stay empty but
// for a folder's size text. An entry of unknown kind is always read.
struct KindOnlyRule {
    const NamePattern *failingNames = nullptr; // entries whose names fail it
    bool everyEntry = false;                   // or every entry
};

// The per-entry work that depends on the entry alone: local times, the texts
// and the decoded name. Safe to use from several threads at once.
class EntryMaker {
public:
    explicit EntryMaker(const platform::LocalTimeConverter &localTime) : m_localTime(localTime) {}

    // False when the entry is gone.
    bool make(int folderFd, const platform::DirListing::RawEntry &raw, const QByteArray &rawFolder,
              WalkedEntry &entry, const KindOnlyRule &kindOnly = {}) const;

private:
    void describe(WalkedEntry &entry) const;

    platform::LocalTimeConverter m_localTime;
};

// Reads the rest of the listing into folder: calls afterEach() after every
// name other than "." and "..", and stops, giving false, when it returns false.
template <typename AfterEach>
bool readFolderInto(platform::DirListing &listing, const QByteArray &rawFolder, const EntryMaker &maker,
                    WalkedFolder &folder, AfterEach afterEach, const KindOnlyRule &kindOnly = {})
{
    for (auto raw = listing.nextEntry(); !raw.name.isEmpty(); raw = listing.nextEntry()) {
        if (raw.name == "." || raw.name == "..")
            continue;
        WalkedEntry entry;
        if (maker.make(listing.fd(), raw, rawFolder, entry, kindOnly)) {
            auto &list = (entry.record.dwFileAttributes & FileAttribute::Directory) ? folder.subfolders
                                                                                              : folder.files;
            list.push_back(std::move(entry));
        }
        ++folder.namesRead;
        if (!afterEach())
            return false;
    }
    return true;
}
