/*
 * Tests an entry first against the criteria and then against the contained text. Workers judge
 * entries ahead through judgeCheapTests, reachesContent and decideContent, in that order; passes()
 * takes over such verdicts when they were made for equal criteria and an equal text, and otherwise
 * runs the same helpers itself. Impl keeps its own copies of the criteria and the text, next to
 * buffers and a remembered comparison that calls on a const filter still change.
 */
#include "search/ResultFilter.h"

#include <cstdint>

#include <fcntl.h>

#include "platform/FileAttributes.h"
#include "search/ContainedText.h"
#include "search/EntryTests.h"
#include "search/NamePattern.h"
#include "util/FileOperation.h"

namespace {

// Folders, hidden and system entries (devices, FIFOs, sockets) hold no text;
// nor do archive entries, whose folder is the archive (no file), unless the
// walk read them.
bool holdsNoText(qint32 attributes)
{
    return attributes & (FileAttribute::Hidden | FileAttribute::System | FileAttribute::Directory);
}

// A plain file just listed needs no second look before it is opened; a link
// is looked at where it leads.
ContainedText::Listing listingOf(qint32 attributes)
{
    // A link counts as Unknown even when it carries the Archive bit too.
    const bool plainFile = (attributes & FileAttribute::Archive) && !(attributes & FileAttribute::SymbolicLink);
    return plainFile ? ContainedText::Listing::RegularFile : ContainedText::Listing::Unknown;
}

// The default branch also takes None and values outside the enum, so passesNumbers asks testsDate
// before it comes here.
qint64 dateOf(const SearchCriteria &criteria, qint64 created, qint64 written, qint64 accessed)
{
    switch (criteria.DateKind) {
    case DateField::Created:
        return created;
    case DateField::Written:
        return written;
    default:
        return accessed;
    }
}

} // namespace

struct ResultFilter::Impl {
    Impl(const SearchCriteria &criteria, const QString &text)
        : criteria(criteria), pattern(criteria.NamePattern, criteria.Matching.nameFolding()),
          contained(text, criteria.Matching), text(text)
    {
    }

    // The size, date and attribute tests of numbers; described: whether the
    // entry's size and times were read at all.
    bool passesNumbers(bool described, std::optional<qint64> size, qint64 created, qint64 written,
                       qint64 accessed, qint32 attributes) const
    {
        // An entry that was not described has no real size in its fields, so it is tested as
        // having none instead of as a number.
        if (!EntryTests::passesSize(criteria, described ? size : std::nullopt))
            return false;
        if (EntryTests::testsDate(criteria)) {
            // Worked out only when a date is tested, which spares other searches the conversion to
            // a day.
            const std::optional<qint32> day = described
                ? EntryTests::dayOfSeconds(dateOf(criteria, created, written, accessed))
                : std::nullopt;
            if (!EntryTests::passesDay(criteria, day))
                return false;
        }
        return EntryTests::passesAttributes(criteria, attributes);
    }

    bool passesName(QByteArrayView rawName, bool inArchive, QString &buffer) const
    {
        // Returns before decoding, so the buffer may still hold an earlier entry's name
        // afterwards.
        if (pattern.matchesEverything())
            return true;
        if (inArchive)
            buffer = QString::fromUtf8(rawName);
        else
            decodeShownName(rawName, buffer);
        return pattern.matches(buffer);
    }

    bool passesCheapTests(const FoundEntry &entry) const
    {
        // A verdict counts only if it was reached under equal criteria; otherwise the tests below
        // run afresh.
        if (entry.judgedBy && entry.cheapTests != Verdict::Unknown && sameCriteria(entry.judgedBy))
            return entry.cheapTests == Verdict::Passes;
        // A size above INT64_MAX would turn negative in a qint64 (2^63 would become the lowest
        // value), so it is treated as no size, as a folder's is.
        const std::optional<qint64> size = entry.isFolderOnDisk() || entry.size > quint64(INT64_MAX)
            ? std::nullopt
            : std::optional<qint64>(qint64(entry.size));
        // The numbers go first, so only entries that pass them have their names decoded.
        return passesNumbers(entry.described, size, entry.created, entry.written, entry.accessed, entry.attributes)
            && passesName(entry.rawName, entry.inArchive(), name);
    }

    // Comparing criteria goes through their strings and lists, so the answer is kept for as long
    // as the same pointer comes in. This relies on the criteria behind a pointer staying unchanged
    // while the filter is in use.
    bool sameCriteria(const SearchCriteria *judgedBy) const
    {
        if (judgedBy != lastJudge) {
            lastJudge = judgedBy;
            lastJudgeSame = *judgedBy == criteria;
        }
        return lastJudgeSame;
    }

    bool passesContainedText(const FoundEntry &entry);
    bool passesContainedText(const QString &strFileName, const QString &strDirName, const QString &lngFileSize,
                             qint32 lngFileAttr);

    SearchCriteria criteria;
    NamePattern pattern;
    ContainedText contained;
    QString text;
    mutable QString name; // reused for every entry
    QString path;
    mutable const SearchCriteria *lastJudge = nullptr;
    mutable bool lastJudgeSame = false;
};

