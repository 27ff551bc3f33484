#include "EditorFixture.h"

#include "app/DXTimer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace brakkel;

// The first frame must not wait one whole period: the first tick is already queued when the
// event loop next runs, later ticks keep the period.
TEST(FrameTimerTest, FirstTickComesWithoutWaitingAPeriod) {
    QWidget window;
    if (!makeActive(window))
        GTEST_SKIP() << "this platform never makes the application active";

    DXTimer timer;
    timer.setInterval(60'000); // no periodic tick can come within the test
    int ticks = 0;
    QObject::connect(&timer, &DXTimer::timer, [&ticks] { ++ticks; });
    EXPECT_EQ(ticks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(timer.interval(), 60'000);

    // Pausing and resuming does not bring another early tick.
    timer.setEnabled(false);
    timer.setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(FrameTimerTest, ATimerDisabledBeforeTheLoopRunsStaysSilent) {
    QWidget window;
    if (!makeActive(window))
        GTEST_SKIP() << "this platform never makes the application active";

    DXTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &DXTimer::timer, [&ticks] { ++ticks; });
    timer.setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(timer.isRunning());
}
