/*
 * Turns the search window's texts, dates and ticks into the numbers, masks and lists that
 * SearchCriteria and the archive search take. The functions do not depend on call order and report
 * no errors: unreadable sizes become 0 and blank items vanish. A size is parsed, scaled, rounded
 * and finally clamped.
 */
#include "search/SearchCriteria.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QLocale>

#include "platform/FileAttributes.h"

namespace {

// The user's locale first, then C, so that "1.5" reads everywhere; group
// separators are refused so that "1.5" never reads as 15 where "." groups.
std::optional<double> readSizeNumber(const QString &text)
{
    // Where the comma is the decimal sign, "1,5" is read in the first round, while "1.5" is
    // refused there and read in the second.
    for (QLocale locale : {QLocale::system(), QLocale::c()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = locale.toDouble(text, &ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// Converting a double outside the range of qint64 is undefined, so the bounds are checked first.
// 2^63 itself does not fit, hence >=, while -2^63 does, hence <. NaN would slip through both
// comparisons.
qint64 clampToInt64(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

// The position is the power of 1024 that SizeBoundFromText scales by, so the order matters.
const QStringList &SizeUnits()
{
    static const QStringList units{QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                                   QStringLiteral("GB")};
    return units;
}

// "1.5" with index 1 gives 1.5 * 2^10 = 1536; with index 0 it rounds to 2, and "0.5" to 0.
qint64 SizeBoundFromText(const QString &number, int unitIndex)
{
    const std::optional<double> value = readSizeNumber(number);
    if (!value)
        return 0;
    const int unit = unitIndex >= 0 && unitIndex < SizeUnits().size() ? unitIndex : 0;
    // Scaling by a power of two is exact; rint rounds halves to even.
    return clampToInt64(std::rint(std::ldexp(*value, 10 * unit)));
}

// 5 March 2024 becomes 20240305, so comparing two bounds as numbers compares their dates. The
// parts are not checked.
qint32 DateBoundFromDate(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

qint32 ArchiveKindsFromTicks(const KindTicks &ticks)
{
    return (ticks.Normal ? ArchiveKind::Plain : 0) | (ticks.Lzh ? ArchiveKind::Lzh : 0)
        | (ticks.Zip ? ArchiveKind::Zip : 0) | (ticks.Cab ? ArchiveKind::Cab : 0)
        | (ticks.Arj ? ArchiveKind::Arj : 0) | (ticks.Tar ? ArchiveKind::Tar : 0)
        | (ticks.Rar ? ArchiveKind::Rar : 0);
}

qint32 AttributeMaskFromTicks(const std::array<bool, 7> &ChkAttribute)
{
    using namespace FileAttribute;
    // Each bit stands at the index of its box; ticking boxes 1 and 5 gives ReadOnly | Directory.
    constexpr qint32 bits[7] = {Archive, ReadOnly, Hidden, System, Compressed, Directory, Temporary};
    qint32 mask = 0;
    for (int i = 0; i < 7; ++i)
        mask |= ChkAttribute[i] ? bits[i] : 0;
    return mask;
}

QStringList ExcludeListFromText(const QString &text)
{
    QStringList items;
    for (const QString &item : text.split(u';', Qt::SkipEmptyParts)) {
        // An item of spaces alone survives the split, so it is checked again once trimmed: " a ;
        // ;b;;" gives "a" and "b".
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}