ResultFilter::ResultFilter(const SearchCriteria &criteria, const QString &containedText)
    : m_impl(std::make_unique<Impl>(criteria, containedText))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ResultFilter::~ResultFilter() = default;

bool ResultFilter::passes(const FoundEntry &entry) const
{
    return m_impl->passesCheapTests(entry) && m_impl->passesContainedText(entry);
}

bool ResultFilter::passes(const QString &strFileName, const QString &strDirName, const QString &lngFileSize,
                          const QString &strFTCreate, const QString &strFTUpdate, const QString &strFTAccess,
                          qint32 lngFileAttr) const
{
    const Impl &impl = *m_impl;
    // The last test goes through m_impl because passesContainedText is not const and cannot be
    // called on the const reference.
    return EntryTests::passesSize(impl.criteria, lngFileSize)
        && EntryTests::passesDate(impl.criteria, strFTCreate, strFTUpdate, strFTAccess)
        && EntryTests::passesAttributes(impl.criteria, lngFileAttr) && impl.pattern.matches(strFileName)
        && m_impl->passesContainedText(strFileName, strDirName, lngFileSize, lngFileAttr);
}

const QString &ResultFilter::containedText() const
{
    return m_impl->text;
}

// Works in the caller's buffer and leaves Impl's own name buffer and remembered comparison alone.
// The result is Passes or Fails, never Unknown.
ResultFilter::Verdict ResultFilter::judgeCheapTests(const WalkedEntry &entry, QByteArrayView rawName,
                                                    QString &name) const
{
    const Impl &impl = *m_impl;
    const std::optional<qint64> size = entry.isFolder() || entry.size > quint64(INT64_MAX)
        ? std::nullopt
        : std::optional<qint64>(qint64(entry.size));
    const bool passes = impl.passesNumbers(entry.described, size, entry.created, entry.written, entry.accessed,
                                           entry.attributes)
        && impl.passesName(rawName, false, name);
    return passes ? Verdict::Passes : Verdict::Fails;
}

bool ResultFilter::reachesContent(const WalkedEntry &entry) const
{
    // The verdict of judgeCheapTests must already be stored in the entry; one still Unknown gives
    // false here.
    return !m_impl->contained.isEmpty() && entry.cheapTests == Verdict::Passes && !holdsNoText(entry.attributes);
}

ResultFilter::Verdict ResultFilter::decideContent(const WalkedEntry &entry, const char *rawName, int folderFd,
                                                  const std::atomic<bool> &stop) const
{
    const bool holds = m_impl->contained.entryContains(folderFd, rawName, listingOf(entry.attributes), &stop,
                                                       qint64(entry.size));
    // Looked at after the search, since a search cut short proves nothing about the text. An
    // answer that was complete when the flag went up is given up too, and passes() then reads the
    // file itself.
    if (stop.load(std::memory_order_relaxed))
        return Verdict::Unknown;
    return holds ? Verdict::Passes : Verdict::Fails;
}

// Without a text every entry passes, folders included. An archive entry has no file to fall back
// on, so lacking a decision for this text it fails, while a disk entry is read now.
bool ResultFilter::Impl::passesContainedText(const FoundEntry &entry)
{
    if (contained.isEmpty())
        return true;
    // An archive entry holds text only as the walk read it, under the option.
    if (entry.inArchive())
        return criteria.ArchiveContents && entry.content == Verdict::Passes && entry.decidedFor
            && *entry.decidedFor == text;
    if (holdsNoText(entry.attributes))
        return false;
    // A decision made ahead for this same text stands.
    if (entry.content != Verdict::Unknown && entry.decidedFor && *entry.decidedFor == text)
        return entry.content == Verdict::Passes;
    // Stands in for the size of an entry whose size was never read.
    const qint64 size = entry.described ? qint64(entry.size) : -1;
    // The name goes over as a bare pointer without a length, so its bytes must end in a zero. With
    // no stop flag given, nothing here interrupts the read.
    if (entry.folderFd >= 0)
        return contained.entryContains(entry.folderFd, entry.rawName.data(), listingOf(entry.attributes), nullptr,
                                       size);
    // The name is joined on directly, so the folder's raw path has to bring its own trailing "/".
    // The variable keeps the bytes alive during the call below.
    const QByteArray rawPath = entry.folder->rawPath() + entry.rawName.toByteArray();
    return contained.entryContains(AT_FDCWD, rawPath.constData(), listingOf(entry.attributes), nullptr, size);
}

// Archive entries have a folder text that is the archive's own path (no
// trailing "/"), so that path plus name is no file.
bool ResultFilter::Impl::passesContainedText(const QString &strFileName, const QString &strDirName,
                                             const QString &lngFileSize, qint32 lngFileAttr)
{
    if (contained.isEmpty())
        return true;
    // The folder size text marks a folder even if its attributes do not. "/a/" with "x.txt" goes
    // on as "/a/x.txt", while "/a/b.zip" as the folder stops here.
    if (lngFileSize == FileOperation::FolderSizeText() || !strDirName.endsWith(u'/') || holdsNoText(lngFileAttr))
        return false;
    // Truncating keeps the buffer's memory for the next entry, where clear() would release it.
    path.truncate(0);
    path.append(strDirName);
    path.append(strFileName);
    return contained.fileContains(path, listingOf(lngFileAttr));
}
