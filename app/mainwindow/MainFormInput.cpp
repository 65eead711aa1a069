// The main window's side of the data entry: the input trees with their handler, the input
// rules, the connection-profile dialog and the change notification.

#include "app/mainwindow/MainForm.h"

#include "app/core/EditExitProcedures.h"
#include "app/dialogs/AnschlussprofileForm.h"
#include "app/dialogs/InputDialogs.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/Extini_nav.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QHeaderView>
#include <QScrollBar>

void TformQuelvoDuebelMain::CreateDataEntry() {
    FInputRules = std::make_unique<TEditExitProcs>(FParameters.get());
    TQuelvoTreeHandler& h = *FTreeHandler;
    h.InputRules = FInputRules.get();
    h.GeometryTree = vstDataGeometrie;
    h.LoadTree = vstDataBelastung;
    for (TVirtualStringTree* tree : {vstDataGeometrie, vstDataBelastung}) {
        tree->Images = &FIcons;
        tree->SetHeaderVisible(false);
        // The label column takes the room the value and unit columns leave.
        tree->SetColumnWidth(1, 100);
        tree->SetColumnWidth(2, 40);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        h.BindInputTree(tree);
    }
    h.OnEditProfile = [this] { Guarded([this] { EditProfile(); }); };
}

void TformQuelvoDuebelMain::ReinitInputTrees() {
    if (!FTreeHandler) return;
    FTreeHandler->ReinitInputTree(vstDataGeometrie);
    FTreeHandler->ReinitInputTree(vstDataBelastung);
    FitInputTreeLabels();
}

void TformQuelvoDuebelMain::FitInputTreeLabels() {
    // Wide enough for the widest label of every row, shown or not, so that the trees keep their
    // width while rows come and go; the label column takes the room the other columns leave.
    for (TVirtualStringTree* tree : {vstDataGeometrie, vstDataBelastung})
        tree->setMinimumWidth(tree->ColumnContentWidth(0, true) + tree->ColumnWidth(1) +
                              tree->ColumnWidth(2) + 2 * tree->frameWidth() +
                              tree->verticalScrollBar()->sizeHint().width());
    pageControlMainResize();
}

void TformQuelvoDuebelMain::EditProfile() {
    TAnschlussprofilForm dialog(this, FParameters.get(), &FExNav->Profiles());
    if (ExecInputDialog(dialog) == QDialog::Accepted) {
        FParameters->LastChangedParameter = ParamId::ConnectedProfile;
        FParameters->SetModified(true);
    }
}
