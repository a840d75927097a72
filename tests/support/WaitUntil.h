#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

// How long a waiting check waits by default: far more than any condition
// needs on a loaded machine, and it costs nothing when the condition holds.
constexpr int defaultPatienceMs = 20000;

// A waiting check: runs the event loop until condition() holds, and fails,
// saying how long it waited, when the time runs out. Use it inside
// EXPECT_TRUE or ASSERT_TRUE, which name the condition that timed out:
//     ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));
template <typename Condition>
::testing::AssertionResult waitUntil(Condition condition, int timeoutMs = defaultPatienceMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return ::testing::AssertionSuccess();
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "still false after " << timeoutMs << " ms";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return ::testing::AssertionSuccess();
        QThread::msleep(1);
    }
}

} // namespace testsupport
