// The scene viewer on a screen of two device pixels to a logical one (as a desktop scaled to
// 200 %), unless the environment names another scale; contexts are shared, as in the program.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_SCALE_FACTOR", "2", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
