/*
 * Builds a fixed-size About box in code and opens, through the desktop, the two things it links
 * to. The constructor keeps a copy of the given Info, creates the labels, then lets Form_Load
 * write the version line and the maker's name before accessible names are taken from the texts and
 * the layout is measured. The mail link uses that copy later, while the licences link looks up its
 * file at each click. When the desktop cannot open either target, a message gives the user the
 * address or the path to use by hand.
 */
#include "ui/frmAbout.h"

#include "base/UserInterface.h"
#include "ui/BuildInfo.h"
#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"
#include "ui/ShippedDocument.h"
#include "ui/UiIcons.h"
#include "ui/UserGuide.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace pivaro {

// Decodes the build's constants as UTF-8, so that accents in the maker's texts do not depend on
// the system's code page.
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
    // Kept apart from makerMail: that one is the text shown on the label, this one is what follows
    // "mailto:" when the link is clicked.
    info.makerMailLink = QString::fromUtf8(BuildInfo::MakerMailLink);
    return info;
}

// Numbers are written without padding: a product "X" with 3, 0 and 12 gives "X 3.0.12".
QString frmAbout::VersionLine(const Info& info)
{
    return info.productName + QLatin1Char(' ') + QString::number(info.major) + QLatin1Char('.')
           + QString::number(info.minor) + QLatin1Char('.') + QString::number(info.revision);
}

// CustomizeWindowHint drops the default title bar buttons, so that the title and the close button
// asked for here are what remains. The labels read the parameter; info_ is the copy for Form_Load
// and the mail link, which may run after the caller's Info is gone.
frmAbout::frmAbout(QWidget* parent, const Info& info)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      info_(info)
{
    setObjectName(QStringLiteral("frmAbout"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("A propos"));
    setAccessibleName(windowTitle());

    // Created empty, and the next label with just its opening words: Form_Load completes both.
    lbl_NomApp = FormLayout::Named(new QLabel, "lbl_NomApp", QString());
    lbl_company = FormLayout::Named(new QLabel(QStringLiteral("Réalisé par")), "lbl_company", QString());
    Label3 = FormLayout::Named(new QLabel(info.makerStreet), "Label3", info.makerStreet);
    Label4 = FormLayout::Named(new QLabel(info.makerTown), "Label4", info.makerTown);
    Label5 = FormLayout::Named(new QLabel(QStringLiteral("Tél : ") + info.makerPhone), "Label5", QString());
    Label6 = FormLayout::Named(new QLabel(QStringLiteral("Fax : ") + info.makerFax), "Label6", QString());
    lblMail = FormLayout::Named(new LinkLabel(info.makerMail), "lblMail", info.makerMail);
    lblLicences =
        FormLayout::Named(new LinkLabel(QStringLiteral("Licences")), "lblLicences", QStringLiteral("Licences"));
    // The logo at its own size: scaled down, its text could not be read.
    Image1 = FormLayout::Named(new QLabel, "Image1", QStringLiteral("Logo de ") + info.productName);
    Image1->setPixmap(UiIcons::Logo());
    auto* Frame1 = FormLayout::Named(new QFrame, "Frame1", QStringLiteral("Séparateur"));
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    cmdOK = FormLayout::Named(new QPushButton(QStringLiteral("&OK")), "cmdOK", QStringLiteral("OK"));
    FormLayout::SetDesignSize(cmdOK, 1332, 372);
    // Enter closes the box without the button having the focus first.
    cmdOK->setDefault(true);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lblMail, &LinkLabel::Clicked, this, [this] { lblMail_Click(); });
    connect(lblLicences, &LinkLabel::Clicked, this, [this] { lblLicences_Click(); });

    // Must run before the loop below, which copies each label's text as its accessible name: the
    // other way round, lbl_NomApp would have an empty name and lbl_company would lack the maker.
    Form_Load();
    for (QLabel* label : {lbl_NomApp, lbl_company, Label5, Label6})
        label->setAccessibleName(label->text());

    // The texts in a column, the logo at its top right, the separator across the window, OK centred under it.
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    // The casts give the braced list a single element type; with LinkLabel and QLabel pointers
    // mixed, the loop would not compile.
    for (QLabel* label : {lbl_NomApp, lbl_company, static_cast<QLabel*>(lblMail), static_cast<QLabel*>(lblLicences)})
        FormLayout::SetDesignSize(label, 1935, 255);
    // The address: one line under another.
    for (QLabel* label : {Label3, Label4, Label5, Label6})
        FormLayout::SetDesignSize(label, 1935, 240);
    auto* texts = new QVBoxLayout;
    // No automatic spacing: the gaps are the ones added by hand below, so that the address lines
    // stay close together.
    texts->setSpacing(0);
    texts->addWidget(lbl_NomApp);
    texts->addSpacing(px(105));
    texts->addWidget(lbl_company);
    texts->addSpacing(px(225));
    for (QLabel* label : {Label3, Label4, Label5, Label6})
        texts->addWidget(label);
    texts->addSpacing(px(105));
    texts->addWidget(lblMail);
    texts->addSpacing(px(105));
    texts->addWidget(lblLicences);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(px(240), 0, px(150), 0);
    top->setSpacing(px(240));
    // The stretch of 1 gives the texts the spare width and pushes the logo to the right edge.
    top->addLayout(texts, 1);
    top->addWidget(Image1, 0, Qt::AlignTop);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, px(120), 0, px(90));
    window->setSpacing(0);
    // The widgets were created without a parent; joining a layout that belongs to the dialog makes
    // them its children, and it deletes them with itself.
    window->addLayout(top);
    window->addSpacing(px(105));
    window->addWidget(Frame1);
    window->addSpacing(px(120));
    window->addWidget(cmdOK, 0, Qt::AlignHCenter);
    // Holds the dialog at the size its contents ask for; the user cannot resize it.
    window->setSizeConstraint(QLayout::SetFixedSize);
    // Computes the layout now rather than at the first show, because the centring below needs the
    // final size from rect(). With a screen centre at (959, 519) and a box centre at (199, 149),
    // the window moves to (760, 370).
    window->activate();

    // Centred on the screen.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Appends to the text lbl_company already has, so it must run once: a second call would add the
