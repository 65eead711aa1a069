// The main window's side of the plate drawing: the material library, the drawing on every
// page, the zoom commands, the wheel, the report's pictures and the quick value editor.

#include "app/mainwindow/MainForm.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/QuickEditorRules.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/ColorScheme.h"
#include "app/widgets/InfoFenster.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "dataobjects/UniErrors.h"
#include "drawing/Grafikanzeige.h"
#include "drawing/PlateMaterials.h"
#include "platform/scene/GLMaterials.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ColorParameters.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "report/FillReport.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace {
// The quick editor's value as the input rules see it.
class TQuickEditValue : public IEditValue {
public:
    explicit TQuickEditValue(TValidateEdit* edit) : FEdit(edit) {}
    double GetValue() const override { return FEdit->Value(); }
    void SetValue(double value) override { FEdit->SetValue(value); }

private:
    TValidateEdit* FEdit;
};

// Enter and Escape in the quick editor.
class TQuickEditorKeys : public QObject {
public:
    TQuickEditorKeys(QObject* parent, std::function<bool(QKeyEvent*)> onKey)
        : QObject(parent), FOnKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && FOnKey(static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> FOnKey;
};
} // namespace

void TformQuelvoDuebelMain::CreateDrawing() {
    glMaterialLib = std::make_unique<TGLMaterialLibrary>();
    FillPlateMaterials(*glMaterialLib);
    FGrafik = std::make_unique<TGrafikanzeige>(FParameters.get(), glMaterialLib.get(), panelGrafikSmall);
    FGrafik->DecimalSeparator = UniFormatSettings.DecimalSeparator;
    SetDrawingNotifications();
    FQuickRules = std::make_unique<TEditExitProcs>(FParameters.get());

    // The quick editor: hidden, tagged -1.
    QuickEditor = new TValidateEdit(this);
    QuickEditor->setObjectName(QStringLiteral("QuickEditor"));
    QuickEditor->setProperty("tag", -1);
    // Geometric inputs are whole millimetres, loads are magnitudes: no sign, whatever the limits.
    QuickEditor->SetUnsignedInput(true);
    QuickEditor->hide();
    QuickEditor->installEventFilter(new TQuickEditorKeys(QuickEditor, [this](QKeyEvent* e) {
        bool used = false;
        Guarded([&] { used = QuickEditorKey(e); });
        return used;
    }));
    connect(QuickEditor, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { QuickEditorExit(); }); });
    connect(QuickEditor, &TValidateEdit::RefusalChanged, this, [this](bool refused) {
        if (refused) ShowRefusalNote(QuickEditor);
    });

    // The zoom commands on the view's own buttons.
    actZoomPan->setCheckable(true);
    actZoomRotate->setCheckable(true);
    OnTriggered(actZoomAlles, &TformQuelvoDuebelMain::actZoomAllesExecute);
    OnTriggered(actZoomAnkerplatte, &TformQuelvoDuebelMain::actZoomAnkerplatteExecute);
    OnTriggered(actZoomFenster, &TformQuelvoDuebelMain::actZoomFensterExecute);
    OnTriggered(actZoomIn, &TformQuelvoDuebelMain::actZoomInExecute);
    OnTriggered(actZoomOut, &TformQuelvoDuebelMain::actZoomOutExecute);
    OnTriggered(actZoomOriginal, &TformQuelvoDuebelMain::actZoomOriginalExecute);
    OnTriggered(actZoomPan, &TformQuelvoDuebelMain::actZoomPanExecute);
    OnTriggered(actZoomRotate, &TformQuelvoDuebelMain::actZoomRotateExecute);

    // The tree's focused input moves the zoom between plate and loads.
    if (FTreeHandler)
        FTreeHandler->OnInputFocused = [this](int32_t id, bool geometry, bool load) {
            Guarded([&] { ZoomFollowInput(id, geometry, load); });
        };
}

void TformQuelvoDuebelMain::SetDrawingNotifications() {
    if (!FGrafik) return;
    TGrafikanzeige& g = *FGrafik;
    g.OnEditParameter = [this](int32_t id) { Guarded([&] { EditParameterValue(id); }); };
    g.OnProfileDialog = [this] {
        Guarded([this] {
            if (OpenProfileDialog) OpenProfileDialog();
        });
    };
    g.OnSlottedHoleDialog = [this] {
        Guarded([this] {
            if (OpenSlottedHoleDialog) OpenSlottedHoleDialog();
        });
    };
    g.OnPlateShapeMenu = [this] {
        Guarded([this] {
            if (popupPlateShape) popupPlateShape->popup(QCursor::pos());
        });
    };
    g.OnEndPan = [this] { Guarded([this] { EndPanMode(); }); };
    g.OnEndRotate = [this] { Guarded([this] { EndRotateMode(); }); };
    g.OnShowGraphicPage = [this] { Guarded([this] { ShowGraphicPage(); }); };
    g.Texts = [this](int32_t id) { return Text(id).toStdU16String(); };
}

