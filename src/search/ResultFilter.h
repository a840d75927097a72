#pragma once

#include "search/SearchCriteria.h"

#include <QString>
#include <QtGlobal>

#include <memory>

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

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
