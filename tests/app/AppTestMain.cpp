#include <gtest/gtest.h>

#include <QApplication>

#include "FontSubstitutions.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