void TformQuelvoDuebelMain::FreeDrawing() {
    FGrafik.reset();
    FQuickRules.reset();
    glMaterialLib.reset();
}

void TformQuelvoDuebelMain::DrawingPageChanged() {
    if (!FGrafik) return;
    QWidget* page = pageControlMain->currentWidget();
    const bool graphic = page == tsGraphicInput;
    FGrafik->SetParentPanel(graphic ? panelGrafikMain : panelGrafikSmall);
    FGrafik->SetInteractive(graphic);
    if (!graphic && QuickEditor) QuickEditor->hide();
}

void TformQuelvoDuebelMain::RedrawDrawing() {
    if (FGrafik) FGrafik->RedrawAll();
}

void TformQuelvoDuebelMain::SetDrawingPerspective(bool on) {
    if (FGrafik) FGrafik->SetPerspective(on);
}

void TformQuelvoDuebelMain::SetDrawingBackground(const TColorParameter& colors) {
    if (FGrafik) FGrafik->SetBackgroundColor(ColorFromValue(colors.GetColor(ColorDrawing)));
}

// ---- zoom commands --------------------------------------------------------------------------------

namespace {
void Click(QToolButton* b) {
    if (b) b->click();
}
} // namespace

void TformQuelvoDuebelMain::actZoomAllesExecute() {
    if (FGrafik) Click(FGrafik->Document->View->ZoomAllesSBtn);
}
void TformQuelvoDuebelMain::actZoomAnkerplatteExecute() {
    if (FGrafik) Click(FGrafik->Document->View->SpecialBtn);
}
void TformQuelvoDuebelMain::actZoomFensterExecute() {
    if (FGrafik) Click(FGrafik->Document->View->ZoomFensterSBtn);
}
void TformQuelvoDuebelMain::actZoomInExecute() {
    if (FGrafik) Click(FGrafik->Document->View->ZoomGroesserSBtn);
}
void TformQuelvoDuebelMain::actZoomOutExecute() {
    if (FGrafik) Click(FGrafik->Document->View->ZoomKleinerSBtn);
}
void TformQuelvoDuebelMain::actZoomOriginalExecute() {
    if (!FGrafik) return;
    Click(FGrafik->Document->View->OriginSBtn);
    Click(FGrafik->Document->View->ZoomAllesSBtn);
}

void TformQuelvoDuebelMain::actZoomPanExecute() {
    if (!FGrafik) return;
    if (FGrafik->RotateMode && actZoomPan->isChecked()) EndRotateMode();
    ShowZoomModeInfo(actZoomPan->isChecked(), TextId::HoldTheLeftMouseButton);
    FGrafik->PanMode = actZoomPan->isChecked();
    TCAD_View* view = FGrafik->Document->View;
    if (FGrafik->PanMode) {
        if (view->Viewer) view->Viewer->setCursor(Qt::PointingHandCursor);
    } else {
        if (view->Viewer) view->Viewer->unsetCursor();
        FocusStatusBar();
    }
}

void TformQuelvoDuebelMain::actZoomRotateExecute() {
    if (!FGrafik) return;
    if (FGrafik->PanMode && actZoomRotate->isChecked()) EndPanMode();
    ShowZoomModeInfo(actZoomRotate->isChecked(), TextId::ToRotateMoveTheMouse);
    FGrafik->RotateMode = actZoomRotate->isChecked();
    TCAD_View* view = FGrafik->Document->View;
    if (FGrafik->RotateMode) {
        if (view->Viewer) view->Viewer->setCursor(Qt::CrossCursor);
        FGrafik->SetRotateButtonDown(true);
    } else {
        FGrafik->SetRotateButtonDown(false);
        if (view->Viewer) view->Viewer->unsetCursor();
        FocusStatusBar();
    }
}

void TformQuelvoDuebelMain::ShowZoomModeInfo(bool on, int32_t modeText) {
    if (!InfoEnabled()) return;
    // A mode that ends leaves the graphic page's own text, not its instructions.
    if (on)
        ShowInfo(Text(modeText));
    else if (pageControlMain->currentWidget() == tsGraphicInput)
        ShowInfo(Text(TextId::ZoomWithMouseWheelMove));
    else
        ShowInfo(QString());
}

