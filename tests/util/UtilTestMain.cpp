#include <gtest/gtest.h>

#include "DesktopSandbox.h"

// ShellOpen reaches the desktop: never the machine's programs.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::DesktopSandbox::install();
    return RUN_ALL_TESTS();
}
