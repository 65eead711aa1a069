// The main window's change protocol (plausibility marks, layout pre-checks, load inputs), the
// plate-shape, slotted-hole and symmetric-layout commands, and the anchor-list commands with
// the diameter filter.

#include "app/mainwindow/MainForm.h"

#include "app/core/AnchorFilter.h"
#include "app/core/EditExitProcedures.h"
#include "app/core/LayoutGroups.h"
#include "app/core/PlateLayout.h"
#include "app/core/PlausibilityRules.h"
#include "app/dialogs/InputDialogs.h"
#include "app/dialogs/LangloecherForm.h"
#include "app/mainwindow/InputTreeData.h"
#include "app/mainwindow/PlateDrawingCalls.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/WidePicCombo.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "drawing/Grafikanzeige.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <set>

namespace {

// Image index that marks a diameter row as chosen in the diameter combo; the same calls pass -1
// for a row with no mark.
constexpr int32_t ImageFilterChosen = 41;

// A 16 x 16 outline of a plate shape on a transparent ground.
QIcon ShapeIcon(int32_t shape) {
    // The pixmap is filled transparent before drawing, so only the black outline and its grey fill
    // show in the icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(192, 192, 192));
    // Half-pixel coordinates put the 1-pixel pen on whole pixels. The square runs from 1.5 to
    // 14.5, so its stroke covers pixels 1 to 14 of the 16.
    const QRectF r(1.5, 1.5, 13, 13);
    auto polygon = [&](std::initializer_list<QPointF> points) { p.drawPolygon(QPolygonF(points)); };
    // Any code not listed here, the rectangle among them, falls to the square default.
    switch (shape) {
    case PlateShapeCircle:
        p.drawEllipse(r);
        break;
    case PlateShapeEllipse:
        // The same width as the circle, but only 7 high, centred from 4.5 to 11.5.
        p.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        break;
    case PlateShapeRhombus:
        // The rhombus has one corner at the middle of each side of the square.
        polygon({{8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}});
        break;
    case PlateShapeOctagon:
        // Each corner of the square is cut by 4 pixels, giving eight equal-looking sides.
        polygon({{5.5, 1.5},
                 {10.5, 1.5},
                 {14.5, 5.5},
                 {14.5, 10.5},
                 {10.5, 14.5},
                 {5.5, 14.5},
                 {1.5, 10.5},
                 {1.5, 5.5}});
        break;
    case PlateShapeUprightHexagon:
        // The upright hexagon points to the top and bottom; the wide one below points left and
        // right.
        polygon({{8, 1}, {14, 4.5}, {14, 11.5}, {8, 15}, {2, 11.5}, {2, 4.5}});
        break;
    case PlateShapeWideHexagon:
        polygon({{1, 8}, {4.5, 2}, {11.5, 2}, {15, 8}, {11.5, 14}, {4.5, 14}});
        break;
    default:
        p.drawRect(r);
        break;
    }
    return QIcon(pixmap);
}

// Reads the value stored as the item's data: a diameter in mm, 0.0 for the "all" row, -1.0 for the
// filter-text row. Data that is not a number reads as 0.
double ComboValue(const TWideImgComboBox* combo, int index) {
    return combo->itemData(index).toDouble();
}

// The plate drawing as the change protocol calls it.
class TGrafikCalls final : public IPlateDrawingCalls {
public:
    // Holds the drawing without owning it and forwards each call unchanged. Callers build it on
    // the stack for one call only.
    explicit TGrafikCalls(TGrafikanzeige* grafik) : FGrafik(grafik) {}
    void ParameterChanged(int32_t ParamId) override { FGrafik->ParameterChanged(ParamId); }
    bool AcceptsShearY() const override { return FGrafik->AcceptsShearY(); }
    bool AcceptsShearZ() const override { return FGrafik->AcceptsShearZ(); }
    bool AcceptsTorsion() const override { return FGrafik->AcceptsTorsion(); }

private:
    TGrafikanzeige* FGrafik;
};

// The drawing the services choose for the plate drawing (nullptr without one), else the plate
// drawing itself.
IPlateDrawingCalls* DrawingOf(const TMainFormServices& services, TGrafikanzeige* grafik, TGrafikCalls& own) {
    // Without a plate drawing, the services hook gets nullptr. The hook may return other calls or
    // nullptr, and every caller then skips the drawing.
    IPlateDrawingCalls* plate = grafik ? &own : nullptr;
    return services.PlateDrawingCalls ? services.PlateDrawingCalls(plate) : plate;
}

} // namespace

