#pragma once

#include "search/SearchCriteria.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

#include "search/FoundEntry.h"
#include "search/WalkedFolder.h"

// Decides whether one reported entry is listed: size, date, attributes, name,
// then contained text (the only test that reads the file), in that order.
// Not for use from several threads at once: it reuses its buffers.
class ResultFilter {
public:
    using Verdict = FoundEntry::Verdict;

    ResultFilter(const SearchCriteria &criteria, const QString &containedText);
    ResultFilter(const ResultFilter &) = delete;
    ResultFilter &operator=(const ResultFilter &) = delete;
    ~ResultFilter();

    // An entry of the walk: what the walk decided ahead for these same
    // criteria and text stands, the rest is tested here.
    bool passes(const FoundEntry &entry) const;
    // The texts of the walk's text events.
    bool passes(const QString &strFileName, const QString &strDirName, const QString &lngFileSize,
                const QString &strFTCreate, const QString &strFTUpdate, const QString &strFTAccess,
                qint32 lngFileAttr) const;

    // For the walk's workers: the size, date, attribute and name tests of
    // one entry on disk (name: a buffer for its decoded name).
    Verdict judgeCheapTests(const WalkedEntry &entry, QByteArrayView rawName, QString &name) const;
    // Whether an entry that passed those would be read for the contained text.
    bool reachesContent(const WalkedEntry &entry) const;
    // The contained-text test of such an entry, read through its folder's
    // descriptor; Unknown when the reading was stopped.
    Verdict decideContent(const WalkedEntry &entry, const char *rawName, int folderFd,
                          const std::atomic<bool> &stop) const;
    const QString &containedText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
