#pragma once

#include "search/SearchCriteria.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

#include "search/WalkedFolder.h"

// Decides whether one reported entry is listed: size, date, attributes, name,
// then contained text (the only test that reads the file), in that order.
// Not for use from several threads at once: it reuses its buffers.
class ResultFilter {
public:
    ResultFilter(const SearchCriteria &criteria, const QString &containedText);
    ResultFilter(const ResultFilter &) = delete;
    ResultFilter &operator=(const ResultFilter &) = delete;
    ~ResultFilter();

    bool passes(const QString &strFileName, const QString &strDirName, const QString &lngFileSize,
                const QString &strFTCreate, const QString &strFTUpdate, const QString &strFTAccess,
                qint32 lngFileAttr) const;

    // For a walk reading ahead: whether the entry would reach the
    // contained-text test, and if so what the test gives, reading the file
    // through its folder's descriptor. Unknown when the test is not reached
    // or the reading was stopped.
    WalkedEntry::Content decideContent(const WalkedEntry &entry, const QString &dirName, int folderFd,
                                       const std::atomic<bool> &stop) const;
    const QString &containedText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