// ---- the change protocol ------------------------------------------------------------------

void TformQuelvoDuebelMain::ProjectChanged() {
    TParameters& doc = *FParameters;
    // The layout is regenerated first, so the row checks and the refresh below see the current
    // anchor positions.
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    CheckAnchorLayouts();
    // Calc is disabled exactly when the plausibility check just run found errors. Print preview is
    // switched off with it before the refresh sets it from the selected anchor's result.
    if (actPrintPreview->isEnabled() && !actCalcProject->isEnabled()) actPrintPreview->setEnabled(false);
    RefreshAfterChange();
    // Repaints the anchor list, so each row's new pass flag and message show.
    vstDuebel->viewport()->update();
    const int32_t changed = doc.LastChangedParameter;
    // Only the edge-distance ids from EdgeDistanceLeft to EdgeDistanceTop rebuild the geometry
    // input tree. The range test relies on those ids lying next to each other.
    if (changed >= ParamId::EdgeDistanceLeft && changed <= ParamId::EdgeDistanceTop)
        FTreeHandler->ReinitInputTree(vstDataGeometrie);
    if (pageControlMain->currentWidget() == tsTableInput)
        FitInputTreeLabels(); // a wider value keeps its room
    // Load rows are shown or hidden only after the refresh, from what the drawing accepts now.
    UpdateLoadInputs();
    // Any change hides the result overview, whose cases were calculated before it.
    pageControlMain->setTabVisible(pageControlMain->indexOf(tsResultOverview), false);
    TGrafikCalls own(FGrafik.get());
    if (IPlateDrawingCalls* drawing = DrawingOf(FServices, FGrafik.get(), own))
        drawing->ParameterChanged(changed);
}

// When plausibility passes, each row gets its own layout check. Otherwise every row fails with the
// first plausibility message, which is empty when none was stored.
void TformQuelvoDuebelMain::CheckAnchorLayouts() {
    if (PlausibilityRules()) {
        CheckAnchorLayoutRows();
        return;
    }
    QString message;
    GetInputErrorText(0, message);
    for (PVirtualNode node = vstDuebel->GetFirst(); node != nullptr; node = vstDuebel->GetNext(node)) {
        TAnchorNodeData* data = vstDuebel->GetNodeData<TAnchorNodeData>(node);
        if (data == nullptr) continue;
        data->Passed = false;
        data->LayoutMessage = message.toStdU16String();
    }
}

// Old marks are cleared in both input trees and in the error list first, so an input that was
// corrected no longer shows as wrong. Calc stays enabled only while the check returns no error.
bool TformQuelvoDuebelMain::PlausibilityRules() {
    FPlausibilityErrors->Clear();
    ClearInputErrors(vstDataGeometrie);
    ClearInputErrors(vstDataBelastung);
    const std::vector<TInputError> errors = CheckPlausibility(*FParameters, FExNav.get());
    for (const TInputError& e : errors) {
        TVirtualStringTree* tree = e.Tree == TInputTree::Geometry ? vstDataGeometrie : vstDataBelastung;
        // Each error is marked in the geometry or load tree named by the error, with its text
        // formatted from the text id and an empty prefix.
        MarkInputError(tree, e.ParameterId, QString::fromStdU16String(FExNav->FormatMessage(u"", e.TextId)));
    }
    vstDataGeometrie->viewport()->update();
    vstDataBelastung->viewport()->update();
    const bool ok = errors.empty();
    actCalcProject->setEnabled(ok);
    return ok;
}

