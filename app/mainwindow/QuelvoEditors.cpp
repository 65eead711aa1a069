/*
 * Implements in-place editing for the input trees. PrepareEdit builds an editor for the value cell
 * from the parameter's editor spec: a numeric validate editor or a drop-down list. EndEdit stores
 * a numeric entry through the handler's input rules, while ListChanged stores each list choice as
 * soon as it is made. FChanged records whether a stored value differed from the old one, and
 * FFilling keeps the list's own filling from counting as a choice. EditorKeyDown takes Enter, Up,
 * Down and Tab and asks the handler to move the edit to the next or previous value.
 */
#include "app/mainwindow/QuelvoEditors.h"

#include "app/core/InputEditing.h"
#include "app/core/InputNodes.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "dataobjects/UniErrors.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ProjectDocument.h"

#include "project/GetResources.h"
#include "project/ParamIds.h"
#include "project/TextIds.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

// Returns the loaded language's text, or an empty text while there is no loader; it is the text
// source passed to the input-list helpers.
std::u16string LoaderText(int32_t id) {
    return LanguageLoader ? LanguageLoader->GetText(id) : std::u16string();
}

} // namespace

// Returns 0 when the wrapper was given no editor.
double TValidateEditValue::GetValue() const {
    return FEdit ? FEdit->Value() : 0.0;
}

void TValidateEditValue::SetValue(double value) {
    if (FEdit) FEdit->SetValue(value);
}

// The project is taken from the handler once, at construction. A null handler leaves both pointers
// null, and the link then stores nothing.
TQuelvoEditLink::TQuelvoEditLink(TQuelvoTreeHandler* Handler)
    : FHandler(Handler), FProject(Handler ? Handler->Project() : nullptr) {}

TQuelvoEditLink::~TQuelvoEditLink() {
    FHandler = nullptr;
    FProject = nullptr;
}

TValidateEdit* TQuelvoEditLink::NumericEditor() const {
    return qobject_cast<TValidateEdit*>(Editor());
}

QComboBox* TQuelvoEditLink::ListEditor() const {
    return qobject_cast<QComboBox*>(Editor());
}

// Points the link at the cell and drops any earlier editor. A node without input data, or a
// parameter whose spec is neither numeric nor a list, gets no editor, yet the method still returns
// true.
bool TQuelvoEditLink::PrepareEdit(TVirtualStringTree* Tree, PVirtualNode Node, int Column) {
    SetTarget(Tree, Node, Column);
    SetEditor(nullptr);
    const TInputNodeData* data = Tree->GetNodeData<TInputNodeData>(Node);
    if (!data) return true;
    const int32_t id = data->ParameterId;
    const TInputEditorSpec spec = InputEditorSpec(id);
    if (spec.Kind == TInputEditorKind::Integer || spec.Kind == TInputEditorKind::Float) {
        auto* edit = new TValidateEdit();
        edit->setObjectName(QStringLiteral("QuelvoValueEditor"));
        edit->SetDisplayFormat(spec.Kind == TInputEditorKind::Float ? TValidateDisplayFormat::Float
                                                                    : TValidateDisplayFormat::Integer);
        edit->SetDecimalPlaces(spec.DecimalPlaces);
        edit->SetTrailingZeros(true);
        edit->SetMinValue(spec.Min);
        edit->SetMaxValue(spec.Max);
        edit->SetCheckMinValue(spec.CheckMin);
        edit->SetCheckMaxValue(spec.CheckMax);
        edit->SetStoredScale(spec.StoredScale);
        edit->SetRefusalText(QString::fromStdU16String(LoaderText(TextId::InputInvalid)));
        // The trees' whole numbers are millimetres.
        edit->SetWholeUnitsText(QString::fromStdU16String(LoaderText(TextId::WholeMillimetres)));
        edit->SetGroupingText(QString::fromStdU16String(LoaderText(TextId::NoThousandsSeparator)));
        edit->SetStepText(QString::fromStdU16String(LoaderText(TextId::Precision)));
        // The separator the cell shows, so that the editor takes the text it starts with.
        edit->SetDecimalSeparator(QChar(static_cast<char16_t>(UniFormatSettings.DecimalSeparator)));
        // Column 2 of the input tree holds the unit, which the editor shows.
        edit->SetUnit(Tree->Text(Node, 2).trimmed());
        // The editor starts with the cell's current text, which is selected whole below so that
        // typing replaces it.
        edit->setText(Tree->Text(Node, Column));
        // The parameter id travels with the editor as its "tag" property.
        edit->setProperty("tag", id);
        // The lambda holds the handler and the editor, not the link. Only a change to refused is
        // reported; a return to accepted text is not.
        if (TQuelvoTreeHandler* handler = FHandler)
            QObject::connect(edit, &TValidateEdit::RefusalChanged, edit, [handler, edit](bool refused) {
                if (refused && handler->OnEntryRefused) handler->OnEntryRefused(edit);
            });
        SetEditor(edit);
        edit->selectAll();
    } else if (spec.Kind == TInputEditorKind::List) {
        auto* list = new QComboBox();
        list->setObjectName(QStringLiteral("QuelvoListEditor"));
        list->setEditable(false);
        list->setProperty("tag", id);
        // Raised while the items are added and the stored value is selected; ListChanged returns
        // at once while it is set.
        FFilling = true;
        for (int32_t i = 0; i < InputListCount(id); ++i)
            list->addItem(QString::fromStdU16String(InputListItem(id, i, LoaderText)));
        if (FProject) {
            // A stored value that is no item (a concrete class the list does not offer) is shown
            // as it is, with no item chosen, until the user chooses one.
            list->setPlaceholderText(Tree->Text(Node, Column));
            list->setCurrentIndex(InputListSelected(*FProject, id, LoaderText));
        }
        FFilling = false;
        // Connected after the filling and the first selection, so that only the user's choices
        // reach ListChanged.
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [this] { ListChanged(); });
        SetEditor(list);
    }
    return true;
}

