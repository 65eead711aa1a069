/*
 * Builds the start-up picture dialog: an 800×600 picture area above a 47-pixel strip holding a
 * "don't show again" box and OK. The picture file lies under the common files folder and is loaded
 * in the constructor. If the file is missing or unreadable, an error message names the path and
 * the dialog is left without a picture. OK runs under RunGuarded; with the box ticked, it records
 * in the current user's registry that the picture is not to be shown again, and then it accepts.
 */
#include "app/dialogs/QuelvoAdd.h"

#include "app/widgets/HandlerGuard.h"
#include "app/widgets/InfoFenster.h"
#include "platform/win/Registry.h"
#include "project/Paths.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TQuelvoAddForm::TQuelvoAddForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QuelvoAddForm"));
    setWindowTitle(QStringLiteral("Quelvo Oy"));
    setFont(QFont(QStringLiteral("Tahoma")));
    // The outer layout has no margins and no spacing, so the height is 600 + 47 = 647.
    setFixedSize(800, 647);

    auto* panelPicture = new QFrame(this);
    panelPicture->setObjectName(QStringLiteral("panelPicture"));
    panelPicture->setStyleSheet(QStringLiteral("background-color: black;"));
    TntImage1 = new QLabel(panelPicture);
    TntImage1->setObjectName(QStringLiteral("TntImage1"));
    TntImage1->setGeometry(0, 0, 800, 600);
    // Scaled contents stretch a picture of any size to the 800×600 label.
    TntImage1->setScaledContents(true);
    panelPicture->setFixedSize(800, 600);

    auto* panelBottom = new QFrame(this);
    panelBottom->setObjectName(QStringLiteral("panelBottom"));
    panelBottom->setFixedHeight(47);
    TntCheckBox1 = new QCheckBox(LanguageText(TextId::DontShowAgain), panelBottom);
    TntCheckBox1->setObjectName(QStringLiteral("TntCheckBox1"));
    TntButtonOK = new QPushButton(LanguageText(TextId::OK), panelBottom);
    TntButtonOK->setObjectName(QStringLiteral("TntButtonOK"));
    TntButtonOK->setDefault(true);
    auto* bottom = new QHBoxLayout(panelBottom);
    bottom->addWidget(TntCheckBox1);
    bottom->addStretch();
    bottom->addWidget(TntButtonOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelPicture);
    layout->addWidget(panelBottom);
    connect(TntButtonOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { TntButtonOKClick(); }); });

    const QString file = PictureFileName();
    QImage picture;
    // The empty-name test, the file test and the load must all pass; any one of them failing leads
    // to the error message.
    if (!file.isEmpty() && QFileInfo(file).isFile() && picture.load(file))
        TntImage1->setPixmap(QPixmap::fromImage(picture));
    else
        LocalizedMessageDlg(QStringLiteral("File not found: %1").arg(file), mtError, {mbOK}, 0);
}

QString TQuelvoAddForm::PictureFileName() {
    const auto common = GetCommonFilesFolder();
    // Without a common files folder the prefix is empty, and the name that results is relative.
    const std::u16string folder = common ? *common : std::u16string();
    return QString::fromStdU16String(folder) +
           QStringLiteral("Quelvo Shared/products/images/helmquad2Splash.jpg");
}

void TQuelvoAddForm::TntButtonOKClick() {
    if (TntCheckBox1->isChecked()) {
        Win::TRegistry registry(Win::TRootKey::CurrentUser);
        // Writing 0 means the start-up check skips the picture next time, because that check shows
        // it only when the value is missing or equals 1.
        if (registry.OpenKey(kQuelvoRegistryKey, true)) registry.WriteInteger(kShowAddValue, 0);
    }
    // The dialog accepts whether or not the registry key could be opened.
    accept();
}
