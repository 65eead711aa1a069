#pragma once
// The start-up picture, shown once after start unless the user asked not to see it again.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TQuelvoAddForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuelvoAddForm(QWidget* parent = nullptr);

    // The picture file: <common files>/Quelvo Shared/products/images/helmquad2Splash.jpg.
    static QString PictureFileName();

    QLabel* TntImage1 = nullptr;
    QCheckBox* TntCheckBox1 = nullptr;
    QPushButton* TntButtonOK = nullptr;

    // With the check box ticked: "ShowAdd" = 0 in the user's "Software\Quelvo Oy"; then closes
    // with OK.
    void TntButtonOKClick();
};

// Registry key and value of the start-up picture.
inline constexpr char16_t kQuelvoRegistryKey[] = u"Software\\Quelvo Oy";
inline constexpr char16_t kShowAddValue[] = u"ShowAdd";
