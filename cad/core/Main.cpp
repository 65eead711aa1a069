// The CAD host form.
#include "cad/core/Main.h"

#include <QCloseEvent>
#include <QThread>

TCADMainForm::TCADMainForm(QWidget* Parent) : QWidget(Parent) {
    setWindowTitle("Drafmoxel");
    resize(589, 313);
    CADViewPanel = new QWidget(this);
    CADViewPanel->setObjectName("CADViewPanel");
    CADViewPanel->setGeometry(0, 0, 589, 313);
}

TCADMainForm::~TCADMainForm() {
    // Document is released only once the document free lock is held, so destruction waits for any
    // other holder; the lock is recursive, so a thread already holding it gets through.
    std::lock_guard<std::recursive_mutex> g(DocumentFreeLock());
    Document.reset();
}

void TCADMainForm::SetupDocument(bool ScrollsVisible, int32_t VisibleZoomButtons) {
    if (SetupDelayMs > 0) QThread::msleep(static_cast<unsigned long>(SetupDelayMs));
    // Only the first call creates the document and its view inside CADViewPanel; every call then
    // clears it and reapplies the view settings.
    if (!Document) {
        Document = std::make_unique<TCAD_Document>();
        Document->SetOwnerHandle(this);
        Document->CreateView(this, CADViewPanel);
    }
    Document->Clear(true);
    Document->View->SetVisibleZoomButtons(VisibleZoomButtons);
    Document->View->SetClientAreaColor(Qt::white);
    Document->View->SetScrollsVisible(ScrollsVisible);
}

void TCADMainForm::closeEvent(QCloseEvent* e) {
    int32_t action = 0;
    if (OnFormClose) OnFormClose(this, action);
    QWidget::closeEvent(e);
}

void TCADMainForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    CADViewPanel->setGeometry(0, 0, width(), height());
    // The view follows the form's size only when a document with a view exists.
    if (Document && Document->View) Document->View->setGeometry(0, 0, width(), height());
}
