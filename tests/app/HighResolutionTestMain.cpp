// The main window on a screen of two device pixels to a logical one (as a desktop scaled to
// 200 % or a 4K laptop), unless the environment names another scale; the platform is the
// test's (a display: the drawing is an OpenGL view).
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_SCALE_FACTOR", "2", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
