// The advanced entity suites draw on the GL recorder inside a GUI application (offscreen
// platform): the document's palette and fonts need one, no GL context is opened.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
