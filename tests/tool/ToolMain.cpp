#include <QGuiApplication>
#include <gtest/gtest.h>

// The tests draw levels themselves to compare with the tool's pictures; the tool runs as a
// child process without QT_QPA_PLATFORM.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
