#pragma once
// The info window: the read-only rich-text pane below the small drawing in which the program
// explains the focused input. A few formula symbols of two texts get subscript indices.

#include <QString>

class QTextEdit;

// The pane the texts go to (null: none; ShowInfo then does nothing).
void SetInfoControl(QTextEdit* control);
QTextEdit* InfoControl();
// Whether the info window is on (the settings' info-window switch).
void SetInfoEnabled(bool enabled);
bool InfoEnabled();

// With a pane and the info window on, the pane shows Text ("\r\n" as line breaks). Then, when
// Text is TextId::ConcreteStrengthAccordingToEN of the current language, the first "cm,cyl" and "cm,cube" of
// each line are lowered; when it is TextId::VerifiedCompressionZoneIfL, the index letters after the sigma of
// "σL + σR", "σR = 3" and "σL: ". An empty Text clears the pane.
void ShowInfo(const QString& Text);

// The text of an identifier in the loaded language.
QString LanguageText(int id);
