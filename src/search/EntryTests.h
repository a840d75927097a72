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

// year * 10000 + month * 100 + day of wall-clock seconds since 1970, for the
// years the date text writes with four digits and a calendar knows (1 to 9999).
std::optional<qint32> dayOfSeconds(qint64 wallSeconds);

bool passesSize(const SearchCriteria &criteria, const QString &lngFileSize);
bool passesDate(const SearchCriteria &criteria, const QString &strFTCreate, const QString &strFTUpdate,
                const QString &strFTAccess);
bool passesAttributes(const SearchCriteria &criteria, qint32 lngFileAttr);

// The same tests on numbers: no size is what "<Dir>" is, no day what a date
// text that does not read as one is.
bool passesSize(const SearchCriteria &criteria, std::optional<qint64> size);
bool passesDay(const SearchCriteria &criteria, std::optional<qint32> day);
// Whether the criteria hold a date condition, and on which of the three times.
bool testsDate(const SearchCriteria &criteria);

} // namespace EntryTests
