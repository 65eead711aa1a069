#pragma once
// What the data entry's modal dialogs share: how they are shown (replaceable, so that tests can
// operate a dialog while it is open), their texts, look and pictures.

#include <QPixmap>
#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;
class TParameters;

// Shows a dialog modally: InputDialogExec when set, else QDialog::exec. The result code.
extern std::function<int(QDialog& Dialog)> InputDialogExec;
int ExecInputDialog(QDialog& Dialog);

// The text of an identifier in the loaded language (line breaks as "\n").
QString InputText(int Id);

// Object name, client size, font and, with a project, the form colour of slot 2005 and the
// colour scheme applied to every control.
void PrepareInputDialog(QDialog& Dialog, const char* Name, int Width, int Height, const QString& FontFamily,
                        int PixelSize, const TParameters* Project);

// The row of the OK button ("btnOK", text TextId::OK) and the cancel button ("btnCancel", text
// CancelTextId), right-aligned at the end of Layout. The caller connects them.
void AddDialogButtons(QDialog& Dialog, QBoxLayout& Layout, int CancelTextId, QPushButton*& Ok,
                      QPushButton*& Cancel);

// A bitmap resource of the data entry ("L1_1", "HEB", "duebel_mit_klemmung" ...); a null pixmap
// when there is none.
QPixmap InputPicture(const QString& Name);
