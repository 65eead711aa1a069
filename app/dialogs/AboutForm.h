#pragma once
// The about box: the maker and the developer firm with their addresses and web sites, the
// libraries the program contains, and the program's version.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class TParameters;

// The developer firm's web address (the maker's comes from GetWebAddress).
inline constexpr char16_t DeveloperWebAddress[] = u"https://www.nuvotek.example/";

class TFormAboutQuelvo : public QDialog {
    Q_OBJECT
public:
    TFormAboutQuelvo(QWidget* owner, TParameters* parameters);

    // The maker's web address in the settings' language.
    QString MakerAddress() const;
    // Opens a web address (the desktop's browser unless replaced).
    static std::function<void(const QString& url)> OpenUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TParameters* FParameters;
};
