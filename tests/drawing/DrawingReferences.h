#pragma once
// The reference pictures of the plate drawing: a few fixed fastenings rendered on real OpenGL,
// and the tolerant comparison of a rendered picture with its reference PNG under
// tests/fixtures/drawing/. The test suite and the maker tool (MakeDrawingReferences.cpp) share
// the scenes, so a reference is always made exactly as the test renders it.

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TGrafikanzeige;
class TGLMaterialLibrary;
class TParameters;

// One fixed fastening.
struct TReferenceScene {
    std::string Name; // file name without ".png"
    std::function<void(TParameters&)> Setup;
    // The report's picture (frame ReportWidth x ReportHeight, rendered at three times that on
    // white) instead of the graphic page's view.
    bool ReportPicture = false;
};

// The graphic page's view is rendered at this size; the report pictures have the frame of the
// report's plate pictures.
constexpr int ReferenceViewWidth = 800;
constexpr int ReferenceViewHeight = 600;
constexpr int ReferenceReportWidth = 565;
constexpr int ReferenceReportHeight = 454;

const std::vector<TReferenceScene>& ReferenceScenes();

// A project, a material library and the drawing in a panel of its own.
class TReferenceRenderer {
public:
    TReferenceRenderer();
    ~TReferenceRenderer();
    // Sets the project up for the scene and renders it: the view as the graphic page shows it
    // (rebuilt, interactive, on a fixed grey background), or the report's picture.
    QImage Render(const TReferenceScene& scene);

    std::unique_ptr<TParameters> Project;
    std::unique_ptr<TGLMaterialLibrary> Materials;
    QWidget Panel;
    std::unique_ptr<TGrafikanzeige> Drawing;
};

// The outcome of comparing a picture with its reference.
struct TImageComparison {
    bool SameSize = false;
    long long Differing = 0; // pixels with a channel off by more than the tolerance
    long long Total = 0;
    bool Passed = false;
    QImage Difference; // black where equal within the tolerance, red where differing
};

// A comparison fails on another size, or when more than maxShare of the pixels differ by more
// than channelTolerance in one of their colour channels.
TImageComparison CompareImages(const QImage& actual, const QImage& reference, int channelTolerance = 16,
                               double maxShare = 0.01);

// The reference file of a scene in the source tree's fixtures.
QString ReferenceFile(const std::string& name);
