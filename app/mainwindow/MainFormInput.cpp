// The main window's side of the data entry: the input trees with their handler, the input
// rules, the connection-profile dialog and the change notification.

#include "app/mainwindow/MainForm.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/InputNodes.h"
#include "app/dialogs/AnschlussprofileForm.h"
#include "app/dialogs/InputDialogs.h"
#include "app/mainwindow/InputTreeData.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/Extini_nav.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

void TformQuelvoDuebelMain::CreateDataEntry() {
    FInputRules = std::make_unique<TEditExitProcs>(FParameters.get());
    TQuelvoTreeHandler& h = *FTreeHandler;
    h.InputRules = FInputRules.get();
    h.GeometryTree = vstDataGeometrie;
    h.LoadTree = vstDataBelastung;
    for (TVirtualStringTree* tree : {vstDataGeometrie, vstDataBelastung}) {
        tree->Images = &FIcons;
        tree->SetHeaderVisible(false);
        tree->setIndentation(12);
        // The label column takes the room the value and unit columns leave (FitInputTreeLabels).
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
    // Every column as wide as its widest cell in every row, shown or not, so that the trees keep
    // their width while rows come and go; a value with a list editor has room for its button, one
    // with a decimal editor for a load of four digits with its sign and decimals. A row without
    // value and unit (a group, a radio button, a check box alone) gives its label the whole row.
    // The label column takes the room the other columns leave, and the vertical scroll bar's
    // while it is shown.
    for (TVirtualStringTree* tree : {vstDataGeometrie, vstDataBelastung}) {
        const int button = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int load = tree->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + button;
        int value = 0;
        for (PVirtualNode node = tree->GetFirst(); node != nullptr; node = tree->GetNext(node)) {
            const auto* data = tree->GetNodeData<TInputNodeData>(node);
            if (tree->FirstColumnSpanned(node) || data == nullptr) continue;
            int cell = tree->CellContentWidth(node, 1);
            if (data->Flags & InputFlagList) cell += button;
            if (data->Flags & InputFlagFloat) cell = std::max(cell, load);
            value = std::max(value, cell);
        }
        const int unit = tree->ColumnContentWidth(2, true);
        tree->SetColumnWidth(1, value);
        tree->SetColumnWidth(2, unit);
        const int rows =
            std::max(tree->ColumnContentWidth(0, true) + value + unit, tree->SpannedContentWidth(true));
        const QWidget* bar = InputTreeScrollBar(tree);
        tree->setMinimumWidth(rows + 2 * tree->frameWidth() +
                              (bar->isHidden() ? 0 : bar->sizeHint().width()));
    }
    pageControlMainResize();
}

QWidget* TformQuelvoDuebelMain::InputTreeScrollBar(TVirtualStringTree* tree) {
    // The tree shows and hides its vertical scroll bar's frame, which holds the bar.
    QScrollBar* bar = tree->verticalScrollBar();
    return bar->parentWidget() != tree && bar->parentWidget() != nullptr ? bar->parentWidget() : bar;
}

void TformQuelvoDuebelMain::EditProfile() {
    TAnschlussprofilForm dialog(this, FParameters.get(), &FExNav->Profiles());
    if (ExecInputDialog(dialog) == QDialog::Accepted) {
        FParameters->LastChangedParameter = ParamId::ConnectedProfile;
        FParameters->SetModified(true);
    }
}
