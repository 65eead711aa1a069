// The text suites measure with the outline fonts, which need a GUI application (the offscreen
// platform is enough: no window and no OpenGL context are opened).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
