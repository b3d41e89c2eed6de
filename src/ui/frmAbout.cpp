#include "ui/frmAbout.h"

#include "base/UserInterface.h"
#include "ui/BuildInfo.h"
#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"
#include "ui/UiIcons.h"
#include "ui/UserGuide.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace pivaro {

namespace {

// A label of the design width that grows to its text, so that a long maker's
// text is not cut, up to the right edge of the window.
void PlaceText(const FormLayout& layout, QLabel* label, int left, int top, int width, int height, int clientWidth)
{
    layout.Place(label, left, top, width, height);
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(qMin(needed, layout.Px(clientWidth) - label->x()), label->height());
}

} // namespace

frmAbout::Info frmAbout::Info::OfThisBuild()
{
    Info info;
    info.productName = QString::fromUtf8(BuildInfo::ProductName);
    info.major = BuildInfo::VersionMajor;
    info.minor = BuildInfo::VersionMinor;
    info.revision = BuildInfo::VersionRevision;
    info.makerName = QString::fromUtf8(BuildInfo::MakerName);
    info.makerStreet = QString::fromUtf8(BuildInfo::MakerStreet);
    info.makerTown = QString::fromUtf8(BuildInfo::MakerTown);
    info.makerPhone = QString::fromUtf8(BuildInfo::MakerPhone);
    info.makerFax = QString::fromUtf8(BuildInfo::MakerFax);
    info.makerMail = QString::fromUtf8(BuildInfo::MakerMail);
    info.makerMailLink = QString::fromUtf8(BuildInfo::MakerMailLink);
    return info;
}

QString frmAbout::VersionLine(const Info& info)
{
    return info.productName + QLatin1Char(' ') + QString::number(info.major) + QLatin1Char('.')
           + QString::number(info.minor) + QLatin1Char('.') + QString::number(info.revision);
}

frmAbout::frmAbout(QWidget* parent, const Info& info)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      info_(info)
{
    // The font of the other windows: a larger one here looked out of place.
    const FormLayout layout(this);
    constexpr int clientWidth = 4395;
    setObjectName(QStringLiteral("frmAbout"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("A propos"));
    setAccessibleName(windowTitle());

    lbl_NomApp = layout.Add(new QLabel, "lbl_NomApp", QString());
    lbl_company = layout.Add(new QLabel(QStringLiteral("Réalisé par")), "lbl_company", QString());
    Label3 = layout.Add(new QLabel(info.makerStreet), "Label3", info.makerStreet);
    layout.PlaceSizedToText(Label3, 240, 960);
    Label4 = layout.Add(new QLabel(info.makerTown), "Label4", info.makerTown);
    layout.PlaceSizedToText(Label4, 240, 1200);
    Label5 = layout.Add(new QLabel(QStringLiteral("Tél : ") + info.makerPhone), "Label5", QString());
    Label6 = layout.Add(new QLabel(QStringLiteral("Fax : ") + info.makerFax), "Label6", QString());
    lblMail = layout.Add(new LinkLabel(info.makerMail), "lblMail", info.makerMail);
    Image1 = layout.Add(new QLabel, "Image1", QStringLiteral("Logo de ") + info.productName);
    layout.Place(Image1, 3240, 120, 1005, 705);
    Image1->setPixmap(UiIcons::Logo());
    Image1->setScaledContents(true);
    auto* Frame1 = layout.Add(new QFrame, "Frame1", QStringLiteral("Séparateur"));
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    layout.Place(Frame1, 0, 2400, 4308, 36);
    cmdOK = layout.Add(new QPushButton(QStringLiteral("&OK")), "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    layout.Place(cmdOK, 1440, 2520, 1332, 372);
    layout.SetFixedClientSize(clientWidth, 2985);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lblMail, &LinkLabel::Clicked, this, [this] { lblMail_Click(); });

    Form_Load();
    PlaceText(layout, lbl_NomApp, 240, 120, 1935, 255, clientWidth);
    PlaceText(layout, lbl_company, 240, 480, 1935, 255, clientWidth);
    PlaceText(layout, Label5, 240, 1440, 1935, 255, clientWidth);
    PlaceText(layout, Label6, 240, 1680, 1935, 255, clientWidth);
    PlaceText(layout, lblMail, 240, 2040, 1935, 255, clientWidth);
    for (QLabel* label : {lbl_NomApp, lbl_company, Label5, Label6})
        label->setAccessibleName(label->text());

    // Centred on the screen.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAbout::Form_Load()
{
    lbl_NomApp->setText(VersionLine(info_));
    lbl_company->setText(lbl_company->text() + QLatin1Char(' ') + info_.makerName);
}

void frmAbout::lblMail_Click()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool opened = false;
    // Whatever the system answers, the pointer comes back.
    try {
        opened = QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + info_.makerMailLink));
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
    if (!opened)
        UserInterface::Installed().ShowMessage(QStringLiteral("Aucun programme de messagerie n'a pu être ouvert. "
                                                              "Écrivez à ")
                                                   + info_.makerMailLink + QStringLiteral(".\n")
                                                   + UserGuide::WhereItIs(),
                                               UserInterface::Icon::Warning, QStringLiteral("pivaro"));
}

} // namespace pivaro
