/*
 * Checks the rule that ends a loop over archive entries when the reader stops advancing.
 * ReadProgress remembers the previous entry and mark, and movedOn compares them with the new ones.
 * Marks decide where there are any; without them, repeats of one entry are tolerated up to a
 * limit.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ReadProgress.h"

using archivers::EntryInfo;
using archivers::ReadMark;
using archivers::ReadProgress;

namespace {

EntryInfo named(const char *name)
{
    EntryInfo e;
    e.name = name;
    return e;
}

// Two entries in a row; the second is taken or the loop ends.
TEST(ReadProgress, StopsOnlyWhereTheReaderDidNotMove)
{
    struct Case {
        const char *label;
        EntryInfo first, second;
        std::optional<ReadMark> firstMark, secondMark;
        bool movedOn;
    };
    // The second number can grow while the first stays, as from 200 to 250 below, and that alone
    // counts as movement even after an error.
    const ReadMark at100{100, 200, true};
    const Case cases[] = {
        {"new header", named("a"), named("b"), at100, ReadMark{300, 400, true}, true},
        // CAB lists empty files from one table: nothing moves, yet each is new.
        {"same place, clean, other entry", named("a"), named("b"), at100, at100, true},
        {"same place, clean, same entry", named("a"), named("a"), at100, at100, false},
        {"same place with an error", named("a"), named("b"), at100, ReadMark{100, 200, false}, false},
        {"error, but data consumed", named("a"), named("a"), at100, ReadMark{100, 250, false}, true},
        {"no marks, same entry once more", named("a"), named("a"), std::nullopt, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh object for each case, since movedOn carries state from call to call.
        ReadProgress progress;
        ASSERT_TRUE(progress.movedOn(c.first, c.firstMark));
        EXPECT_EQ(progress.movedOn(c.second, c.secondMark), c.movedOn);
    }
}

TEST(ReadProgress, WithoutMarksEndlessRepeatsEndAndTheEndStays)
{
    ReadProgress progress;
    int taken = 0;
    // The cap of 10000 keeps this loop finite even if movedOn never refuses.
    while (taken < 10000 && progress.movedOn(named("same"), std::nullopt))
        ++taken;
    EXPECT_GT(taken, 1);
    EXPECT_LT(taken, 10000);
    // A different name would normally count as new, but once refused, the walk stays ended.
    EXPECT_FALSE(progress.movedOn(named("other"), std::nullopt));
}

} // namespace