void TformQuelvoDuebelMain::MarkInputError(TVirtualStringTree* tree, int32_t parameterId,
                                           const QString& message) {
    // The error record is keyed by the parameter id; its wide string 0 holds the message, which
    // GetInputErrorText reads back.
    if (TUniversalObject* error =
            FPlausibilityErrors->AddWithNewId(FPlausibilityErrors.get(), parameterId, "error"))
        error->SetWideString(message.toStdU16String(), 0);
    PVirtualNode node = FTreeHandler->FindInputNode(tree, parameterId);
    // A parameter with no node in this tree is still kept in the error list.
    if (node == nullptr) return;
    if (TInputNodeData* data = tree->GetNodeData<TInputNodeData>(node)) {
        data->Valid = false;
        data->Message = message.toStdU16String();
    }
}

// Marks every node of the tree valid with no message, visible or not.
void TformQuelvoDuebelMain::ClearInputErrors(TVirtualStringTree* tree) {
    for (PVirtualNode node = tree->GetFirst(); node != nullptr; node = tree->GetNext(node)) {
        if (TInputNodeData* data = tree->GetNodeData<TInputNodeData>(node)) {
            data->Valid = true;
            data->Message.clear();
        }
    }
}

// An index outside the list, or any index when the list is empty, leaves the text empty.
void TformQuelvoDuebelMain::GetInputErrorText(int index, QString& text) const {
    text.clear();
    if (index < 0 || index >= FPlausibilityErrors->Count()) return;
    std::u16string message;
    if (FPlausibilityErrors->Items(index)->GetWideString(0, message))
        text = QString::fromStdU16String(message);
}

void TformQuelvoDuebelMain::UpdateLoadInputs() {
    TGrafikCalls own(FGrafik.get());
    const IPlateDrawingCalls* drawing = DrawingOf(FServices, FGrafik.get(), own);
    // Without a drawing, every load input is accepted.
    const bool shearY = drawing ? drawing->AcceptsShearY() : true;
    const bool shearZ = drawing ? drawing->AcceptsShearZ() : true;
    const int32_t code = FParameters->Geometry->GetPlateType();
    // A single anchor takes no torsion: the drawing is not asked then.
    const bool torsion = code != 1 && (drawing ? drawing->AcceptsTorsion() : true);
    const TLoadInputAcceptance accepts = LoadInputAcceptance(code, shearY, shearZ, torsion);
    // Loads the plate can no longer take are zeroed in the project before their rows are hidden.
    ZeroRejectedLoads(*FParameters, accepts);
    vstDataBelastung->BeginUpdate();
    // Shear Y, shear Z and torsion each have three rows, entries 0 to 2 of their node arrays. The
    // three rows are shown or hidden together.
    for (int i = 0; i < 3; ++i) {
        SetInputNodeVisible(vstDataBelastung, LoadNodesShearY[i], accepts.ShearY);
        SetInputNodeVisible(vstDataBelastung, LoadNodesShearZ[i], accepts.ShearZ);
        SetInputNodeVisible(vstDataBelastung, LoadNodesTorsion[i], accepts.Torsion);
    }
    // The normal force and both moments, in the design, permanent and variable rows, are shown for
    // every plate.
    for (int32_t id :
         {ParamId::DesignN, ParamId::DesignMy, ParamId::DesignMz, ParamId::PermanentN, ParamId::PermanentMy,
          ParamId::PermanentMz, ParamId::VariableN, ParamId::VariableMy, ParamId::VariableMz})
        SetInputNodeVisible(vstDataBelastung, id, true);
    vstDataBelastung->EndUpdate();
    vstDataBelastung->BeginUpdate();
    // The plate-width-Z row sits in its own update block; whether it shows depends only on the
    // plate code.
    SetInputNodeVisible(vstDataBelastung, ParamId::PlateWidthZ, PlateWidthZInputVisible(code));
    vstDataBelastung->EndUpdate();
}

void TformQuelvoDuebelMain::SetInputNodeVisible(TVirtualStringTree* tree, int32_t parameterId, bool visible) {
    // A parameter without a node in the tree is skipped.
    if (PVirtualNode node = FTreeHandler->FindInputNode(tree, parameterId)) tree->SetVisible(node, visible);
}

