#pragma once

#include <QtGlobal>

#include <array>
#include <limits>

namespace platform {

// File times are 100-ns intervals since 1601-01-01 00:00:00.
constexpr qint64 fileTimeTicksPerSecond = 10'000'000;
constexpr qint64 fileTimeSecondsBefore1970 = 11'644'473'600;

// Shifts UTC file times to local wall-clock time with the offset in force at
// each instant (daylight saving included). Offsets are cached per quarter
// hour, since a tree's times bunch together and localtime_r is slow.
class LocalTimeConverter {
public:
    // Reads the time zone as it is now (TZ included).
    LocalTimeConverter();

    qint64 toLocal(qint64 utcFileTime);

private:
    struct Slot {
        qint64 quarter = std::numeric_limits<qint64>::min();
        qint32 offsetSeconds = 0;
    };
    qint32 offsetAt(qint64 unixSeconds);

    std::array<Slot, 512> m_slots{};
};

} // namespace platform