void TformQuelvoDuebelMain::EndPanMode() {
    if (FGrafik && FGrafik->PanMode && actZoomPan->isChecked()) actZoomPan->trigger();
}

void TformQuelvoDuebelMain::EndRotateMode() {
    if (FGrafik && FGrafik->RotateMode && actZoomRotate->isChecked()) actZoomRotate->trigger();
}

void TformQuelvoDuebelMain::ZoomFollowInput(int32_t, bool geometry, bool load) {
    if (!FGrafik) return;
    if (geometry && !FZoomedToPlate)
        ZoomSmallDrawing(true);
    else if (load && FZoomedToPlate)
        ZoomSmallDrawing(false);
}

void TformQuelvoDuebelMain::ZoomSmallDrawing(bool toPlate) {
    if (toPlate) {
        FGrafik->ZoomToPlate();
        FGrafik->ZoomToPlate();
    } else {
        FGrafik->Document->Zoom->ZoomExtents();
        FGrafik->Document->Zoom->ZoomIn();
    }
    FZoomedToPlate = toPlate;
}

void TformQuelvoDuebelMain::DrawingViewerEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize || !FGrafik || FGrafik->Interactive || FSmallDrawingFitPending)
        return;
    if (watched != FGrafik->Document->View->Viewer) return;
    // The view takes its new size after this event: the small drawing is fitted again once the
    // resizing is done, as the focused input had it (the plate, or the loads).
    FSmallDrawingFitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FSmallDrawingFitPending = false;
            if (FGrafik && !FGrafik->Interactive) Guarded([this] { ZoomSmallDrawing(FZoomedToPlate); });
        },
        Qt::QueuedConnection);
}

void TformQuelvoDuebelMain::ShowGraphicPage() {
    if (pageControlMain->currentWidget() == tsGraphicInput) return;
    const int index = pageControlMain->indexOf(tsGraphicInput);
    if (index < 0 || !pageControlMain->isTabVisible(index)) return;
    if (!CommitEditsForCommand()) return;    // the page of an open edit goes only after it ended
    pageControlMain->setCurrentIndex(index); // runs the page change
}

bool TformQuelvoDuebelMain::DrawingWheel(const QPoint& globalPos, int delta) {
    if (!FGrafik || pageControlMain->currentWidget() != tsGraphicInput) return false;
    if (!panelGrafikMain->rect().contains(panelGrafikMain->mapFromGlobal(globalPos))) return false;
    if (FGrafik->PanMode || (QuickEditor && QuickEditor->isVisible())) return false;
    FocusStatusBar();
    // One step per 120 units; touchpads send smaller deltas, which add up.
    FWheelRest += delta;
    while (FWheelRest >= 120 || FWheelRest <= -120) {
        if (FWheelRest > 0) {
            actZoomInExecute();
            FWheelRest -= 120;
        } else {
            actZoomOutExecute();
            FWheelRest += 120;
        }
    }
    return true;
}

// ---- the report's pictures ------------------------------------------------------------------------

void TformQuelvoDuebelMain::DrawPlatePicture(int width, int height, QImage& image) {
    if (!FGrafik) return;
    image = FGrafik->RenderPicture(width, height);
}

void TformQuelvoDuebelMain::PrepareReportPictures() {
    if (!FGrafik) return;
    const QSize request = DrawingPictureRequest();
    FGrafik->PreparePictures(request.width(), request.height(), 2);
}

void TformQuelvoDuebelMain::BeginReportPictures() {
    if (FGrafik) FGrafik->KeepCamera();
}

void TformQuelvoDuebelMain::EndReportPictures() {
    if (!FGrafik) return;
    FGrafik->ParameterChanged(-1);
    if (FParameters->Colors)
        FGrafik->SetBackgroundColor(ColorFromValue(FParameters->Colors->GetColor(ColorDrawing)));
    FGrafik->RestoreCamera();
}

// ---- the quick value editor -----------------------------------------------------------------------

void TformQuelvoDuebelMain::SizeQuickEditor() {
    if (QuickEditor) QuickEditor->setFixedSize(41, 21);
}

void TformQuelvoDuebelMain::EditParameterValue(int32_t parameterId) {
    ShowQuickEditor(parameterId);
}

