#include "search/ResultFilter.h"

#include "search/ContainedText.h"
#include "search/EntryTests.h"
#include "search/NamePattern.h"

struct ResultFilter::Impl {
    Impl(const SearchCriteria &criteria, const QString &text)
        : criteria(criteria), pattern(criteria.NamePattern), contained(text)
    {
    }

    bool passesContainedText(const QString &strFileName, const QString &strDirName,
                             const QString &lngFileSize, qint32 lngFileAttr);

    SearchCriteria criteria;
    NamePattern pattern;
    ContainedText contained;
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
    const SearchCriteria &criteria = m_impl->criteria;
    return EntryTests::passesSize(criteria, lngFileSize)
        && EntryTests::passesDate(criteria, strFTCreate, strFTUpdate, strFTAccess)
        && EntryTests::passesAttributes(criteria, lngFileAttr) && m_impl->pattern.matches(strFileName)
        && m_impl->passesContainedText(strFileName, strDirName, lngFileSize, lngFileAttr);
}

namespace {

enum : qint32 { hiddenBit = 0x02, systemBit = 0x04, directoryBit = 0x10, archiveBit = 0x20, linkBit = 0x400 };

} // namespace

// Folders, hidden and system entries (devices, FIFOs, sockets) hold no text;
// neither do archive entries, whose folder text is the archive's own path (no
// trailing "/"), so that path plus name is no file.
bool ResultFilter::Impl::passesContainedText(const QString &strFileName, const QString &strDirName,
                                             const QString &lngFileSize, qint32 lngFileAttr)
{
    if (contained.isEmpty())
        return true;
    if (lngFileSize == u"<Dir>" || !strDirName.endsWith(u'/')
        || (lngFileAttr & (hiddenBit | systemBit | directoryBit)))
        return false;
    path.truncate(0);
    path.append(strDirName);
    path.append(strFileName);
    // A plain file just listed needs no second look before it is opened; a
    // link is looked at where it leads.
    const bool plainFile = (lngFileAttr & archiveBit) && !(lngFileAttr & linkBit);
    return contained.fileContains(path, plainFile ? ContainedText::Listing::RegularFile
                                                  : ContainedText::Listing::Unknown);
}