// ---- plate shape, slotted holes, symmetric layout -----------------------------------------

void TformQuelvoDuebelMain::PlateShapeCommand(int32_t shape) {
    TParameters& doc = *FParameters;
    TGeometrie& g = *doc.Geometry;
    const int32_t code = g.GetPlateType();
    // Choosing the current shape changes nothing, and the project is not marked modified.
    if (GetPlateShape(code, 0) == shape) return;
    // The new code keeps the current layout pattern and replaces only the shape. The combined code
    // must fit the byte the geometry stores.
    g.SetPlateType(static_cast<uint8_t>(LayoutCode(shape, GetLayoutPattern(code))));
    // The Z width is derived from the new shape and the current widths.
    const int32_t widthZ = ShapeWidthZ(shape, g.GetPlateWidthY(), g.GetPlateWidthZ());
    TEditValueHolder value(widthZ);
    // The derived width reaches the project only through the exit procedure registered for the
    // plate-width-Z input. Without one, it is not applied.
    if (auto rule = FInputRules->GetExitProc(ParamId::PlateWidthZ)) rule(&value);
    TGrafikCalls own(FGrafik.get());
    if (IPlateDrawingCalls* drawing = DrawingOf(FServices, FGrafik.get(), own))
        drawing->ParameterChanged(ParamId::AnchorPlate);
    // Set before the modified flag, so the change notification sees the anchor plate as the
    // changed parameter.
    doc.LastChangedParameter = ParamId::AnchorPlate;
    doc.SetModified(true);
    vstDataGeometrie->viewport()->update();
    // The drawing's view is repainted once more 300 ms later, after the pending messages (the
    // closing menu among them); the window stays responsive meanwhile.
    if (TGrafikanzeige* grafik = FGrafik.get()) {
        // The timer is found by its object name, created once per drawing and reused. Restarting
        // it means several changes within 300 ms lead to a single repaint.
        auto* repaint = grafik->findChild<QTimer*>(QStringLiteral("plateShapeRepaintTimer"));
        if (repaint == nullptr) {
            repaint = new QTimer(grafik);
            repaint->setObjectName(QStringLiteral("plateShapeRepaintTimer"));
            repaint->setSingleShot(true);
            repaint->setInterval(300);
            connect(repaint, &QTimer::timeout, grafik, [grafik] {
                // Document and view are checked again when the timer fires, since either may be
                // gone by then.
                if (grafik->Document && grafik->Document->View) grafik->Document->View->Invalidate();
            });
        }
        repaint->start();
    }
}

void TformQuelvoDuebelMain::ShowPlateShapeMenu() {
    popupPlateShape->popup(QCursor::pos());
}

void TformQuelvoDuebelMain::EditSlottedHoles() {
    TLanglochForm dialog(this, FParameters.get());
    const QPoint mouse = QCursor::pos();
    // The screen height is taken as 1024 when there is no primary screen.
    const int desktopHeight =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 1024;
    // The dialog opens at the mouse but is lifted so its bottom stays 24 px above the screen's
    // foot. With mouse y 900, height 300 and screen 1024, it opens at y = min(900, 700) = 700.
    dialog.move(mouse.x(), std::min(mouse.y(), desktopHeight - dialog.sizeHint().height() - 24));
    // A cancelled dialog leaves the plate code, the mask and the layout untouched.
    if (ExecInputDialog(dialog) != QDialog::Accepted) return;
    TParameters& doc = *FParameters;
    TGeometrie& g = *doc.Geometry;
    // The code takes the shape read from the current code and the pattern chosen in the dialog.
    g.SetPlateType(static_cast<uint8_t>(LayoutCode(GetPlateShape(g.GetPlateType(), 1), dialog.Pattern())));
    g.SetSlottedHoleMask(dialog.Mask());
    // The dimensions are set up for the new pattern and the window is refreshed before the change
    // is recorded as one to the anchors.
    InitLayoutDimensions();
    RefreshAfterChange();
    doc.LastChangedParameter = ParamId::Anchors;
    doc.SetModified(true);
}

