#include "search/ResultFilter.h"

#include "platform/FileAttributes.h"
#include "search/ContainedText.h"
#include "search/EntryTests.h"
#include "search/NamePattern.h"
#include "search/ReportedEntry.h"
#include "util/FileOperation.h"

struct ResultFilter::Impl {
    Impl(const SearchCriteria &criteria, const QString &text)
        : criteria(criteria), pattern(criteria.NamePattern, criteria.Matching.nameFolding()),
          contained(text, criteria.Matching), text(text)
    {
    }

    bool passesCheapTests(const QString &strFileName, const QString &lngFileSize, const QString &strFTCreate,
                          const QString &strFTUpdate, const QString &strFTAccess, qint32 lngFileAttr) const
    {
        return EntryTests::passesSize(criteria, lngFileSize)
            && EntryTests::passesDate(criteria, strFTCreate, strFTUpdate, strFTAccess)
            && EntryTests::passesAttributes(criteria, lngFileAttr) && pattern.matches(strFileName);
    }

    bool passesContainedText(const QString &strFileName, const QString &strDirName,
                             const QString &lngFileSize, qint32 lngFileAttr);

    SearchCriteria criteria;
    NamePattern pattern;
    ContainedText contained;
    QString text;
    QString path; // reused for every entry
};

ResultFilter::ResultFilter(const SearchCriteria &criteria, const QString &containedText)
    : m_impl(std::make_unique<Impl>(criteria, containedText))
{
}

ResultFilter::~ResultFilter() = default;

bool ResultFilter::passes(const QString &strFileName, const QString &strDirName, const QString &lngFileSize,
                          const QString &strFTCreate, const QString &strFTUpdate, const QString &strFTAccess,
                          qint32 lngFileAttr) const
{
    return m_impl->passesCheapTests(strFileName, lngFileSize, strFTCreate, strFTUpdate, strFTAccess, lngFileAttr)
        && m_impl->passesContainedText(strFileName, strDirName, lngFileSize, lngFileAttr);
}

const QString &ResultFilter::containedText() const
{
    return m_impl->text;
}

namespace {

bool holdsNoText(const QString &lngFileSize, const QString &strDirName, qint32 lngFileAttr)
{
    return lngFileSize == FileOperation::FolderSizeText() || !strDirName.endsWith(u'/')
        || (lngFileAttr & (FileAttribute::Hidden | FileAttribute::System | FileAttribute::Directory));
}

// A plain file just listed needs no second look before it is opened; a link
// is looked at where it leads.
ContainedText::Listing listingOf(qint32 lngFileAttr)
{
    const bool plainFile = (lngFileAttr & FileAttribute::Archive) && !(lngFileAttr & FileAttribute::SymbolicLink);
    return plainFile ? ContainedText::Listing::RegularFile : ContainedText::Listing::Unknown;
}

} // namespace

WalkedEntry::Content ResultFilter::decideContent(const WalkedEntry &entry, const QString &dirName, int folderFd,
                                                 const std::atomic<bool> &stop) const
{
    const qint32 attributes = entry.record.dwFileAttributes;
    Impl &impl = *m_impl;
    if (impl.contained.isEmpty() || holdsNoText(entry.size, dirName, attributes)
        || !impl.passesCheapTests(entry.name, entry.size, entry.created, entry.updated, entry.accessed, attributes))
        return WalkedEntry::Content::Unknown;
    const bool holds = impl.contained.entryContains(folderFd, entry.rawName.constData(), listingOf(attributes), &stop);
    if (stop.load(std::memory_order_relaxed))
        return WalkedEntry::Content::Unknown;
    return holds ? WalkedEntry::Content::Holds : WalkedEntry::Content::Lacks;
}

// Folders, hidden and system entries (devices, FIFOs, sockets) hold no text;
// neither do archive entries, whose folder text is the archive's own path (no
// trailing "/"), so that path plus name is no file.
bool ResultFilter::Impl::passesContainedText(const QString &strFileName, const QString &strDirName,
                                             const QString &lngFileSize, qint32 lngFileAttr)
{
    if (contained.isEmpty())
        return true;
    if (holdsNoText(lngFileSize, strDirName, lngFileAttr))
        return false;
    // The entry the walk is reporting, unless a handler renamed it: its file
    // opens through the folder's descriptor, and a decision made ahead for
    // this same text stands.
    const ReportedEntry *reported = ReportedEntry::current();
    if (reported && reported->entry->name == strFileName && *reported->dirName == strDirName) {
        const WalkedEntry::Content content = reported->entry->content;
        if (content != WalkedEntry::Content::Unknown && reported->decidedFor && *reported->decidedFor == text)
            return content == WalkedEntry::Content::Holds;
        if (reported->folderFd >= 0)
            return contained.entryContains(reported->folderFd, reported->entry->rawName.constData(),
                                           listingOf(lngFileAttr));
    }
    path.truncate(0);
    path.append(strDirName);
    path.append(strFileName);
    return contained.fileContains(path, listingOf(lngFileAttr));
}
