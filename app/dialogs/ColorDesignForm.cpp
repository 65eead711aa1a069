/*
 * Builds a dialog that edits its own colour set: one read-only line edit per kColorEdits entry,
 * tagged with its slot and painted in that slot's colour. A click on an edit, caught by the
 * dialog's event filter, asks PickColor for a colour, stores it and repaints. Load, Save and
 * Default change or write the set through PickFile and TColorParameter, and Apply only hands the
 * dialog to OnApply. Button handlers and edit clicks all run through RunGuarded.
 */
#include "app/dialogs/ColorDesignForm.h"

#include "app/widgets/ColorScheme.h"
#include "app/widgets/HandlerGuard.h"
#include "project/ColorParameters.h"
#include "project/ui/MyTntDialogs.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs a fixed label with the colour slot its edit shows and sets.
struct TColorEditRow {
    const char* Label;
    int Slot;
};
const TColorEditRow kColorEdits[] = {
    {"Hintergrund Allgemein", ColorBackground},
    {"Editfeld im Baum", ColorTreeLines},
    {"Text im Baum", ColorTreeText},
    {"Splitter", ColorSplitter},
    {"Toolbar Gradient Start", ColorToolbarStart},
    {"Toolbar Gadient End", ColorToolbarEnd},
    {"Toolbar Hottrack", ColorHotTrack},
    {"Hintergrund Grafik", ColorDrawing},
};

// A file-dialog filter in description|pattern form that limits the dialogs to qcd files.
const QString kColorDesignFilter = QStringLiteral("Quelvo Color Design|*.qcd");

// The colour dialog's custom colours from and to entries "ColorA=1F81F4" (BBGGRR digits).
void TakeCustomColors(const std::vector<std::string>& entries) {
    for (int i = 0; i < QColorDialog::customCount() && i < int(entries.size()); ++i) {
        const std::string& entry = entries[size_t(i)];
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        bool ok = false;
        const int value = QString::fromStdString(entry.substr(eq + 1)).toInt(&ok, 16);
        if (ok) QColorDialog::setCustomColor(i, ColorFromValue(value));
    }
}

// Rewrites the entries from scratch, at most 16, naming them ColorA, ColorB and so on by index.
// Each value is six upper-case hex digits, zero-padded, so 255 in slot 0 becomes "ColorA=0000FF".
void GiveBackCustomColors(std::vector<std::string>& entries) {
    entries.clear();
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        const QColor color = QColorDialog::customColor(i);
        const QString hex = QStringLiteral("%1").arg(ColorToValue(color), 6, 16, QLatin1Char('0')).toUpper();
        entries.push_back("Color" + std::string(1, char('A' + i)) + "=" + hex.toStdString());
    }
}

// The custom colours are loaded before the dialog opens and written back only when a colour is
// chosen. A cancelled dialog returns an invalid colour, which leaves both the colour and the
// entries untouched.
bool DefaultPickColor(QWidget* parent, QColor& color, std::vector<std::string>& customColors) {
    TakeCustomColors(customColors);
    const QColor chosen = QColorDialog::getColor(color, parent);
    if (!chosen.isValid()) return false;
    color = chosen;
    GiveBackCustomColors(customColors);
    return true;
}

bool DefaultPickFile(QWidget* parent, bool save, QString& fileName) {
    // A save dialog is held through the open dialog's type, and only saving sets a default
    // extension.
    std::unique_ptr<TTntOpenDialog> dialog(save ? new TTntSaveDialog(parent) : new TTntOpenDialog(parent));
    dialog->Filter = kColorDesignFilter;
    if (save) dialog->DefaultExt = QStringLiteral("qcd");
    if (!dialog->Execute()) return false;
    fileName = dialog->FileName();
    return true;
}

} // namespace

