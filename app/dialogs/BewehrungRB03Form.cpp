/*
 * Builds the crack-width limitation dialog: a bold explanation group with two read-only texts,
 * then a check box whose long text sits in a separate word-wrapping label, then OK and Cancel,
 * which only accept or reject. The dialog itself reads and writes no project data: whoever opens
 * it sets TntCheckBox beforehand and reads it afterwards. TCheckBoxText passes clicks on the label
 * to the box, so the pair acts as one check box.
 */
#include "app/dialogs/BewehrungRB03Form.h"

#include "app/dialogs/InputDialogs.h"
#include "project/TextIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The text of a check box beside it, word-wrapped: a click on it toggles the box, as a click on
// a check box's own text does.
class TCheckBoxText final : public QLabel {
public:
    // The buddy ties the label to the box, so a mnemonic in the text moves focus to the box.
    TCheckBoxText(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), FBox(box) {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    // The base handler runs first. The box toggles only on a left-button release that ends inside
    // the label, and only while the box is enabled, so dragging off the label cancels the click as
    // it would on a real check box.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            FBox->isEnabled())
            FBox->click();
    }

private:
    // Not owned: the box is a sibling created under the same dialog.
    QCheckBox* FBox;
};

} // namespace

TRissbreitenbegrenzungForm::TRissbreitenbegrenzungForm(QWidget* Owner, TParameters* Project)
    : QDialog(Owner) {
    setWindowTitle(InputText(TextId::CrackWidthLimitation));
    auto* layout = new QVBoxLayout(this);
    gbErklaerung = new QGroupBox(InputText(TextId::Explanation), this);
    gbErklaerung->setObjectName("gbErklaerung");
    QFont bold = gbErklaerung->font();
    bold.setBold(true);
    gbErklaerung->setFont(bold);
    auto* groupLayout = new QVBoxLayout(gbErklaerung);
    // Children inherit the group's bold font, so the two text edits get the dialog's regular font
    // back.
    QFont regular = font();
    memoErklaerung = new QTextEdit(gbErklaerung);
    memoErklaerung->setObjectName("memoErklaerung");
    memoErklaerung->setReadOnly(true);
    memoErklaerung->setFont(regular);
    memoErklaerung->setPlainText(InputText(TextId::HereYouCanEnterWhether));
    groupLayout->addWidget(memoErklaerung);
    TntLabelAuszug = new QLabel(InputText(TextId::ExcerptFromTheDesignMethod), gbErklaerung);
    TntLabelAuszug->setObjectName("TntLabelAuszug");
    groupLayout->addWidget(TntLabelAuszug);
    memoAuszugZulassung = new QTextEdit(gbErklaerung);
    memoAuszugZulassung->setObjectName("memoAuszugZulassung");
    memoAuszugZulassung->setReadOnly(true);
    memoAuszugZulassung->setFont(regular);
    // The excerpt is every text id from ResistanceToSplittingForces through HalfNskBondedAnchors
    // inclusive, one per line, so it relies on those ids being consecutive.
    QStringList lines;
    for (int id = TextId::ResistanceToSplittingForces; id <= TextId::HalfNskBondedAnchors; ++id)
        lines << InputText(id);
    memoAuszugZulassung->setPlainText(lines.join(QLatin1Char('\n')));
    groupLayout->addWidget(memoAuszugZulassung);
    layout->addWidget(gbErklaerung, 1);
    // The check box's text is long: it wraps beside the box.
    const QString boxText = InputText(TextId::AReinforcementIsPresentThat);
    // The box has no text of its own, so its accessible name carries the text for screen readers.
    TntCheckBox = new QCheckBox(this);
    TntCheckBox->setObjectName("TntCheckBox");
    TntCheckBox->setAccessibleName(boxText);
    TntCheckBoxText = new TCheckBoxText(boxText, TntCheckBox, this);
    TntCheckBoxText->setObjectName("TntCheckBoxText");
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(TntCheckBox, 0, Qt::AlignTop);
    boxRow->addWidget(TntCheckBoxText, 1);
    layout->addLayout(boxRow);
    AddDialogButtons(*this, *layout, TextId::Cancel, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareInputDialog(*this, "RissbreitenbegrenzungForm", 594, 444, QStringLiteral("Arial"), 11, Project);
}
