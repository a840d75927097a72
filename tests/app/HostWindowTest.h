#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

namespace apptest {

// A window of windowSize, shown before each test, holding a host picture box
// at hostPlace (pixels) for a control to fill.
class HostWindowTest : public ::testing::Test {
protected:
    HostWindowTest(QSize windowSize, QRect hostPlace) : host(new QWidget(&window))
    {
        window.resize(windowSize);
        host->setGeometry(hostPlace);
    }
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QWidget *host;
};

} // namespace apptest