void TformQuelvoDuebelMain::SetSymmetricLayout(bool on) {
    TParameters& doc = *FParameters;
    // Setting the same state again does nothing, and the project is not marked modified.
    if (on == doc.ProjectData->GetSymmetricLayout()) return;
    doc.ProjectData->SetSymmetricLayout(on);
    SymmetricLayoutDimensions(*doc.Geometry);
    doc.LastChangedParameter = ParamId::AnchorArrangementWhole;
    doc.SetModified(true);
}

void TformQuelvoDuebelMain::InitLayoutDimensions() {
    ::InitLayoutDimensions(*FParameters, FBusy == 0);
}

// ---- anchor-list commands ------------------------------------------------------------------

void TformQuelvoDuebelMain::actSelectAllExecute() {
    // All anchors are ticked, then the refresh calculates the selected one and updates the status
    // line.
    FTreeHandler->CheckAllAnchors(vstDuebel, true);
    RefreshAfterChange();
}

void TformQuelvoDuebelMain::actSelectNoneExecute() {
    FTreeHandler->CheckAllAnchors(vstDuebel, false);
    RefreshAfterChange();
}

void TformQuelvoDuebelMain::actShowCustomDuebelExecute() {
    const bool show = actShowCustomDuebel->isChecked();
    // This choice is stored in the settings; the other filters below are stored in the project
    // data.
    FTreeHandler->ShowCustomAnchors(vstDuebel, show);
    FParameters->Settings->SetShowCustomAnchors(show);
}

void TformQuelvoDuebelMain::actShowVerzinkteDuebelExecute() {
    FParameters->ProjectData->SetShowGalvanizedAnchors(actShowVerzinkteDuebel->isChecked());
    FTreeHandler->ApplyAnchorFilter(vstDuebel);
}

void TformQuelvoDuebelMain::actShowEdelstahlDuebelExecute() {
    FParameters->ProjectData->SetShowStainlessAnchors(actShowEdelstahlDuebel->isChecked());
    FTreeHandler->ApplyAnchorFilter(vstDuebel);
}

void TformQuelvoDuebelMain::actShowHCRDuebelExecute() {
    FParameters->ProjectData->SetShowHcrAnchors(actShowHCRDuebel->isChecked());
    FTreeHandler->ApplyAnchorFilter(vstDuebel);
}

void TformQuelvoDuebelMain::actShowAlleDuebelKategorienExecute(QAction* sender) {
    QAction* categories[] = {actShowSpreizduebel, actShowVerbundduebel, actShowHinterschnittduebel,
                             actShowSonstigeDuebel};
    // The "all categories" action sets the four category actions to its own state. Clicking a
    // single category only clears "all" and leaves the others as they are.
    if (sender == actShowAlleDuebelKategorien) {
        for (QAction* category : categories) category->setChecked(actShowAlleDuebelKategorien->isChecked());
    } else {
        actShowAlleDuebelKategorien->setChecked(false);
    }
    // All five states are stored before the filter is applied, so the filter reads one consistent
    // set.
    TProjektParameter& p = *FParameters->ProjectData;
    p.SetShowAllCategories(actShowAlleDuebelKategorien->isChecked());
    p.SetShowExpansionAnchors(actShowSpreizduebel->isChecked());
    p.SetShowBondedAnchors(actShowVerbundduebel->isChecked());
    p.SetShowUndercutAnchors(actShowHinterschnittduebel->isChecked());
    p.SetShowOtherAnchors(actShowSonstigeDuebel->isChecked());
    FTreeHandler->ApplyAnchorFilter(vstDuebel);
}

void TformQuelvoDuebelMain::UpdateFilterCommands() {
    const TProjektParameter& p = *FParameters->ProjectData;
    // setChecked emits no triggered signal, so restoring the actions from the project runs none of
    // the filter commands.
    actShowVerzinkteDuebel->setChecked(p.GetShowGalvanizedAnchors());
    actShowEdelstahlDuebel->setChecked(p.GetShowStainlessAnchors());
    actShowHCRDuebel->setChecked(p.GetShowHcrAnchors());
    actShowAlleDuebelKategorien->setChecked(p.GetShowAllCategories());
    actShowSpreizduebel->setChecked(p.GetShowExpansionAnchors());
    actShowVerbundduebel->setChecked(p.GetShowBondedAnchors());
    actShowHinterschnittduebel->setChecked(p.GetShowUndercutAnchors());
    actShowSonstigeDuebel->setChecked(p.GetShowOtherAnchors());
    actShowCustomDuebel->setChecked(FParameters->Settings->GetShowCustomAnchors());
}

