/*
 * Builds a fixed-size about dialog from two group boxes (the maker's and the developer's), each
 * holding an address text, a drawn logo and a web-address label, followed by a licence text and a
 * bottom row with the program's file version and a close button. The dialog installs itself as
 * event filter on both logos and both web labels. On a mouse release over one of them, eventFilter
 * opens a web address through the replaceable OpenUrl hook, inside RunGuarded. The maker's address
 * is looked up again at click time through MakerAddress, which depends on the settings' language.
 */
#include "app/dialogs/AboutForm.h"

#include "app/widgets/HandlerGuard.h"
#include "app/widgets/InfoFenster.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/VersionInfo.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The default hook hands the address to QDesktopServices. Because every click of the dialog goes
// through this static std::function, other code can swap it before a click without touching the
// dialog.
std::function<void(const QString& url)> TFormAboutQuelvo::OpenUrl = [](const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
};

namespace {

// NoTextInteraction keeps the address from being selected or focused with the mouse. The
// pointing-hand cursor goes on the viewport because that is the widget under the mouse in a
// QPlainTextEdit.
QPlainTextEdit* AddressMemo(QWidget* parent, const char* name, const QString& text) {
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setObjectName(QString::fromUtf8(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    memo->viewport()->setCursor(Qt::PointingHandCursor);
    return memo;
}

// A small drawn logo: a coloured square with the firm's initial.
QPixmap Logo(const QColor& color, QChar letter) {
    // The square is inset 2 pixels on each side (60 of 64) with 10-pixel corner radii. The letter
    // is centred on the whole 64 x 64 pixmap, so it sits in the square's middle.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"), 30, QFont::Bold);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    return pixmap;
}

} // namespace

// parameters may be null: MakerAddress then uses language 0. The fixed size also stops the user
// from resizing the box.
TFormAboutQuelvo::TFormAboutQuelvo(QWidget* owner, TParameters* parameters)
    : QDialog(owner), FParameters(parameters) {
    setObjectName(QStringLiteral("FormAboutQuelvo"));
    setWindowTitle(LanguageText(TextId::Info));
    setFont(QFont(QStringLiteral("Arial")));
    setFixedSize(514, 426);
    // The bold copy is used only for the two group-box titles. A child widget inherits its
    // parent's font, so the memos and links inside are set back to the dialog's normal font
    // further down.
    QFont bold = font();
    bold.setBold(true);

    auto* gbAboutQuelvo = new QGroupBox(LanguageText(TextId::Quelvo), this);
    gbAboutQuelvo->setObjectName(QStringLiteral("gbAboutQuelvo"));
    gbAboutQuelvo->setFont(bold);
    auto* memoAboutQuelvo =
        AddressMemo(gbAboutQuelvo, "memoAboutQuelvo",
                    QStringLiteral("Quelvo Oy\nTeollisuuskatu 12\nFI-33100 Tampere, Finland"));
    auto* imgQuelvoLogo = new QLabel(gbAboutQuelvo);
    imgQuelvoLogo->setObjectName(QStringLiteral("imgQuelvoLogo"));
    imgQuelvoLogo->setPixmap(Logo(QColor(0x00, 0x41, 0x79), QLatin1Char('Q')));
    // The label's text is the address itself, so the shown link and the one opened on a click come
    // from the same lookup.
    auto* lblWebsiteQuelvo = new QLabel(MakerAddress(), gbAboutQuelvo);
    lblWebsiteQuelvo->setObjectName(QStringLiteral("lblWebsiteQuelvo"));
    // The address memo spans both rows of column 0, with the logo above the web label in column 1.
    auto* q = new QGridLayout(gbAboutQuelvo);
    q->addWidget(memoAboutQuelvo, 0, 0, 2, 1);
    q->addWidget(imgQuelvoLogo, 0, 1, Qt::AlignCenter);
    q->addWidget(lblWebsiteQuelvo, 1, 1);

    auto* gbAboutNuv = new QGroupBox(QStringLiteral("Nuvotek"), this);
    gbAboutNuv->setObjectName(QStringLiteral("gbAboutNuv"));
    gbAboutNuv->setFont(bold);
    auto* memoAboutNuv =
        AddressMemo(gbAboutNuv, "memoAboutNuv",
                    QStringLiteral("Nuvotek Software GmbH\nAm Werkhof 3\nD-70173 Stuttgart, Germany"));
    auto* imgNuvLogo = new QLabel(gbAboutNuv);
    imgNuvLogo->setObjectName(QStringLiteral("imgNuvLogo"));
    imgNuvLogo->setPixmap(Logo(QColor(0xF4, 0x81, 0x1F), QLatin1Char('N')));
    auto* lblWebsiteNuv = new QLabel(QString::fromStdU16String(DeveloperWebAddress), gbAboutNuv);
    lblWebsiteNuv->setObjectName(QStringLiteral("lblWebsiteNuv"));
    auto* n = new QGridLayout(gbAboutNuv);
    n->addWidget(memoAboutNuv, 0, 0, 2, 1);
    n->addWidget(imgNuvLogo, 0, 1, Qt::AlignCenter);
    n->addWidget(lblWebsiteNuv, 1, 1);

    for (QWidget* w : {memoAboutQuelvo, memoAboutNuv}) w->setFont(font());
    for (QLabel* link : {lblWebsiteQuelvo, lblWebsiteNuv}) {
        QPalette palette = link->palette();
        // The link labels take the palette's highlight colour as their text colour, so they stand
        // out as clickable.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        link->setPalette(palette);
        link->setFont(font());
    }
    // eventFilter tells these widgets apart only by the object names set above, so a renamed
    // widget silently stops opening its address.
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgQuelvoLogo, lblWebsiteQuelvo, imgNuvLogo, lblWebsiteNuv}) {
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }

