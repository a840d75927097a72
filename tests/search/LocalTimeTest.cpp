// Local times use the offset in force at each instant, daylight saving included.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/LocalTime.h"
#include "search/SearchCriteria.h"
#include "TreeMaker.h"
#include "WalkRecorder.h"

namespace {

// Sets the time zone of the whole process for the length of a scope and then puts the old one
// back. It has to be declared before the converter or any other code that should see the zone.
class ZoneGuard {
public:
    // The old value is read in the initialisers, before the body overwrites it.
    explicit ZoneGuard(const char *zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // localtime_r need not look at TZ again by itself, so the C library is told of each
        // change.
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // qgetenv gives an empty array both for an unset and for an empty TZ; this tells them apart,
    // so that the right state is restored.
    bool m_hadOld;
};

// Moves the starting point back from 1970 before scaling to ticks, so instants before 1970, with
// negative seconds, convert the same way.
qint64 fileTimeOf(qint64 unixSeconds)
{
    return (unixSeconds + platform::fileTimeSecondsBefore1970) * platform::fileTimeTicksPerSecond;
}

// The reference for the converter: asks the C library about this one instant and keeps nothing
// between calls. The result is in seconds east of UTC, 7200 for Berlin in summer, under the zone
// set last.
qint64 directOffset(qint64 unixSeconds)
{
    const time_t t = unixSeconds;
    struct tm local;
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

TEST(LocalTimeConverter, OffsetInForceAtEachInstant)
{
    ZoneGuard zone("Europe/Berlin");
    struct Case { qint64 utc; qint64 offset; const char *what; };
    const Case cases[] = {
        {1610712000, 3600, "2021-01-15 12:00 UTC, winter"},
        {1625140800, 7200, "2021-07-01 12:00 UTC, summer"},
        {1616893199, 3600, "2021-03-28 00:59:59 UTC, last second of winter time"},
        {1616893200, 7200, "2021-03-28 01:00:00 UTC, first second of summer time"},
        {1635641999, 7200, "2021-10-31 00:59:59 UTC, last second of summer time"},
        {1635642000, 3600, "2021-10-31 01:00:00 UTC, winter time again"},
    };
    // One converter serves all cases, and they jump from July back to March, so an offset
    // remembered from one case must not leak into the next.
    platform::LocalTimeConverter converter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 utc = fileTimeOf(c.utc) + 1234567; // the fraction of a second stays
        EXPECT_EQ(converter.toLocal(utc), utc + c.offset * platform::fileTimeTicksPerSecond);
    }
}

// The cache must never hide a transition, not even one that falls at an odd
// second (Amsterdam, 1937) or in a half-hour shift (Lord Howe).
TEST(LocalTimeConverter, AgreesWithLocaltimeNearTransitions)
{
    struct Zone { const char *name; qint64 transition; };
    const Zone zones[] = {
        {"Europe/Amsterdam", -1025745572}, // 1937-06-30 23:40:28 UTC
        {"Australia/Lord_Howe", 1617465600}, // 2021-04-04 (02:00 local)
        {"Europe/Berlin", 1616893200},
        {"UTC", 0},
    };
    for (const Zone &z : zones) {
        SCOPED_TRACE(z.name);
        ZoneGuard zone(z.name);
        platform::LocalTimeConverter converter;
        // The fixed seed gives the same instants in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 20000; ++i) {
            // When i % 3 is 0 the instant lies within 4000 seconds of the transition. Otherwise
            // the second term moves it up to 3 million seconds (about 35 days) or 6 million (about
            // 69 days) away, so successive calls keep jumping between near and far.
            const qint64 t = z.transition + random.bounded(-4000, 4000) + (i % 3) * random.bounded(-3'000'000, 3'000'000);
            ASSERT_EQ(converter.toLocal(fileTimeOf(t)), fileTimeOf(t + directOffset(t))) << t;
        }
    }
}

TEST(LocalTimeConverter, WalkWritesSummerAndWinterTimesWithTheirOwnOffsets)
{
    ZoneGuard zone("Europe/Berlin");
    QTemporaryDir dir;
    const QByteArray summer = QFile::encodeName(dir.path() + QStringLiteral("/summer"));
    const QByteArray winter = QFile::encodeName(dir.path() + QStringLiteral("/winter"));
    ASSERT_TRUE(testsupport::writeRawFile(summer, {}));
    ASSERT_TRUE(testsupport::writeRawFile(winter, {}));
    // Access 2021-07-01 12:00:00.6 UTC (rounds up a second), write 2021-07-01 12:00:00.
    const timespec summerTimes[2] = {{1625140800, 600'000'000}, {1625140800, 0}};
    // The write time's 499 ms stay just under half a second, so the text must not move up to
    // 13:00:01.
    const timespec winterTimes[2] = {{1610712000, 0}, {1610712000, 499'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, summer.constData(), summerTimes, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, winter.constData(), winterTimes, 0), 0);

    WalkRecorder walk;
    QHash<QString, QStringList> times;
    // Copies the texts at each find, keyed by name, so the order in which the walk meets the files
    // does not matter.
    walk.onFind = [&](const QString &name, const QString &) { times[name] = walk.lastTimes; };
    walk.search(dir.path(), false, ArchiveKind::Plain);
    // The first text is the creation time, which utimensat cannot set, so it is left out. The
    // write time follows, then the access time: 12:00:00.6 UTC plus two hours rounds to 14:00:01.
    EXPECT_EQ(times[QStringLiteral("summer")].mid(1), QStringList({"2021/07/01 14:00:00", "2021/07/01 14:00:01"}));
    EXPECT_EQ(times[QStringLiteral("winter")].mid(1), QStringList({"2021/01/15 13:00:00", "2021/01/15 13:00:00"}));
}

TEST(LocalTimeConverter, DateTextsRoundToTheNearestSecond)
{
    ZoneGuard zone("UTC");
    struct Case { const char *name; timespec write; const char *text; };
    // Nanoseconds count forward even when the seconds are negative, so {-1, 400'000'000} is
    // 23:59:59.4 and rounds down. Exactly half a second rounds up, which carries 1999-12-31
    // 23:59:59.5 into the next year. 2147483647 is the last second that fits a signed 32-bit
    // number.
    const Case cases[] = {
        {"epoch", {0, 0}, "1970/01/01 00:00:00"},
        {"before1970", {-315619200, 0}, "1960/01/01 00:00:00"},
        {"justBefore1970", {-1, 400'000'000}, "1969/12/31 23:59:59"},
        {"roundsIntoNextDay", {946684799, 500'000'000}, "2000/01/01 00:00:00"},
        {"y2038", {2147483647, 0}, "2038/01/19 03:14:07"},
        {"beyond2038", {4102444800, 0}, "2100/01/01 00:00:00"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QByteArray path = QFile::encodeName(dir.path() + u'/' + QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeRawFile(path, {}));
        const timespec times[2] = {c.write, c.write};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0) << c.name;
    }
    WalkRecorder walk;
    QHash<QString, QString> written;
    walk.onFind = [&](const QString &name, const QString &) { written[name] = walk.lastTimes[1]; };
    walk.search(dir.path(), false, ArchiveKind::Plain);
    // A file the walk did not report yields an empty text here and fails the comparison.
    for (const Case &c : cases)
        EXPECT_EQ(written[QString::fromLatin1(c.name)], QString::fromLatin1(c.text)) << c.name;
}

} // namespace
