#pragma once

#include "SearchCriteria.h"

#include <QString>
#include <QtGlobal>

// Decides whether one reported entry is listed: size, date, attributes, name,
// then contained text (the only test that reads the file), in that order.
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
    Impl *m_impl;
};
