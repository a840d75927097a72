/*
 * Checks ReadStartOptions as a plain function from an argument list to a StartCommand, without
 * building a window. Either options is set and the program may start, or it is empty and
 * exitStatus and output say how to end.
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
    // No argument leaves the folder empty; otherwise it ends in exactly one slash. After "--" even
    // "--criteria" is a folder name, and so is a lone "-".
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
        // Has to be fatal, because options is dereferenced next.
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
    // Requested output ends with 0 and wrong usage with 2. Every case needs at least one argument,
    // since the loop reads arguments[0].
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vemo-search [options] [FOLDER]"},
        {{"-h"}, 0, "Usage: vemo-search [options] [FOLDER]"},
        {{"--version"}, 0, "vemo-search " VEMO_VERSION "\n"},
        {{"--bogus"}, 2, "vemo-search: Unknown option 'bogus'."},
        {{"--criteria=yes"}, 2, "vemo-search: Unexpected value after '--criteria'."},
        {{"/a", "/b"}, 2, "vemo-search: only one folder"},
        {{""}, 2, "vemo-search: the folder is empty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const StartCommand command = ReadStartOptions(c.arguments);
        EXPECT_FALSE(command.options);
        EXPECT_EQ(command.exitStatus, c.exitStatus);
        // Only the beginning is compared, as more text may follow, such as the list of options.
        EXPECT_TRUE(command.output.startsWith(QString::fromUtf8(c.outputStart))) << command.output.toStdString();
        // Help and bad usage both show the options.
        if (c.exitStatus == 2 || c.arguments[0] == u"--help") {
            EXPECT_TRUE(command.output.contains(QStringLiteral("--criteria"))) << command.output.toStdString();
        }
    }
}
