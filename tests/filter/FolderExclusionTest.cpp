/*
 * Turns one exclude text into a list and runs it over a table of folder and name pairs, then
 * checks when a list is empty or needs the path.
 */
#include <gtest/gtest.h>

#include "search/FolderExclusion.h"
#include "search/SearchCriteria.h"

namespace {

// Names against a folder's name, items with "/" against its full path; any
// byte in a name; the 詳細 page's text split at ";".
TEST(FolderExclusion, NamesAndPathGlobs)
{
    // The blanks around .git and the slash ending /proc/ must not stop a match.
    const FolderExclusion exclusion(
        ExcludeListFromText(QStringLiteral(" .git ; node_modules;;*.cache;/proc/;*/build;/srv/[ab]?;写真")));
    struct Case {
        const char *folder;
        const char *name;
        bool excluded;
    };
    const Case cases[] = {
        {"/home/u/", ".git", true},
        {"/home/u/", ".github", false},
        {"/home/u/p/", "node_modules", true},
        {"/home/u/", "pip.cache", true},
        {"/", "proc", true},
        {"/mnt/", "proc", false},
        {"/home/u/p/", "build", true},
        {"/", "build", true},
        {"/home/u/p/", "builds", false},
        {"/srv/", "a1", true},
        {"/srv/", "c1", false},
        {"/srv/x/", "a1", false},
        {"/home/u/", "写真", true},
        {"/home/\xff/", "build", true},
        {"/home/u/", "\xff.cache", true},
    };
    EXPECT_TRUE(exclusion.needsPath());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + c.name);
        // The name goes first here, the reverse of the order in Case.
        EXPECT_EQ(exclusion.excludes(c.name, c.folder), c.excluded);
    }
    EXPECT_TRUE(FolderExclusion().isEmpty());
    // Blank items are dropped, so separators alone exclude nothing.
    EXPECT_TRUE(FolderExclusion(ExcludeListFromText(QStringLiteral(" ; ;"))).isEmpty());
    EXPECT_FALSE(FolderExclusion({QStringLiteral(".git")}).needsPath());
}

} // namespace
