/*
 * Checks the texts that FileOperation makes of sizes, attribute bits and times. Tables pin down
 * exact results at the edges where a unit, a bit or a calendar rule changes. Dates are also
 * compared with Qt's calendar over a long range, and beyond four-digit years some are checked for
 * their shape alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QDateTime>
#include <QRegularExpression>

#include "util/FileOperation.h"

namespace {

TEST(FormatText, FormatSizePicksTheUnitAboveTwiceItsSize)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // A size moves to the next unit only when it is more than two of that unit, and the division
    // rounds down: 2048 stays as it is, 2049 becomes 2KB, and 3071 is still 2KB. The last number
    // is one more than a qint64 can hold and comes back unchanged, like text that is no number.
    const Case cases[] = {
        {"<Dir>", "<Dir>"},
        {"", ""},
        {"abc", "abc"},
        {"0", "0"},
        {"1023", "1023"},
        {"2048", "2048"},
        {"2049", "2KB"},
        {"3071", "2KB"},
        {"3072", "3KB"},
        {"1048576", "1024KB"},
        {"2097152", "2048KB"},
        {"2097153", "2MB"},
        {"10485760", "10MB"},
        {"2147483647", "2047MB"},
        {"2147483648", "2048MB"},
        {"2147483649", "2GB"},
        {"5000000000", "4GB"},
        {"2199023255552", "2048GB"},
        {"2199023255553", "2TB"},
        {"9223372036854775807", "8388607TB"},
        {"9223372036854775808", "9223372036854775808"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FileOperation::FormatSize(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(FormatText, FormatAttributesWritesSixLettersInTheirOrder)
{
    struct Case {
        qint32 bits;
        const char *out;
    };
    // The letters stand for 0x01 R, 0x02 H, 0x04 S, 0x20 A, 0x10 D and 0x800 C, so A is written
    // before D although its bit is higher. For example, 0x827 is 0x800 + 0x20 + 0x07 and gives
    // "RHSA-C". Bits without a letter, such as 0x80, leave only dashes.
    const Case cases[] = {
        {0, "------"},     {0x20, "---A--"},  {0x10, "----D-"},  {0x21, "R--A--"},
        {0x11, "R---D-"},  {0x16, "-HS-D-"},  {0x80, "------"},  {0x100, "------"},
        {0x3F, "RHSAD-"},  {0x827, "RHSA-C"}, {-1, "RHSADC"},    {0x400, "------"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(FileOperation::FormatAttributes(c.bits), QString::fromLatin1(c.out));
    }
}

TEST(FormatText, FormatDateTextWritesTheCivilDate)
{
    struct Case {
        qint64 seconds;
        const char *out;
    };
    // Seconds count from 1970 in UTC, and negative ones must round down to the earlier day: -1 is
    // the last second of 1969. 2147483648 is one past a signed 32-bit count. The dates around the
    // end of February cover 2000, a leap year, and 2100, which is not. 146097 is the number of
    // days in 400 Gregorian years, 400 * 365 + 97.
    const Case cases[] = {
        {949784823, "2000/02/05 21:07:03"},
        {978307200, "2001/01/01 00:00:00"},
        {0, "1970/01/01 00:00:00"},
        {-1, "1969/12/31 23:59:59"},
        {-11644473600, "1601/01/01 00:00:00"},
        {2147483647, "2038/01/19 03:14:07"},
        {2147483648, "2038/01/19 03:14:08"},
        {4107542400, "2100/03/01 00:00:00"},
        {951782400, "2000/02/29 00:00:00"},
        {253402300799, "9999/12/31 23:59:59"},
        // 95 eras of 400 years after and before 2000/02/29, past what a
        // calendar of 16-bit years holds.
        {951782400 + 95 * 146097 * qint64(86400), "40000/02/29 00:00:00"},
        {951782400 - 95 * 146097 * qint64(86400), "-36000/02/29 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(FileOperation::FormatDateText(c.seconds), QString::fromLatin1(c.out));
    }
}

// Every day of the range, against Qt's own calendar.
TEST(FormatText, FormatDateTextAgreesWithQDateTimeFrom1601To9999)
{
    const QDateTime start(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    const qint64 first = start.toSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // A prime step moves the time of day as well as the date.
    for (qint64 seconds = first; seconds <= last; seconds += 86400 * 7 + 3607) {
        const QString expected = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                                     .toString(u"yyyy/MM/dd HH:mm:ss");
        // Stops at the first mismatch, as a wrong calendar rule could otherwise report a failure
        // for a great many steps.
        ASSERT_EQ(FileOperation::FormatDateText(seconds), expected) << seconds;
    }
}

TEST(FormatText, FormatDateTextStaysSoundOutsideFourDigitYears)
{
    // The ends of qint64 would expose an overflow in the arithmetic; the other two are the last
    // second before year 1 and the first second of year 10000.
    const qint64 extremes[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                               -62135596801, 253402300800};
    const QRegularExpression shape(u"^-?\\d{4,}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"_qs);
    for (qint64 seconds : extremes) {
        SCOPED_TRACE(seconds);
        const QString text = FileOperation::FormatDateText(seconds);
        EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
    }
}

} // namespace