// ---- diameter filter -----------------------------------------------------------------------

void TformQuelvoDuebelMain::FillDiameterCombo() {
    TParameters& doc = *FParameters;
    TWideImgComboBox* combo = cbDuebelDurchmesser;
    // Signals stay blocked while the combo is rebuilt.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // A filter holding 0 means all diameters are chosen.
    const bool all = doc.HasDiameterFilter(0);
    combo->AddItem(Text(TParameters::TextAllDiameters), 0.0, all ? ImageFilterChosen : -1);
    if (!all) {
        // When not all diameters are chosen, row 1 is a label showing the filter text, with value
        // -1.0. It is made current, and the change handler removes it again.
        combo->InsertItem(1, QString::fromStdU16String(doc.GetDiameterFilterText()), -1.0, -1);
        combo->setCurrentIndex(1);
    } else {
        combo->setCurrentIndex(0);
    }
    // The set keeps each diameter once, in ascending order, from field 4 of the anchors. Anchors
    // of 8, 10, 10 and 12 mm give three rows: 8, 10 and 12 mm. Anchors without that field are
    // skipped.
    std::set<double> diameters;
    const TUniversalList& anchors = FExNav->Anchors();
    for (int32_t i = 0; i < anchors.Count(); ++i) {
        double d = 0;
        if (anchors.Items(i)->GetDouble(4, d)) diameters.insert(d);
    }
    for (double d : diameters) {
        const bool chosen = all || doc.HasDiameterFilter(d);
        // With "all" chosen, every listed diameter is also added to the filter, so the filter
        // matches the rows marked as chosen.
        if (chosen && !doc.HasDiameterFilter(d)) doc.AddDiameterFilter(d);
        combo->AddItem(QString::fromStdString(UniFormatGeneral(d)) + QStringLiteral(" mm"), d,
                       chosen ? ImageFilterChosen : -1);
    }
}

void TformQuelvoDuebelMain::cbDuebelDurchmesserChange() {
    TParameters& doc = *FParameters;
    TWideImgComboBox* combo = cbDuebelDurchmesser;
    int selected = combo->currentIndex();
    if (selected < 0) return;
    const double x = ComboValue(combo, selected);
    // The label row (-1.0) is no choice, so selecting it does nothing. The -0.99 bound tests below
    // every real value without an exact comparison to -1.
    if (x <= -0.99) return;
    const QSignalBlocker blocker(combo);
    // Label rows are removed from the end, so lower indices stay valid. The selection moves down
    // for each row removed before it: a label at 1 and a selection at 3 leave the selection at 2.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (ComboValue(combo, i) != -1.0) continue;
        combo->removeItem(i);
        if (i < selected) --selected;
    }
    // A diameter toggles its own place in the filter and clears "all", both in the filter and in
    // row 0's mark.
    if (x != 0) {
        doc.RemoveDiameterFilter(0);
        combo->SetItemImages(0, -1, -1, 0);
        if (doc.HasDiameterFilter(x)) {
            doc.RemoveDiameterFilter(x);
            combo->SetItemImages(selected, -1, -1, 0);
        } else {
            doc.AddDiameterFilter(x);
            combo->SetItemImages(selected, ImageFilterChosen, -1, 0);
        }
        // The index of the toggled row was taken before the new label row is inserted at 1 and
        // made current.
        combo->InsertItem(1, QString::fromStdU16String(doc.GetDiameterFilterText()), -1.0, -1);
        combo->setCurrentIndex(1);
    } else {
        // "All" always shows every diameter, also when it was chosen already.
        for (int i = 0; i < combo->count(); ++i) {
            // Every row, "all" (0) among them, is added to the filter and marked as chosen.
            if (!doc.HasDiameterFilter(ComboValue(combo, i))) doc.AddDiameterFilter(ComboValue(combo, i));
            combo->SetItemImages(i, ImageFilterChosen, -1, 0);
        }
        combo->setCurrentIndex(0);
    }
    combo->update();
    // The anchor list is filtered again once the filter and the marks agree.
    FTreeHandler->ApplyAnchorFilter(vstDuebel);
}