// Stores a list choice at once instead of at EndEdit. Once a choice has changed the value,
// FChanged stays set for the rest of the edit, so a later choice that stores nothing still marks
// the project modified.
void TQuelvoEditLink::ListChanged() {
    QComboBox* list = ListEditor();
    if (FFilling || !list || !FProject || !Tree()) return;
    const TInputNodeData* data = Tree()->GetNodeData<TInputNodeData>(Node());
    if (!data) return;
    if (StoreListEdit(*FProject, data->ParameterId, list->currentText().toStdU16String(), LoaderText))
        FChanged = true;
    if (FChanged) {
        FProject->LastChangedParameter = ParamId::NothingToRedraw;
        FProject->SetModified(true);
    }
    // Folds the drop-down after a choice; the editor itself stays open.
    if (list->view()->isVisible()) list->hidePopup();
}

// FChanged is reset first. For a list editor the choice was already stored by ListChanged, so
// Changed() reads false after EndEdit.
bool TQuelvoEditLink::EndEdit() {
    FChanged = false;
    TValidateEdit* edit = NumericEditor();
    // A refused character leaves a text that is not the number meant: the editor stays open
    // with its sign and the project keeps its value.
    if (edit && edit->Refused()) {
        if (FHandler && FHandler->OnEntryRefused) FHandler->OnEntryRefused(edit);
        return false;
    }
    StopWatching();
    const TInputNodeData* data = Tree() ? Tree()->GetNodeData<TInputNodeData>(Node()) : nullptr;
    // A value is stored only when the node has input data, the editor is numeric, and the project,
    // the handler and its input rules all exist; otherwise the editor is only hidden.
    if (data && edit && FProject && FHandler && FHandler->InputRules) {
        // A non-empty text from Normalize is reported with the value's label from column 0 in
        // front, as "label: text"; an empty one is reported as an empty note.
        const QString cut = edit->Normalize();
        const QString note = cut.isEmpty() ? cut : Tree()->Text(Node(), 0) + QStringLiteral(": ") + cut;
        TValidateEditValue value(edit);
        FChanged = StoreNumericEdit(*FProject, *FHandler->InputRules, data->ParameterId, &value);
        if (FHandler->OnValueNote) FHandler->OnValueNote(note.toStdU16String());
    }
    HideEditor();
    return true;
}

// Handles the keys that move the edit; every other key goes to the base link.
bool TQuelvoEditLink::EditorKeyDown(QKeyEvent* Event) {
    const int key = Event->key();
    const bool plain =
        (Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    // Tab and Shift+Tab (Backtab) go to the next and the previous value as Down and Up do, so
    // that the keyboard stays in the tree; Ctrl+Tab turns the page.
    const bool tab = (key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
                     (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    // Return, Enter, Up and Down count only without Shift, Ctrl or Alt; Tab counts with Shift (as
    // Backtab) but not with Ctrl or Alt.
    if (tab || (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
                          key == Qt::Key_Down))) {
        // While the list's drop-down is open the key belongs to the list, which then moves among
        // its items or picks one.
        if (QComboBox* list = ListEditor(); list && list->view()->isVisible()) return false;
        if (FHandler && Tree())
            FHandler->MoveInputEdit(Tree(), Node(), key != Qt::Key_Up && key != Qt::Key_Backtab);
        return true; // consumed, also when there is no target
    }
    return TBaseEditLink::EditorKeyDown(Event);
}
