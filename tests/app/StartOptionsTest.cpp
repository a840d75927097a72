/*
 * Feeds argument lists to ReadStartOptions and checks its two outcomes: options to start with, or
 * no options but an exit status and a text to print.
 */
#include <gtest/gtest.h>

#include "app/StartOptions.h"

TEST(StartOptions, ReadsFolderAndCriteria)
{
    struct Case {
        QStringList arguments;
        const char *folder;
        bool criteria;
    };
    // A folder comes back with exactly one closing slash, whether or not it was given with one.
    // After "--" an argument that looks like an option is a folder, and so is a lone "-".
    const Case cases[] = {
        {{}, "", false},
        {{"/some/folder"}, "/some/folder/", false},
        {{"/some/folder/"}, "/some/folder/", false},
        {{"--criteria", "/a b"}, "/a b/", true},
        {{"--", "--criteria"}, "--criteria/", false},
        {{"-"}, "-/", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartCommand command = ReadStartOptions(c.arguments);
        // Must stop the test on failure, because the next lines dereference the options.
        ASSERT_TRUE(command.options);
        EXPECT_EQ(command.options->folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(command.options->criteria, c.criteria);
    }
}

TEST(StartOptions, HelpVersionAndBadUsageEndWithoutStarting)
{
    struct Case {
        QStringList arguments;
        int exitStatus;
        const char *outputStart;
    };
    // Requested output ends with 0, wrong usage with 2.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vemo-search"},
        {{"--version"}, 0, "vemo-search "},
        {{"--bogus"}, 2, "vemo-search: unknown option --bogus"},
        {{"/a", "/b"}, 2, "vemo-search: only one folder"},
        {{""}, 2, "vemo-search: the folder is empty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartCommand command = ReadStartOptions(c.arguments);
        EXPECT_FALSE(command.options);
        EXPECT_EQ(command.exitStatus, c.exitStatus);
        // Only the start is compared, so the rest of the text may change freely.
        EXPECT_TRUE(command.output.startsWith(QString::fromUtf8(c.outputStart))) << command.output.toStdString();
    }
}