// ---- connections ---------------------------------------------------------------------------

void TformQuelvoDuebelMain::ConnectChangeCommands() {
    // The project's change notification.
    FParameters->OnChange = [this](void*) {
        // Change notifications are ignored while there is no project state.
        if (!NoProjectState()) ProjectChanged();
    };

    // Each action is paired with its shape code, stored as the action's data and drawn as its
    // icon.
    const std::pair<QAction*, int32_t> shapes[] = {
        {TntActionAPRechteck, PlateShapeRectangle},
        {TntActionAPKreis, PlateShapeCircle},
        {TntActionAPEllipse, PlateShapeEllipse},
        {TntActionAPRhombus, PlateShapeRhombus},
        {TntActionAPAchteck, PlateShapeOctagon},
        {TntActionAPSechseckHoch, PlateShapeUprightHexagon},
        {TntActionAPSechseckBreit, PlateShapeWideHexagon},
    };
    for (const auto& [action, shape] : shapes) {
        action->setData(shape);
        action->setIcon(ShapeIcon(shape));
        connect(action, &QAction::triggered, this,
                [this, shape = shape] { Guarded([&] { PlateShapeCommand(shape); }); });
    }
    FTreeHandler->OnPlateShapeMenu = [this] { Guarded([this] { ShowPlateShapeMenu(); }); };
    FTreeHandler->OnEditSlottedHoles = [this] { Guarded([this] { EditSlottedHoles(); }); };
    // The slotted-hole hook is always replaced, while a profile dialog hook that is already set is
    // kept.
    OpenSlottedHoleDialog = [this] { EditSlottedHoles(); };
    if (!OpenProfileDialog) OpenProfileDialog = [this] { EditProfile(); };
    // The drawing's shape menu is connected only when there is a drawing.
    if (FGrafik) FGrafik->OnPlateShapeMenu = [this] { Guarded([this] { ShowPlateShapeMenu(); }); };

    // clicked fires only on a user click and carries the new checked state.
    connect(cbForceSymDuebelanordnung, &QCheckBox::clicked, this,
            [this](bool on) { Guarded([&] { SetSymmetricLayout(on); }); });

    OnTriggered(actSelectAll, &TformQuelvoDuebelMain::actSelectAllExecute);
    OnTriggered(actSelectNone, &TformQuelvoDuebelMain::actSelectNoneExecute);
    OnTriggered(actShowCustomDuebel, &TformQuelvoDuebelMain::actShowCustomDuebelExecute);
    OnTriggered(actShowVerzinkteDuebel, &TformQuelvoDuebelMain::actShowVerzinkteDuebelExecute);
    OnTriggered(actShowEdelstahlDuebel, &TformQuelvoDuebelMain::actShowEdelstahlDuebelExecute);
    OnTriggered(actShowHCRDuebel, &TformQuelvoDuebelMain::actShowHCRDuebelExecute);
    // All five category actions go to one handler, which is told which action was triggered.
    for (QAction* category : {actShowAlleDuebelKategorien, actShowSpreizduebel, actShowVerbundduebel,
                              actShowHinterschnittduebel, actShowSonstigeDuebel})
        connect(category, &QAction::triggered, this,
                [this, category] { Guarded([&] { actShowAlleDuebelKategorienExecute(category); }); });
    // activated fires only on a user choice, not on setCurrentIndex, so rebuilding the combo never
    // calls the change handler.
    connect(cbDuebelDurchmesser, &QComboBox::activated, this,
            [this](int) { Guarded([this] { cbDuebelDurchmesserChange(); }); });
    ConnectProductCommands();
}
