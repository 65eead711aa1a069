// Writes the reference pictures of the plate drawing into tests/fixtures/drawing/, one PNG per
// scene of DrawingReferences.cpp. Run by hand, on a display, after a deliberate change of the
// drawing's look:
//
//   cmake --build <build> --target drawing_reference_maker
//   xvfb-run -a env QT_QPA_PLATFORM=xcb <build>/tests/drawing_reference_maker [folder]
//
// The folder defaults to the source tree's tests/fixtures/drawing. Look at every picture before
// committing it: the test only checks that the drawing still looks like these.

#include "tests/drawing/DrawingReferences.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUELVO_FIXTURES "/drawing");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    int failed = 0;
    for (const TReferenceScene& scene : ReferenceScenes()) {
        TReferenceRenderer renderer;
        const QImage image = renderer.Render(scene);
        const QString file = folder + "/" + QString::fromStdString(scene.Name) + ".png";
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failed;
            continue;
        }
        std::printf("%s  %dx%d\n", qPrintable(file), image.width(), image.height());
    }
    return failed == 0 ? 0 : 1;
}
