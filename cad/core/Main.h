#pragma once
// The framework's host window for one CAD document: a form whose only control is the panel
// CADViewPanel, into which the document creates its view.

#include "cad/core/CADDocument.h"

#include <QWidget>

#include <functional>

class TCADMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TCADMainForm(QWidget* Parent = nullptr);
    ~TCADMainForm() override;

    QWidget* CADViewPanel = nullptr;
    std::function<void(QObject* Sender, int32_t& Action)> OnFormClose;
    std::unique_ptr<TCAD_Document> Document;

    void SetupDocument(bool ScrollsVisible, int32_t VisibleZoomButtons);
    // Waited before the document is made (200 ms; tests may shorten it).
    int32_t SetupDelayMs = 200;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
