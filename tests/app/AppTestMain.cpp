#include <gtest/gtest.h>

#include <QApplication>

#include "controls/FontSubstitutions.h"
#include "DesktopSandbox.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Double-clicks and menus open results: never with the machine's programs.
    testsupport::DesktopSandbox::install();
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
