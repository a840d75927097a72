#include "platform/LocalTime.h"

#include <ctime>
#include <limits>

namespace platform {
namespace {

constexpr qint64 secondsPerQuarter = 900;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint32 zoneOffsetAt(qint64 unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<qint32>(local.tm_gmtoff);
}

} // namespace

LocalTimeConverter::LocalTimeConverter()
{
    tzset();
}

qint64 LocalTimeConverter::toLocal(qint64 utcFileTime)
{
    const qint64 unixSeconds = floorDiv(utcFileTime, fileTimeTicksPerSecond) - fileTimeSecondsBefore1970;
    return utcFileTime + offsetAt(unixSeconds) * fileTimeTicksPerSecond;
}

qint32 LocalTimeConverter::offsetAt(qint64 unixSeconds)
{
    const qint64 quarter = floorDiv(unixSeconds, secondsPerQuarter);
    Slot &slot = m_slots[static_cast<quint64>(quarter) % m_slots.size()];
    if (slot.quarter == quarter)
        return slot.offsetSeconds;
    const qint64 start = quarter * secondsPerQuarter;
    const qint32 first = zoneOffsetAt(start);
    // Transitions are months apart: equal offsets at both ends mean none inside.
    if (first != zoneOffsetAt(start + secondsPerQuarter - 1))
        return zoneOffsetAt(unixSeconds);
    slot = {quarter, first};
    return first;
}

} // namespace platform
