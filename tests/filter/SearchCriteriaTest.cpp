/*
 * Checks how form input, a number text with a unit index, date parts and tick boxes, turns into
 * the integers a search uses, and what a fresh SearchCriteria holds. The tests call the conversion
 * functions directly and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QString>

#include "search/SearchCriteria.h"

TEST(SearchCriteria, sizeBoundFromTheBoxes)
{
    // The unit is an exponent of 1024: 1.5 with unit 1 gives 1.5 * 1024 = 1536, and 3 with unit 3
    // gives 3 * 1024^3 = 3221225472. Indexes outside 0 to 3, here -1 and 4, leave the number as
    // bytes.
    struct Case {
        const char *number;
        int unit;
        qint64 bytes;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"0", 3, 0},
        {"1.5", 1, 1536},
        {"2", 3, 2147483648LL}, // beyond 32 bits and still right
        {"3", 3, 3221225472LL},
        {"1", 2, 1048576},
        {"12", 0, 12},
        {" 7 ", 0, 7},
        {"0.5", 0, 0},   // half to even
        {"1.5", 0, 2},
        {"2.5", 0, 2},
        {"3.5", 0, 4},
        {"2.4", 0, 2},
        {"2.6", 0, 3},
        {"0.0009765625", 1, 1},
        {"", 0, 0},      // no number reads as 0
        {"abc", 1, 0},
        {"1,5", 1, 0},   // no group separators in the C locale
        {"1.5KB", 1, 0},
        {"nan", 0, 0},
        {"1e30", 3, std::numeric_limits<qint64>::max()},
        {"inf", 0, std::numeric_limits<qint64>::max()},
        {"-1", 1, -1024},
        {"5", -1, 5},    // a unit text that names no entry: bytes
        {"5", 4, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " unit " + std::to_string(c.unit));
        EXPECT_EQ(SizeBoundFromText(QString::fromUtf8(c.number), c.unit), c.bytes);
    }
}

TEST(SearchCriteria, dateBoundIsTheDayNumber)
{
    // The value is year * 10000 + month * 100 + day, so comparing two such numbers as integers
    // compares the dates.
    EXPECT_EQ(DateBoundFromDate(2000, 2, 6), 20000206);
    EXPECT_EQ(DateBoundFromDate(1999, 12, 31), 19991231);
}

TEST(SearchCriteria, kindsAndAttributeMaskFromTheBoxes)
{
    using namespace ArchiveKind;
    EXPECT_EQ(ArchiveKindsFromTicks({.Normal = true}), Plain);
    EXPECT_EQ(ArchiveKindsFromTicks({.Normal = true, .Lzh = true}), Plain | Lzh);
    EXPECT_EQ(ArchiveKindsFromTicks({.Lzh = true}), Lzh);
    EXPECT_EQ(ArchiveKindsFromTicks({.Cab = true, .Rar = true}), Cab | Rar);
    EXPECT_EQ(ArchiveKindsFromTicks({}), 0);
    EXPECT_EQ(ArchiveKindsFromTicks({true, true, true, true, true, true, true}), Plain | AllArchives);

    EXPECT_EQ(AttributeMaskFromTicks({}), 0);
    EXPECT_EQ(AttributeMaskFromTicks({true, false, false, false, false, false, false}), 32);
    // The bits don't follow the order of the ticks: the fifth gives 2048 and the sixth 16.
    // Reordering the tick fields would change what these positional lists mean.
    EXPECT_EQ(AttributeMaskFromTicks({false, false, false, false, true, true, false}), 2048 + 16);
    EXPECT_EQ(AttributeMaskFromTicks({true, true, true, true, true, true, true}), 32 + 1 + 2 + 4 + 2048 + 16 + 256);
}

TEST(SearchCriteria, startsWithNoCondition)
{
    const SearchCriteria criteria;
    EXPECT_EQ(criteria.NamePattern, "*");
    EXPECT_EQ(criteria.SizeMode, SizeCondition::None);
    EXPECT_EQ(criteria.DateKind, DateField::None);
    EXPECT_EQ(criteria.AttributeMode, AttributeCondition::None);
}