TFormColorDesign::TFormColorDesign(QWidget* parent)
    : QDialog(parent), FColors(std::make_unique<TColorParameter>()) {
    setObjectName(QStringLiteral("FormColorDesign"));
    setWindowTitle(QStringLiteral("Quelvo Colors"));
    // The colour picker starts with these four custom colours until the user changes them.
    FColors->CustomColors = {"ColorA=1F81F4", "ColorB=794100", "ColorC=D1D1CF", "ColorD=C5C5C2"};

    auto* group = new QGroupBox(QStringLiteral("Select Colors"), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const TColorEditRow& r : kColorEdits) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("edColor%1").arg(r.Slot));
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setCursor(Qt::PointingHandCursor);
        // The slot number stored as the tag is how ColorEdit, RefreshColorEdits and EditClick map
        // an edit back to its colour.
        edit->setProperty("tag", r.Slot);
        edit->setFixedWidth(80);
        // The dialog filters the edit's events, so a mouse release on the edit opens the picker.
        edit->installEventFilter(this);
        grid->addWidget(new QLabel(QString::fromUtf8(r.Label), group), row, 0);
        grid->addWidget(edit, row, 1);
        FEdits.push_back(edit);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* text, void (TFormColorDesign::*handler)()) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::fromUtf8(name));
        connect(button, &QPushButton::clicked, this,
                [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
        buttons->addWidget(button);
        return button;
    };
    addButton("btnApply", "Apply", &TFormColorDesign::btnApplyClick)->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel closes without calling OnApply, and the changed colours stay in FColors.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(cancel);
    addButton("btnLoad", "Load", &TFormColorDesign::btnLoadClick);
    addButton("btnSave", "Save", &TFormColorDesign::btnSaveClick);
    addButton("btnDefault", "Default", &TFormColorDesign::btnDefaultClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Set after the widgets exist. An owner may replace either function to pick colours or files
    // without opening a dialog.
    PickColor = [this](QColor& color, std::vector<std::string>& custom) {
        return DefaultPickColor(this, color, custom);
    };
    PickFile = [this](bool save, QString& fileName) { return DefaultPickFile(this, save, fileName); };
    RefreshColorEdits();
}

TFormColorDesign::~TFormColorDesign() = default;

// A linear search over the edits by tag, returning null when no edit has that slot.
QLineEdit* TFormColorDesign::ColorEdit(int slot) const {
    for (QLineEdit* edit : FEdits)
        if (edit->property("tag").toInt() == slot) return edit;
    return nullptr;
}

void TFormColorDesign::RefreshColorEdits() {
    for (QLineEdit* edit : FEdits) {
        QPalette palette = edit->palette();
        // The slot's colour is shown as the edit's base (background) colour.
        palette.setColor(QPalette::Base, ColorFromValue(FColors->GetColor(edit->property("tag").toInt())));
        edit->setPalette(palette);
    }
}

void TFormColorDesign::showEvent(QShowEvent* event) {
    // Repainting on show picks up changes made through Colors() after construction.
    RefreshColorEdits();
    QDialog::showEvent(event);
}

bool TFormColorDesign::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse releases on line edits are handled, and they are swallowed. Every other event
    // goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            RunGuarded([&] { EditClick(edit); });
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

void TFormColorDesign::EditClick(QLineEdit* edit) {
    const int slot = edit->property("tag").toInt();
    QColor color = ColorFromValue(FColors->GetColor(slot));
    // A missing picker or a cancelled choice leaves the set unchanged. The custom colours are
    // passed by reference, so the picker's changes stay in FColors.
    if (!PickColor || !PickColor(color, FColors->CustomColors)) return;
    FColors->SetColor(slot, ColorToValue(color));
    RefreshColorEdits();
}

void TFormColorDesign::btnApplyClick() {
    if (OnApply) OnApply(this);
}

void TFormColorDesign::btnLoadClick() {
    QString fileName;
    if (!PickFile || !PickFile(false, fileName)) return;
    // Load and Default repaint the edits afterwards. Save changes nothing that is shown.
    FColors->LoadFromFile(fileName.toStdString());
    RefreshColorEdits();
}

void TFormColorDesign::btnSaveClick() {
    QString fileName;
    if (!PickFile || !PickFile(true, fileName)) return;
    FColors->SaveToFile(fileName.toStdString());
}

void TFormColorDesign::btnDefaultClick() {
    FColors->SetDefaults();
    RefreshColorEdits();
}