void TformQuelvoDuebelMain::ShowQuickEditor(int32_t parameterId) {
    if (!QuickEditor) return;
    // A refused entry keeps its editor where it is: another value, or none, waits until the
    // entry is corrected or cancelled.
    if (QuickEditor->isVisible() && QuickEditor->Refused()) {
        HoldRefusedEntry(QuickEditor);
        return;
    }
    FocusStatusBar(); // ends an open edit and commits a quick edit in progress
    const TQuickEditSetup s = QuickEditSetup(*FParameters, parameterId);
    if (!s.Known) {
        QuickEditor->hide();
        return;
    }
    if (s.IsLoad) {
        QuickEditor->SetDisplayFormat(TValidateDisplayFormat::Float);
        QuickEditor->SetDecimalPlaces(3);
        QuickEditor->SetTrailingZeros(false);
        QuickEditor->SetDecimalSeparator(QChar(static_cast<char16_t>(UniFormatSettings.DecimalSeparator)));
        QuickEditor->setToolTip(QString::fromStdU16String(s.UnitHint));
    } else {
        QuickEditor->SetDisplayFormat(TValidateDisplayFormat::Integer);
        QuickEditor->SetDecimalPlaces(0);
        QuickEditor->setToolTip(Text(s.HintId));
    }
    QuickEditor->SetStoredScale(s.StoredScale);
    QuickEditor->SetRefusalText(Text(TextId::InputInvalid));
    QuickEditor->SetWholeUnitsText(Text(TextId::WholeMillimetres));
    QuickEditor->SetGroupingText(Text(TextId::NoThousandsSeparator));
    QuickEditor->SetStepText(Text(TextId::Precision));
    QuickEditor->SetUnit(QString::fromStdU16String(s.Unit));
    QuickEditor->SetMaxValue(s.MaxValue);
    QuickEditor->SetMinValue(s.MinValue);
    QuickEditor->SetCheckMaxValue(s.CheckLimits);
    QuickEditor->SetCheckMinValue(s.CheckLimits);
    QuickEditor->SetValue(s.Value);
    QuickEditor->setProperty("tag", parameterId);
    QuickEditor->setProperty("startValue", QuickEditor->Value());
    const QPoint p = mapFromGlobal(QCursor::pos());
    QuickEditor->move(p.x() - QuickEditor->width() / 2, p.y() - QuickEditor->height() / 2);
    QuickEditor->show();
    QuickEditor->raise();
    QuickEditor->setFocus();
    QuickEditor->selectAll();
}

void TformQuelvoDuebelMain::QuickEditorExit() {
    if (!QuickEditor || !QuickEditor->isVisible()) return;
    const int32_t tag = QuickEditor->property("tag").toInt();
    if (tag <= 0) return;
    // A refused character leaves a text that is not the number meant: the editor stays with its
    // sign and the project keeps its value.
    if (QuickEditor->Refused()) return;
    const QString cut = QuickEditor->Normalize(); // also a cut made when the focus left it
    TEditExitProcs::TExitProc rule = FQuickRules ? FQuickRules->GetExitProc(tag) : nullptr;
    if (!rule) return; // no rule: the editor stays with its value
    const bool unchanged = QuickEditor->Value() == QuickEditor->property("startValue").toDouble();
    TQuickEditValue value(QuickEditor);
    if (!rule(&value)) return; // refused: the editor stays visible with its value
    QuickEditor->hide();
    ShowStatusNote(cut); // the editor is gone: the status line names the limit a value was cut to
    if (unchanged) {     // accepted as it was: nothing is marked
        QuickEditor->setProperty("tag", -1);
        return;
    }
    FParameters->LastChangedParameter = tag;
    QuickEditor->setProperty("tag", -1);
    FParameters->SetModified(true);
}

bool TformQuelvoDuebelMain::QuickEditorKey(QKeyEvent* event) {
    // Escape over a refused entry cancels it: the project keeps its value.
    if (event->key() == Qt::Key_Escape && QuickEditor && QuickEditor->Refused()) {
        QuickEditor->hide();
        QuickEditor->setProperty("tag", -1);
        QuickEditor->SetValue(0); // the entry goes with its sign
        FocusStatusBar();
        return true;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter over a refused entry keeps it with its sign and the focus.
    if (enter && QuickEditor && QuickEditor->Refused()) {
        HoldRefusedEntry(QuickEditor);
        return true;
    }
    if (enter || event->key() == Qt::Key_Escape) {
        FocusStatusBar(); // leaves the editor, which commits its value
        if (QuickEditor && QuickEditor->isVisible()) QuickEditorExit();
        return true;
    }
    return false;
}
