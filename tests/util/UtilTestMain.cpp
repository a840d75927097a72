#include <gtest/gtest.h>

#include "DesktopSandbox.h"

// ShellOpen reaches the desktop: the sandbox's recorder is the default
// program for every type, so no test starts the machine's own programs.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::DesktopSandbox::install();
    return RUN_ALL_TESTS();
}
