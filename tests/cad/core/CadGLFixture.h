#pragma once
// A host form 600 x 600 with its document, shown on a real display (xcb under xvfb-run), and
// the frame read back from its view.
#include "cad/core/Main.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class CadGLFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TCADMainForm>();
        Form->SetupDelayMs = 0;
        Form->resize(600, 600);
        Form->SetupDocument(false, 0);
        Doc = Form->Document.get();
        View = Doc->View;
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get())) << "no display: run under xvfb-run";
    }
    // The frame after a repaint; saved to the file an environment variable names, if it is set.
    QImage Frame(const char* shotVariable = nullptr) {
        View->Invalidate();
        QApplication::processEvents();
        QImage img = View->Viewer->grabFramebuffer();
        if (const char* shot = shotVariable ? std::getenv(shotVariable) : nullptr) img.save(shot);
        return img;
    }
    QColor At(const QImage& img, const TPoint3D& p) {
        const TPoint s = View->WorldToScreenPt(p);
        return img.pixelColor(s.X, s.Y);
    }
    std::unique_ptr<TCADMainForm> Form;
    TCAD_Document* Doc = nullptr;
    TCAD_View* View = nullptr;
};