    auto* memoAboutGeneral = new QPlainTextEdit(this);
    memoAboutGeneral->setObjectName(QStringLiteral("memoAboutGeneral"));
    memoAboutGeneral->setReadOnly(true);
    memoAboutGeneral->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont small(QStringLiteral("Arial"));
    // A pixel size, unlike a point size, keeps the licence text at 9 pixels whatever the screen's
    // pixels per inch.
    small.setPixelSize(9);
    memoAboutGeneral->setFont(small);
    memoAboutGeneral->setPlainText(QStringLiteral(
        "This program contains Qt source code that can be obtained from https://download.qt.io\n"
        "This program contains zlib source code that can be obtained from https://zlib.net\n"
        "This program contains libjpeg source code that can be obtained from https://ijg.org"));

    auto* panelBottom = new QFrame(this);
    panelBottom->setObjectName(QStringLiteral("panelBottom"));
    // The version is read from the running program's own file and shown as GetFileVersionString
    // returns it.
    const std::string version = Win::GetFileVersionString(Win::ProgramFilePath().string());
    auto* TntLabelVersion = new QLabel(
        LanguageText(TextId::Version) + QLatin1Char(' ') + QString::fromStdString(version), panelBottom);
    TntLabelVersion->setObjectName(QStringLiteral("TntLabelVersion"));
    auto* btnClose = new QPushButton(LanguageText(TextId::Close), panelBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout(panelBottom);
    bottom->addWidget(TntLabelVersion);
    bottom->addStretch();
    bottom->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbAboutQuelvo);
    layout->addWidget(gbAboutNuv);
    layout->addWidget(memoAboutGeneral);
    layout->addWidget(panelBottom);
}

QString TFormAboutQuelvo::MakerAddress() const {
    std::u16string url;
    GetWebAddress(FParameters ? FParameters->Settings->GetLanguage() : 0, url);
    return QString::fromStdU16String(url);
}

// Only a button release counts as a click; presses and all other events, and releases on any other
// watched object, go on to QDialog. Returning true consumes the release, so the label or logo does
// not handle it as well.
bool TFormAboutQuelvo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString name = watched->objectName();
        if (name == QLatin1String("imgQuelvoLogo") || name == QLatin1String("lblWebsiteQuelvo")) {
            // MakerAddress runs when the click happens, so the address follows the language
            // setting at that moment rather than the one at construction.
            RunGuarded([this] { OpenUrl(MakerAddress()); });
            return true;
        }
        if (name == QLatin1String("imgNuvLogo") || name == QLatin1String("lblWebsiteNuv")) {
            RunGuarded([] { OpenUrl(QString::fromStdU16String(DeveloperWebAddress)); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
