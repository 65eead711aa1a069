// The CAD suites need a widget application; contexts are shared, as in the program, so that
// display lists and textures survive a re-parented view and serve off-screen renders. The views
// get their scene viewers also on the offscreen platform, which makes no OpenGL view: the
// headless suites draw their frames on the recording GL interface and never show a viewer.
#include "platform/scene/GLSceneViewer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetSceneOpenGL(TSceneOpenGL::Used);
    return RUN_ALL_TESTS();
}
