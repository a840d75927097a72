// The size, attribute and date texts of the result list.
#include "util/FileOperation.h"

#include <chrono>

#include "platform/FileAttributes.h"
#include "platform/LocalTime.h"

namespace FileOperation {
namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = KB * 1024;
constexpr qint64 GB = MB * 1024;
constexpr qint64 TB = GB * 1024;

constexpr qint64 secondsPerDay = 86400;

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

// Days since 1970-01-01 to a proleptic Gregorian date; QDateTime costs too
// much three times per listed entry. std::chrono's calendar holds years up
// to 32767 only, and the calendar repeats every 400 years (146097 days): the
// day's place in its era is dated there, and the whole eras added to the year.
CivilDate civilFromDays(qint64 days)
{
    constexpr qint64 daysPerEra = 146097;
    const qint64 eras = platform::floorDiv(days, daysPerEra);
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days - eras * daysPerEra}}};
    return {int(date.year()) + eras * 400, int(unsigned(date.month())), int(unsigned(date.day()))};
}

char16_t *putTwoDigits(char16_t *out, int value)
{
    out[0] = char16_t(u'0' + value / 10);
    out[1] = char16_t(u'0' + value % 10);
    return out + 2;
}

} // namespace

const QString &FolderSizeText()
{
    static const QString text = QStringLiteral("<Dir>");
    return text;
}

QString FormatSize(const QString &size)
{
    bool isNumber = false;
    const qint64 n = size.toLongLong(&isNumber);
    if (!isNumber)
        return size;
    if (n > 2 * TB)
        return QString::number(n / TB) + QStringLiteral("TB");
    if (n > 2 * GB)
        return QString::number(n / GB) + QStringLiteral("GB");
    if (n > 2 * MB)
        return QString::number(n / MB) + QStringLiteral("MB");
    if (n > 2 * KB)
        return QString::number(n / KB) + QStringLiteral("KB");
    return size;
}

QString FormatAttributes(qint32 bits)
{
    struct Flag {
        qint32 bit;
        char16_t letter;
    };
    static constexpr Flag flags[] = {
        {FileAttribute::ReadOnly, u'R'},  {FileAttribute::Hidden, u'H'},    {FileAttribute::System, u'S'},
        {FileAttribute::Archive, u'A'},   {FileAttribute::Directory, u'D'}, {FileAttribute::Compressed, u'C'},
    };
    char16_t text[6];
    for (int i = 0; i < 6; ++i)
        text[i] = (bits & flags[i].bit) ? flags[i].letter : u'-';
    return QString(reinterpret_cast<const QChar *>(text), 6);
}

QString FormatDateText(qint64 wallSeconds)
{
    // Split without multiplying back, which could overflow at the extremes.
    qint64 days = wallSeconds / secondsPerDay;
    qint64 secondOfDay = wallSeconds % secondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);

    // Room for the four year digits, then "/mm/dd hh:nn:ss".
    char16_t text[19];
    char16_t *out = text + 4;
    *out++ = u'/';
    out = putTwoDigits(out, date.month);
    *out++ = u'/';
    out = putTwoDigits(out, date.day);
    *out++ = u' ';
    out = putTwoDigits(out, int(secondOfDay / 3600));
    *out++ = u':';
    out = putTwoDigits(out, int(secondOfDay / 60 % 60));
    *out++ = u':';
    putTwoDigits(out, int(secondOfDay % 60));

    if (date.year < 0 || date.year > 9999)
        return QString::number(date.year).append(QStringView(text + 4, 15));
    const int year = int(date.year);
    putTwoDigits(text, year / 100);
    putTwoDigits(text + 2, year % 100);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

} // namespace FileOperation
