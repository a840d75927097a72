#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "search/SearchCriteria.h"

// The cheap tests of the result filter, one per criterion, each on the texts
// and bits that the walker reports.
namespace EntryTests {

// The byte count of a size text; nothing for "<Dir>" or any other text that
// is not a plain decimal number.
std::optional<qint64> sizeOfText(const QString &lngFileSize);
// year * 10000 + month * 100 + day of a "yyyy/mm/dd hh:nn:ss" text.
std::optional<qint32> dayOfText(const QString &dateText);

bool passesSize(const SearchCriteria &criteria, const QString &lngFileSize);
bool passesDate(const SearchCriteria &criteria, const QString &strFTCreate, const QString &strFTUpdate,
                const QString &strFTAccess);
bool passesAttributes(const SearchCriteria &criteria, qint32 lngFileAttr);

} // namespace EntryTests
