/*
 * Turns an entry's size, date and attribute values into pass or fail answers against a
 * SearchCriteria. The overloads taking text parse it into an optional number and pass that to the
 * numeric overloads, so both forms share one set of comparisons. A size mode or date field outside
 * the tested range switches its condition off and the entry passes. With the condition on, a text
 * that cannot be parsed becomes an empty optional and the entry fails.
 */
#include "search/EntryTests.h"

#include <limits>

#include <QDate>

#include "util/FileOperation.h"

namespace EntryTests {
namespace {

// Takes ASCII digits only and gives -1 for other characters, full-width digits included. It does
// not check i, so callers settle the length first.
int digitAt(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// The number written by count digits from `from`, or -1.
int numberAt(const QString &text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = digitAt(text, from + i);
        if (digit < 0)
            return -1;
        // Callers here ask for at most 4 digits, so int cannot overflow.
        value = value * 10 + digit;
    }
    return value;
}

// Reads nine characters, from to from + 8, which must exist: " 23:59:59" passes, " 24:00:00" does
// not.
bool isTimeOfDay(const QString &text, qsizetype from)
{
    return text[from] == u' ' && text[from + 3] == u':' && text[from + 6] == u':'
        && numberAt(text, from + 1, 2) >= 0 && numberAt(text, from + 1, 2) < 24
        && numberAt(text, from + 4, 2) >= 0 && numberAt(text, from + 4, 2) < 60
        && numberAt(text, from + 7, 2) >= 0 && numberAt(text, from + 7, 2) < 60;
}

} // namespace

std::optional<qint64> sizeOfText(const QString &lngFileSize)
{
    // 19 digits always fit in 64 unsigned bits.
    if (lngFileSize.isEmpty() || lngFileSize.size() > 19)
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = 0; i < lngFileSize.size(); ++i) {
        const int digit = digitAt(lngFileSize, i);
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + quint64(digit);
    }
    // 19 digits can reach 9999999999999999999, past the signed limit of 9223372036854775807; such
    // a size counts as unreadable instead of turning negative.
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(value);
}

std::optional<qint32> dayOfText(const QString &dateText)
{
    // The length test has to come first, since the indexed reads after it rely on 19 characters.
    if (dateText.size() != 19 || dateText[4] != u'/' || dateText[7] != u'/' || !isTimeOfDay(dateText, 10))
        return std::nullopt;
    const int year = numberAt(dateText, 0, 4);
    const int month = numberAt(dateText, 5, 2);
    const int day = numberAt(dateText, 8, 2);
    // Digits alone are not enough: 2023/02/30 parses but is no calendar day.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return DateBoundFromDate(year, month, day);
}

std::optional<qint32> dayOfSeconds(qint64 wallSeconds)
{
    const FileOperation::CivilDate date = FileOperation::CivilDateOf(wallSeconds);
    // Checked before the cast, so the year surely fits in an int.
    if (date.year < 1 || date.year > 9999)
        return std::nullopt;
    return DateBoundFromDate(int(date.year), date.month, date.day);
}

bool passesSize(const SearchCriteria &criteria, const QString &lngFileSize)
{
    // Tested here as well as in the numeric overload, to spare parsing the text when no size
    // condition is set.
    const SizeCondition mode = criteria.SizeMode;
    if (mode < SizeCondition::Between || mode > SizeCondition::AtLeast)
        return true;
    return passesSize(criteria, sizeOfText(lngFileSize));
}

// An entry without a byte count (a folder) meets no size condition.
bool passesSize(const SearchCriteria &criteria, std::optional<qint64> size)
{
    const SizeCondition mode = criteria.SizeMode;
    if (mode < SizeCondition::Between || mode > SizeCondition::AtLeast)
        return true;
    if (!size)
        return false;
    switch (mode) {
    case SizeCondition::Between:
        return *size >= criteria.SizeMin && *size <= criteria.SizeMax;
    case SizeCondition::AtMost:
        return *size <= criteria.SizeMax;
    // Only AtLeast is meant to get here, as the range test above let other modes out.
    default:
        return *size >= criteria.SizeMin;
    }
}

bool testsDate(const SearchCriteria &criteria)
{
    return criteria.DateKind >= DateField::Created && criteria.DateKind <= DateField::Accessed;
}

bool passesDate(const SearchCriteria &criteria, const QString &strFTCreate, const QString &strFTUpdate,
                const QString &strFTAccess)
{
    if (!testsDate(criteria))
        return true;
    const DateField kind = criteria.DateKind;
    const QString &text = kind == DateField::Created   ? strFTCreate
                          : kind == DateField::Written ? strFTUpdate
                                                       : strFTAccess;
    return passesDay(criteria, dayOfText(text));
}

bool passesDay(const SearchCriteria &criteria, std::optional<qint32> day)
{
    if (!testsDate(criteria))
        return true;
    // Comes before DateMode is looked at, so a missing day fails whatever the mode.
    if (!day)
        return false;
    switch (criteria.DateMode) {
    case DateCondition::Between:
        return *day >= criteria.DateFrom && *day <= criteria.DateTo;
    case DateCondition::OnOrAfter:
        return *day >= criteria.DateFrom;
    case DateCondition::OnOrBefore:
        return *day <= criteria.DateTo;
    default:
        return true;
    }
}

// With mask 3, an entry with bits 1 passes Any, NotAll and NotExactly. With mask 0, All and NotAny
// hold for every entry, Any and NotAll for none.
bool passesAttributes(const SearchCriteria &criteria, qint32 lngFileAttr)
{
    const qint32 a = lngFileAttr;
    const qint32 m = criteria.AttributeMask;
    switch (criteria.AttributeMode) {
    case AttributeCondition::Exactly:
        return a == m;
    case AttributeCondition::All:
        return (a & m) == m;
    case AttributeCondition::Any:
        return (a & m) != 0;
    case AttributeCondition::NotExactly:
        return a != m;
    case AttributeCondition::NotAll:
        return (a & m) != m;
    case AttributeCondition::NotAny:
        return (a & m) == 0;
    default:
        return true;
    }
}

} // namespace EntryTests
