#pragma once

#include <QtGlobal>

#include <memory>

namespace platform {

// File times are 100-ns intervals since 1601-01-01 00:00:00.
constexpr qint64 fileTimeTicksPerSecond = 10'000'000;
constexpr qint64 fileTimeSecondsBefore1970 = 11'644'473'600;

// a / b rounded towards minus infinity: times before an epoch count back.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Shifts UTC file times to local wall-clock time with the offset in force at
// each instant (daylight saving included). The offsets come from a table of
// the zone's transitions, built a year at a time as times of that year turn
// up, since localtime_r is slow and takes a process-wide lock. Copies share
// the table, and toLocal may run on several threads at once.
// Sets TZ to the system's zone file when it is unset, before any thread
// starts: glibc's mktime then stops re-reading /etc/localtime under its
// process-wide lock on every call (libarchive calls it per ZIP entry, from
// every thread that reads archives). The zone is the same; a change of it
// while the program runs is not followed, as localtime_r never followed it.
void pinLocalTimeZone();

class LocalTimeConverter {
public:
    // Reads the time zone as it is now (TZ included).
    LocalTimeConverter();

    qint64 toLocal(qint64 utcFileTime) const;

private:
    struct ZoneTable;
    std::shared_ptr<ZoneTable> m_zone;
};

} // namespace platform
