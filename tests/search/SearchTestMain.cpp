#include <gtest/gtest.h>

#include <QCoreApplication>

// An application object, as vemo-find has one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
