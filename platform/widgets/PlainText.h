#pragma once
// Texts read from files or libraries (catalogue names and designations, project names and paths,
// a library's causes, settings) shown as the text they are. Qt reads a label's, a tooltip's or a
// message box's text that looks like markup (Qt::mightBeRichText) as rich text, a window title's
// "[*]" as the place of its modified mark and a menu caption's "&" as its shortcut. A label that
// shows such a text is set to Qt::PlainText; where it needs bold or colour, the text goes in
// escaped (QString::toHtmlEscaped). The rest goes through these.

#include <QMessageBox>
#include <QString>

class QWidget;

// The tooltip that shows `text` as it is: unchanged where Qt reads it as plain text, otherwise
// escaped in a paragraph that keeps its spaces and line breaks.
QString PlainToolTip(const QString& text);

// The window title that shows `text` as it is: each "[*]" in it doubled.
QString PlainWindowTitle(const QString& text);

// The menu or button caption that shows `text` as it is: each "&" doubled, so it marks no shortcut.
QString PlainCaption(const QString& text);

// A modal message box whose text shows as it is (the static functions of QMessageBox read it as
// markup where it looks like markup). Returns the button pressed.
QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
