/*
 * Checks the conditions a search result has to meet: size, attribute bits and date are tested one
 * at a time through EntryTests, then size, attributes and name together through ResultFilter.
 * Sizes and dates come in as the text shown in the list, so reading that text, and refusing text
 * that does not read, is part of what is tested. The two helpers start from a fresh SearchCriteria
 * and set a single condition, so no case can affect the next.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "search/EntryTests.h"
#include "search/ResultFilter.h"
#include "TreeMaker.h"

namespace {

const QString someDate = QStringLiteral("2000/02/15 09:05:07");

bool passesSize(SizeCondition mode, qint64 min, qint64 max, const QString &size)
{
    SearchCriteria criteria;
    criteria.SizeMode = mode;
    criteria.SizeMin = min;
    criteria.SizeMax = max;
    return EntryTests::passesSize(criteria, size);
}

bool passesAttributes(AttributeCondition mode, qint32 mask, qint32 attributes)
{
    SearchCriteria criteria;
    criteria.AttributeMode = mode;
    criteria.AttributeMask = mask;
    return EntryTests::passesAttributes(criteria, attributes);
}

} // namespace

TEST(EntryTests, sizeModes)
{
    using enum SizeCondition;
    struct Case {
        SizeCondition mode;
        qint64 min, max;
        const char *size;
        bool passes;
    };
    // Both bounds are inclusive. None lets everything through before the text or the bounds
    // matter, so even "<Dir>" passes with 5 to 1. AtLeast ignores SizeMax: 20 passes although
    // SizeMax is 0. Otherwise the text must be a non-negative decimal number that fits qint64;
    // 9223372036854775807 is the largest, and one more is refused rather than wrapped round.
    const Case cases[] = {
        {None, 5, 1, "100", true},
        {None, 5, 1, "<Dir>", true},
        {Between, 10, 20, "10", true},
        {Between, 10, 20, "20", true},
        {Between, 10, 20, "9", false},
        {Between, 10, 20, "21", false},
        {Between, 20, 10, "15", false}, // SizeMin above SizeMax lists nothing
        {AtMost, 0, 20, "20", true},
        {AtMost, 0, 20, "21", false},
        {AtLeast, 20, 0, "20", true},
        {AtLeast, 20, 0, "19", false},
        {AtMost, 0, 2147483648LL, "2147483648", true},
        {AtMost, 0, 2147483647LL, "2147483648", false},
        {AtLeast, 4294967296LL, 0, "4294967296", true},
        {AtLeast, 0, 0, "0", true},
        {AtLeast, 0, 0, "9223372036854775807", true},
        // A folder has no byte count, so it meets no size condition.
        {Between, 0, 100, "<Dir>", false},
        {AtMost, 0, 100, "<Dir>", false},
        {AtLeast, 0, 0, "<Dir>", false},
        {AtLeast, 0, 0, "", false},
        {AtLeast, 0, 0, "-1", false},
        {AtLeast, 0, 0, "12a", false},
        {AtLeast, 0, 0, "9223372036854775808", false},
        {AtLeast, 0, 0, "99999999999999999999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(qToUnderlying(c.mode)) + " " + c.size);
        EXPECT_EQ(passesSize(c.mode, c.min, c.max, QString::fromUtf8(c.size)), c.passes);
    }
}

// A real 3 GiB file (sparse): beyond every 32-bit bound, compared at its
// full value against 64-bit ones.
TEST(EntryTests, threeGibFileAgainstEachSizeMode)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath("big.bin");
    ASSERT_TRUE(testsupport::makeSparseFile(QFile::encodeName(path), 3LL << 30, "end"));
    // Goes through decimal text because that is the form passesSize takes; 3 << 30 is 3221225472.
    const QString size = QString::number(QFileInfo(path).size());
    ASSERT_EQ(size, "3221225472");

    using enum SizeCondition;
    // Cut to a signed 32-bit number the size would turn negative, which would wrongly pass AtMost
    // and fail AtLeast.
    const qint64 int32Max = 2147483647;
    EXPECT_FALSE(passesSize(Between, 0, int32Max, size));
    EXPECT_FALSE(passesSize(AtMost, 0, int32Max, size));
    EXPECT_TRUE(passesSize(AtLeast, int32Max, 0, size));
    EXPECT_TRUE(passesSize(None, 0, 0, size));

    // Between with the same value at both ends passes only if the bound is exactly 3221225472;
    // moving it by one byte either way then has to drop the file.
    const qint64 threeGb = SizeBoundFromText("3", 3);
    EXPECT_TRUE(passesSize(Between, threeGb, threeGb, size));
    EXPECT_TRUE(passesSize(AtMost, 0, threeGb, size));
    EXPECT_FALSE(passesSize(AtMost, 0, threeGb - 1, size));
    EXPECT_FALSE(passesSize(AtLeast, threeGb + 1, 0, size));
}

TEST(EntryTests, attributeModesWithMaskZero)
{
    using enum AttributeCondition;
    // No attribute can be missing from an empty mask, so All holds for every value, while Any has
    // nothing to find and fails. Exactly compares the whole value with the mask, so only 0 passes.
    // Each Not mode gives the opposite of its partner.
    const qint32 values[] = {0, 1, 16, 32, 0x20 | 0x02};
    for (qint32 a : values) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(passesAttributes(None, 0, a));
        EXPECT_EQ(passesAttributes(Exactly, 0, a), a == 0);
        EXPECT_TRUE(passesAttributes(All, 0, a));
        EXPECT_FALSE(passesAttributes(Any, 0, a));
        EXPECT_EQ(passesAttributes(NotExactly, 0, a), a != 0);
        EXPECT_FALSE(passesAttributes(NotAll, 0, a));
        EXPECT_TRUE(passesAttributes(NotAny, 0, a));
    }
}

TEST(EntryTests, attributeModesWithAMask)
{
    const qint32 mask = 0x20 | 0x01; // archive and read-only
    struct Case {
        qint32 attributes;
        // Indexed by the numeric value of AttributeCondition, in the order None, Exactly, All,
        // Any, NotExactly, NotAll, NotAny. Reordering the enum means reordering these columns.
        bool passes[7];
    };
    // 0x23 holds both mask bits plus 0x02, so All passes but Exactly does not. 0x20 holds one of
    // the two, so Any passes and All fails. 0x10 shares no bit with the mask.
    const Case cases[] = {
        {0x21, {true, true, true, true, false, false, false}},
        {0x23, {true, false, true, true, true, false, false}},
        {0x20, {true, false, false, true, true, true, false}},
        {0x10, {true, false, false, false, true, true, true}},
    };
    for (const Case &c : cases) {
        for (int mode = 0; mode < 7; ++mode) {
            SCOPED_TRACE(std::to_string(c.attributes) + " mode " + std::to_string(mode));
            EXPECT_EQ(passesAttributes(static_cast<AttributeCondition>(mode), mask, c.attributes), c.passes[mode]);
        }
    }
}

TEST(EntryTests, dayOfTheDateText)
{
    struct Case {
        const char *text;
        // Year, month and day are packed into one decimal number, so comparing numbers compares
        // days. No real date packs to 0, which leaves it free to mark a failure.
        qint32 day; // 0: does not read as a date
    };
    // The text must have the full fixed form, time included: a missing time, other separators or a
    // trailing space are refused. Values are checked against the calendar as well, so 29 February
    // reads in 2024 but not in 2023, and hour 24 is out of range.
    const Case cases[] = {
        {"2000/02/15 09:05:07", 20000215},
        {"1601/01/01 00:00:00", 16010101},
        {"9999/12/31 23:59:59", 99991231},
        {"2024/02/29 12:00:00", 20240229},
        {"2023/02/29 12:00:00", 0},
        {"2000/13/01 00:00:00", 0},
        {"2000/00/10 00:00:00", 0},
        {"2000/02/15", 0},
        {"2000-02-15 09:05:07", 0},
        {"2000/02/15 24:00:00", 0},
        {"2000/02/15 09:05:07 ", 0},
        {"", 0},
        {"abcd/ef/gh ij:kl:mn", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EntryTests::dayOfText(QString::fromUtf8(c.text)).value_or(0), c.day);
    }
}

TEST(EntryTests, dateModesAndKinds)
{
    SearchCriteria criteria;
    criteria.DateFrom = 20000210;
    criteria.DateTo = 20000220;
    // The times lie at the far ends of their days to show that only the day counts: 23:59:59 on
    // the DateFrom day still passes OnOrBefore-style bounds, and so does midnight on the DateTo
    // day.
    const QString created = QStringLiteral("2000/02/10 23:59:59");
    const QString written = QStringLiteral("2000/02/20 00:00:00");
    const QString accessed = QStringLiteral("2000/02/21 00:00:00");
    using enum DateCondition;
    struct Case {
        DateField kind;
        DateCondition mode;
        bool passes;
    };
    // DateKind picks which of the three texts is compared; with None no date is looked at, and the
    // entry passes whatever the mode.
    const Case cases[] = {
        {DateField::None, Between, true},
        // On the DateFrom day.
        {DateField::Created, Between, true}, {DateField::Created, OnOrAfter, true},
        {DateField::Created, OnOrBefore, true},
        // On the DateTo day.
        {DateField::Written, Between, true}, {DateField::Written, OnOrAfter, true},
        {DateField::Written, OnOrBefore, true},
        // The day after.
        {DateField::Accessed, Between, false}, {DateField::Accessed, OnOrAfter, true},
        {DateField::Accessed, OnOrBefore, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(qToUnderlying(c.kind)) + " mode " + std::to_string(qToUnderlying(c.mode)));
        criteria.DateKind = c.kind;
        criteria.DateMode = c.mode;
        EXPECT_EQ(EntryTests::passesDate(criteria, created, written, accessed), c.passes);
    }

    // DateFrom later than DateTo lists nothing between them.
    criteria.DateKind = DateField::Written;
    // The bounds are not swapped: the 20th is before DateFrom and the 21st is after DateTo, though
    // both would lie within 19 to 21. The other two arguments are not the kind selected, so their
    // value has no effect.
    criteria.DateMode = Between;
    criteria.DateFrom = 20000221;
    criteria.DateTo = 20000219;
    EXPECT_FALSE(EntryTests::passesDate(criteria, written, QStringLiteral("2000/02/20 00:00:00"), written));
    EXPECT_FALSE(EntryTests::passesDate(criteria, written, QStringLiteral("2000/02/21 00:00:00"), written));
    // A text that does not read as a date meets no date condition.
    EXPECT_FALSE(EntryTests::passesDate(criteria, written, QStringLiteral("<none>"), written));
}

// The tests run in the listed order: the name test sees only what the cheap
// tests let through, and the file is never opened for a dropped entry.
TEST(ResultFilter, combinesTheTests)
{
    SearchCriteria criteria;
    criteria.NamePattern = QStringLiteral("*.txt");
    criteria.SizeMode = SizeCondition::AtMost;
    criteria.SizeMax = 100;
    criteria.AttributeMode = AttributeCondition::NotAny;
    criteria.AttributeMask = 0x02;
    // An empty contained text switches the content test off, so the entries in /x/ need not exist
    // on disk.
    const ResultFilter filter(criteria, QString());
    // Passes at the edge of each condition: the name differs from the pattern in case, and the
    // size equals SizeMax. Each later call breaks one condition.
    EXPECT_TRUE(filter.passes("a.TXT", "/x/", "100", someDate, someDate, someDate, 0x20));
    EXPECT_FALSE(filter.passes("a.doc", "/x/", "100", someDate, someDate, someDate, 0x20));
    EXPECT_FALSE(filter.passes("a.txt", "/x/", "101", someDate, someDate, someDate, 0x20));
    EXPECT_FALSE(filter.passes("a.txt", "/x/", "1", someDate, someDate, someDate, 0x22));
    // Name and attributes would pass; the folder is dropped because it has no byte count to hold
    // against SizeMax.
    EXPECT_FALSE(filter.passes("d.txt", "/x/", "<Dir>", someDate, someDate, someDate, 0x10));
}
