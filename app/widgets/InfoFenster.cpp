/*
 * Sends explanatory texts to one registered text pane and lowers formula symbols in two known
 * texts. The pane is held in a QPointer, so a destroyed pane reads as null and ShowInfo returns at
 * once. The enabled switch controls only whether the pane's text is replaced. The subscript pass
 * runs on whatever the pane holds, so with the switch off it formats the text already shown.
 */
#include "app/widgets/InfoFenster.h"

#include "project/GetResources.h"
#include "project/TextIds.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QPointer<QTextEdit> infoControl;
bool infoEnabled = false;

constexpr int kTextConcreteStrength = TextId::ConcreteStrengthAccordingToEN;
constexpr int kTextCompressionZone = TextId::VerifiedCompressionZoneIfL;

// Lowers Length characters from the document position Start as a subscript.
void Subscript(QTextDocument* document, int start, int length) {
    // The cursor selects the range start to start+length; mergeCharFormat adds only the vertical
    // alignment and keeps the existing font and colour.
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cursor.mergeCharFormat(format);
}

// In every line, the first occurrence of the text.
void SubscriptInEachLine(QTextDocument* document, const QString& text) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // indexOf works on the block's own text, so block.position() is added to get a document
        // position: "cm,cyl" at 10 in a block starting at 42 lowers 52 to 58.
        const int at = block.text().indexOf(text);
        if (at >= 0) Subscript(document, block.position() + at, text.size());
    }
}

// The first occurrence in the whole text; the letters at the given offsets from its start.
void SubscriptLetters(QTextDocument* document, const QString& text, std::initializer_list<int> offsets) {
    // find searches from the document start and gives a null cursor when the text is absent.
    // Offsets count from the match start, so in "σL + σR" offset 1 is the L and offset 6 is the R.
    const QTextCursor found = document->find(text);
    if (found.isNull()) return;
    for (int offset : offsets) Subscript(document, found.selectionStart() + offset, 1);
}

} // namespace

void SetInfoControl(QTextEdit* control) {
    infoControl = control;
}

QTextEdit* InfoControl() {
    return infoControl.data();
}

void SetInfoEnabled(bool enabled) {
    infoEnabled = enabled;
}

bool InfoEnabled() {
    return infoEnabled;
}

QString LanguageText(int id) {
    // With no loaded language every identifier gives an empty string, so a non-empty Text matches
    // neither formula text.
    return LanguageLoader ? QString::fromStdU16String(LanguageLoader->GetText(id)) : QString();
}

void ShowInfo(const QString& Text) {
    QTextEdit* control = infoControl.data();
    if (control == nullptr) return;
    if (infoEnabled) {
        QString shown = Text;
        // Turning "\r\n" into "\n" makes each source line one text block, which is what
        // SubscriptInEachLine walks.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        control->setPlainText(shown);
    }
    // An empty Text has nothing to lower; when enabled, it has already cleared the pane.
    if (Text.isEmpty()) return;
    QTextDocument* document = control->document();
    if (Text == LanguageText(kTextConcreteStrength)) {
        SubscriptInEachLine(document, QStringLiteral("cm,cyl"));
        SubscriptInEachLine(document, QStringLiteral("cm,cube"));
    } else if (Text == LanguageText(kTextCompressionZone)) {
        SubscriptLetters(document, QStringLiteral(u"σL + σR"), {1, 6});
        SubscriptLetters(document, QStringLiteral(u"σR = 3"), {1});
        SubscriptLetters(document, QStringLiteral(u"σL: "), {1});
    }
}
