/*
 * Holds the helpers that the data-entry dialogs share. ExecInputDialog routes every modal run
 * through the replaceable InputDialogExec hook. InputText fetches texts from the global
 * LanguageLoader, PrepareInputDialog sets the name, size, font and project colours, and
 * AddDialogButtons builds the OK/Cancel row. InputPicture loads bitmaps after registering their
 * resource on the first call.
 */
#include "app/dialogs/InputDialogs.h"

#include "app/widgets/ColorScheme.h"
#include "project/GetResources.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/PictureHelpers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

std::function<int(QDialog& Dialog)> InputDialogExec;

// The data entry's pictures live in a resource of the static window library; it is registered
// on first use.
static void InitInputPictures() {
    // The static flag makes Q_INIT_RESOURCE run only on the first call.
    static bool done = false;
    if (done) return;
    done = true;
    Q_INIT_RESOURCE(quelvo_input_pictures);
}

int ExecInputDialog(QDialog& Dialog) {
    // When no hook is set, the dialog's own exec() runs it.
    if (InputDialogExec) return InputDialogExec(Dialog);
    return Dialog.exec();
}

void AddDialogButtons(QDialog& Dialog, QBoxLayout& Layout, int CancelTextId, QPushButton*& Ok,
                      QPushButton*& Cancel) {
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    Ok = new QPushButton(InputText(TextId::OK), &Dialog);
    Ok->setObjectName("btnOK");
    Cancel = new QPushButton(InputText(CancelTextId), &Dialog);
    Cancel->setObjectName("btnCancel");
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    Layout.addLayout(buttons);
}

QString InputText(int Id) {
    // With no language loaded, every text is empty.
    if (!LanguageLoader) return QString();
    // Windows line breaks become "\n", so "a\r\nb" displays as two lines with no stray carriage
    // return.
    return QString::fromStdU16String(LanguageLoader->GetText(Id))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void PrepareInputDialog(QDialog& Dialog, const char* Name, int Width, int Height, const QString& FontFamily,
                        int PixelSize, const TParameters* Project) {
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setFixedSize(Width, Height);
    QFont font(FontFamily);
    font.setPixelSize(PixelSize);
    Dialog.setFont(font);
    // Without a project or its colours, only the name, size and font are set; otherwise the window
    // colour comes from the ColorBackground slot.
    if (Project && Project->Colors) {
        QPalette palette = Dialog.palette();
        palette.setColor(QPalette::Window, ColorFromValue(Project->Colors->GetColor(ColorBackground)));
        Dialog.setPalette(palette);
        Dialog.setAutoFillBackground(true);
        ApplyColorScheme(*Project->Colors, &Dialog);
    }
}

QPixmap InputPicture(const QString& Name) {
    InitInputPictures();
    QImage image;
    LoadBitmapResource(Name, image);
    // A failed load leaves the image null, which gives a null pixmap that callers test with
    // isNull().
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
