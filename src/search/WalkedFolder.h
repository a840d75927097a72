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
#include "search/FoundEntry.h"

class FolderExclusion;
class FolderNode;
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

// One entry of a folder as the walk reads it: numbers, and its name in the
// folder's name block.
struct WalkedEntry {
    using Verdict = FoundEntry::Verdict;

    quint64 size = 0;
    qint64 created = 0; // local wall-clock seconds since 1970
    qint64 written = 0;
    qint64 accessed = 0;
    qint32 attributes = 0;
    quint32 nameOffset = 0; // into WalkedFolder::names, NUL-terminated there
    quint16 nameLength = 0;
    unsigned char type = platform::DirListing::unknownType; // the listing's d_type
    bool described = false; // size and times read
    bool gone = false;      // vanished before it could be read
    Verdict cheapTests = Verdict::Unknown;
    Verdict content = Verdict::Unknown;

    bool isFolder() const { return attributes & FileAttribute::Directory; }
};

// One folder read: its entries in listing order, which of them are
// subfolders and which files (in that order each), and the names.
struct WalkedFolder {
    std::vector<WalkedEntry> entries;
    std::vector<quint32> subfolders;
    std::vector<quint32> files;
    QByteArray names;
    int namesRead = 0; // other than "." and "..", those gone before their stat included
    std::shared_ptr<FolderFd> fd;

    QByteArrayView nameOf(const WalkedEntry &entry) const
    {
        return QByteArrayView(names.constData() + entry.nameOffset, entry.nameLength);
    }
    const char *cNameOf(const WalkedEntry &entry) const { return names.constData() + entry.nameOffset; }
    const WalkedEntry &subfolder(size_t i) const { return entries[subfolders[i]]; }
    const WalkedEntry &file(size_t i) const { return entries[files[i]]; }
    // Sorts the entries read into the two lists, dropping those gone and
    // the subfolders of folder that exclusion leaves out.
    void sortIntoLists(const FolderExclusion *exclusion = nullptr, const FolderNode *folder = nullptr);
};

// Which entries are described by their listed kind alone: no size, times or
// attributes are asked of the file system. An entry of unknown kind is
// always read.
struct KindOnlyRule {
    const NamePattern *failingNames = nullptr; // entries whose names fail it
    bool everyEntry = false;                   // or every entry
};

// The per-entry work that depends on the entry alone: the file system's
// record, in local times. Safe to use from several threads at once.
class EntryMaker {
public:
    explicit EntryMaker(const platform::LocalTimeConverter &localTime) : m_localTime(localTime) {}

    // Fills entry, whose name and type are set; false when it is gone.
    // name is a reused buffer for the decoded name a rule may need.
    bool make(int folderFd, const WalkedFolder &folder, WalkedEntry &entry, const KindOnlyRule &kindOnly,
              QString &name) const;

private:
    platform::LocalTimeConverter m_localTime;
};

// Appends the rest of the listing's names (not "." and "..") to folder,
// described by nothing yet but their type; calls afterEach() after each and
// stops, giving false, when it returns false.
template <typename AfterEach>
bool readNamesInto(platform::DirListing &listing, WalkedFolder &folder, AfterEach afterEach)
{
    for (auto raw = listing.nextEntry(); !raw.name.isEmpty(); raw = listing.nextEntry()) {
        if (raw.name == "." || raw.name == "..")
            continue;
        WalkedEntry entry;
        entry.nameOffset = quint32(folder.names.size());
        entry.nameLength = quint16(raw.name.size());
        entry.type = raw.type;
        folder.names.append(raw.name.data(), raw.name.size() + 1); // with its NUL
        folder.entries.push_back(entry);
        ++folder.namesRead;
        if (!afterEach())
            return false;
    }
    return true;
}

// The shown name, decoded into a reused buffer.
void decodeShownName(QByteArrayView rawName, QString &name);
