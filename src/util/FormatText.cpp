// The size, attribute and date texts of the result list.
#include "util/FileOperation.h"

#include <chrono>

#include "platform/FileAttributes.h"
#include "platform/LocalTime.h"

#include <QByteArray>

#include <limits>

namespace FileOperation {
namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = KB * 1024;
constexpr qint64 GB = MB * 1024;
constexpr qint64 TB = GB * 1024;

constexpr qint64 secondsPerDay = 86400;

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

char *putTwoDigits(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

} // namespace

const QString &FolderSizeText()
{
    static const QString text = QStringLiteral("<Dir>");
    return text;
}

// The count and unit a size is shown with: bytes up to 2 KB, then KB, MB,
// GB and TB, each once the size passes twice the unit.
struct ShownSize {
    quint64 count;
    const char *unit;
};

ShownSize shownSize(quint64 n)
{
    if (n > quint64(2 * TB))
        return {n / quint64(TB), "TB"};
    if (n > quint64(2 * GB))
        return {n / quint64(GB), "GB"};
    if (n > quint64(2 * MB))
        return {n / quint64(MB), "MB"};
    if (n > quint64(2 * KB))
        return {n / quint64(KB), "KB"};
    return {n, ""};
}

QString FormatSize(const QString &size)
{
    bool isNumber = false;
    const qint64 n = size.toLongLong(&isNumber);
    if (!isNumber || n <= 2 * KB)
        return size;
    return FormatSize(quint64(n));
}

QString FormatSize(quint64 bytes)
{
    char text[MaxSizeTextLength];
    return QString::fromLatin1(text, WriteSizeText(bytes, true, text));
}

int WriteSizeText(quint64 bytes, bool formatted, char *out)
{
    // A count beyond the signed range reads as no number and stays whole.
    const ShownSize shown = formatted && bytes <= quint64(std::numeric_limits<qint64>::max())
        ? shownSize(bytes)
        : ShownSize{bytes, ""};
    char digits[MaxSizeTextLength];
    int count = 0;
    quint64 n = shown.count;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    int length = 0;
    while (count > 0)
        out[length++] = digits[--count];
    for (const char *unit = shown.unit; *unit; ++unit)
        out[length++] = *unit;
    return length;
}

namespace {

struct AttributeLetter {
    qint32 bit;
    char letter;
};
constexpr AttributeLetter attributeLetters[AttributeTextLength] = {
    {FileAttribute::ReadOnly, 'R'},  {FileAttribute::Hidden, 'H'},    {FileAttribute::System, 'S'},
    {FileAttribute::Archive, 'A'},   {FileAttribute::Directory, 'D'}, {FileAttribute::Compressed, 'C'},
};

} // namespace

QString FormatAttributes(qint32 bits)
{
    char text[AttributeTextLength];
    return QString::fromLatin1(text, WriteAttributeText(bits, text));
}

int WriteAttributeText(qint32 bits, char *out)
{
    for (int i = 0; i < AttributeTextLength; ++i)
        out[i] = (bits & attributeLetters[i].bit) ? attributeLetters[i].letter : '-';
    return AttributeTextLength;
}

CivilDate CivilDateOf(qint64 wallSeconds)
{
    return civilFromDays(platform::floorDiv(wallSeconds, secondsPerDay));
}

QString FormatDateText(qint64 wallSeconds)
{
    char text[MaxDateTextLength];
    return QString::fromLatin1(text, WriteDateText(wallSeconds, text));
}

int WriteDateText(qint64 wallSeconds, char *out)
{
    // Split without multiplying back, which could overflow at the extremes.
    qint64 days = wallSeconds / secondsPerDay;
    qint64 secondOfDay = wallSeconds % secondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    char *at = out;
    if (date.year >= 0 && date.year <= 9999) {
        const int year = int(date.year);
        at = putTwoDigits(at, year / 100);
        at = putTwoDigits(at, year % 100);
    } else {
        const QByteArray year = QByteArray::number(date.year);
        for (char c : year)
            *at++ = c;
    }
    *at++ = '/';
    at = putTwoDigits(at, date.month);
    *at++ = '/';
    at = putTwoDigits(at, date.day);
    *at++ = ' ';
    at = putTwoDigits(at, int(secondOfDay / 3600));
    *at++ = ':';
    at = putTwoDigits(at, int(secondOfDay / 60 % 60));
    *at++ = ':';
    at = putTwoDigits(at, int(secondOfDay % 60));
    return int(at - out);
}

} // namespace FileOperation
