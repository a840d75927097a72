#include "platform/LocalTime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Years the table covers; times outside ask the C library each time.
constexpr int firstTableYear = 1900;
constexpr int tableYears = 300;
// Zones move their clocks months apart; sampling every few hours and
// bisecting between samples that differ finds each move to the second.
constexpr qint64 sampleStep = 6 * 3600;

qint32 zoneOffsetAt(qint64 unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<qint32>(local.tm_gmtoff);
}

// Days from 1970-01-01 to January 1st of a year of the proleptic Gregorian calendar.
qint64 daysToYear(qint64 year)
{
    const qint64 y = year - 1;
    return 365 * (year - 1970) + (floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400)) - 477;
}

// The year of the UTC instant, to pick its table; being a day off near New
// Year does not matter, as each table covers its year whole.
qint64 yearOf(qint64 unixSeconds)
{
    qint64 year = 1970 + floorDiv(unixSeconds, 31'556'952);
    while (daysToYear(year) * 86400 > unixSeconds)
        --year;
    while (daysToYear(year + 1) * 86400 <= unixSeconds)
        ++year;
    return year;
}

struct Span {
    qint64 start; // first second at which offset holds
    qint32 offset;
};

std::vector<Span> spansOfYear(qint64 year)
{
    const qint64 start = daysToYear(year) * 86400;
    const qint64 end = daysToYear(year + 1) * 86400;
    std::vector<Span> spans{{start, zoneOffsetAt(start)}};
    for (qint64 at = start; at < end;) {
        const qint64 next = std::min(at + sampleStep, end - 1);
        if (next <= at)
            break;
        if (zoneOffsetAt(next) == spans.back().offset) {
            at = next;
            continue;
        }
        qint64 low = at; // offset of the last span holds here
        qint64 high = next; // and no longer here
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (zoneOffsetAt(middle) == spans.back().offset ? low : high) = middle;
        }
        spans.push_back({high, zoneOffsetAt(high)});
        at = high;
    }
    return spans;
}

} // namespace

struct LocalTimeConverter::ZoneTable {
    ~ZoneTable()
    {
        for (auto &year : years)
            delete year.load(std::memory_order_relaxed);
    }

    const std::vector<Span> &spansOf(qint64 year)
    {
        std::atomic<const std::vector<Span> *> &slot = years[size_t(year - firstTableYear)];
        if (const auto *spans = slot.load(std::memory_order_acquire))
            return *spans;
        std::lock_guard lock(building);
        if (!slot.load(std::memory_order_relaxed))
            slot.store(new std::vector<Span>(spansOfYear(year)), std::memory_order_release);
        return *slot.load(std::memory_order_relaxed);
    }

    qint32 offsetAt(qint64 unixSeconds)
    {
        const qint64 year = yearOf(unixSeconds);
        if (year < firstTableYear || year >= firstTableYear + tableYears)
            return zoneOffsetAt(unixSeconds);
        const std::vector<Span> &spans = spansOf(year);
        const auto after = std::upper_bound(spans.begin(), spans.end(), unixSeconds,
                                            [](qint64 t, const Span &span) { return t < span.start; });
        return after == spans.begin() ? zoneOffsetAt(unixSeconds) : std::prev(after)->offset;
    }

    std::mutex building;
    std::array<std::atomic<const std::vector<Span> *>, tableYears> years{};
};

void pinLocalTimeZone()
{
    // The leading colon: the file's name, read as glibc reads it when TZ is unset.
    ::setenv("TZ", ":/etc/localtime", 0);
}

LocalTimeConverter::LocalTimeConverter() : m_zone(std::make_shared<ZoneTable>())
{
    tzset();
}

qint64 LocalTimeConverter::toLocal(qint64 utcFileTime) const
{
    const qint64 unixSeconds = floorDiv(utcFileTime, fileTimeTicksPerSecond) - fileTimeSecondsBefore1970;
    return utcFileTime + qint64(m_zone->offsetAt(unixSeconds)) * fileTimeTicksPerSecond;
}

} // namespace platform