// maker's name again.
void frmAbout::Form_Load()
{
    lbl_NomApp->setText(VersionLine(info_));
    lbl_company->setText(lbl_company->text() + QLatin1Char(' ') + info_.makerName);
}

void frmAbout::lblMail_Click()
{
    // Override cursors are stacked: this call needs exactly one restoreOverrideCursor, on every
    // path.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool opened = false;
    // Whatever the system answers, the pointer comes back.
    try {
        // An exception leaves `opened` false, so it ends in the same message as a plain refusal.
        opened = QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + info_.makerMailLink));
    } catch (...) {
    }
    // Restored before the message, which would otherwise appear under the busy pointer.
    QApplication::restoreOverrideCursor();
    if (!opened)
        UserInterface::Installed().ShowMessage(QStringLiteral("Aucun programme de messagerie n'a pu être ouvert. "
                                                              "Écrivez à ")
                                                   + info_.makerMailLink + QStringLiteral(".\n")
                                                   + UserGuide::WhereItIs(),
                                               UserInterface::Icon::Warning, QStringLiteral("pivaro"));
}

// The licences of the program and of what it ships, with the system's viewer.
void frmAbout::lblLicences_Click()
{
    // The path is kept because both messages quote it. fromLocalFile below makes a file URL of it;
    // parsed as a plain URL, a Windows drive letter would pass for a scheme.
    const QString file = ShippedDocument::Find(QStringLiteral("licences.txt"));
    const QString caption = QStringLiteral("pivaro");
    // A folder of that name counts as missing too. Testing first lets the user tell an absent file
    // from an absent viewer.
    if (!QFileInfo(file).isFile())
        UserInterface::Installed().ShowMessage(
            QStringLiteral("Le fichier des licences est introuvable. Il est attendu ici : ") + file,
            UserInterface::Icon::Warning, caption);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        UserInterface::Installed().ShowMessage(
            QStringLiteral("Aucun programme n'a pu ouvrir le fichier des licences. Il se trouve ici : ") + file,
            UserInterface::Icon::Warning, caption);
}

} // namespace pivaro
