#include "ui/frmMain.h"

#include "base/LibErrors.h"
#include "model/Tiers.h"
#include "store/Connection.h"
#include "ui/AdministrationLauncher.h"
#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"
#include "ui/UiIcons.h"
#include "ui/UserGuide.h"
#include "ui/frmAbout.h"
#include "ui/frmConversion.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

namespace pivaro {

namespace {

constexpr int kNoticeTop = 5880;
constexpr int kAboutLeft = 2160;
constexpr int kAboutTop = 5880;
constexpr int kClientHeight = 6180;

QToolButton* PictureButton(const FormLayout& layout, const char* name, const QString& text, const QIcon& icon, int top)
{
    // The caption carries its Alt+letter; screen readers get the plain word.
    auto* button = layout.Add(new QToolButton, name, QString(text).remove(QLatin1Char('&')));
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(layout.Px(720), layout.Px(720)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::StrongFocus);
    QPalette white = button->palette();
    white.setColor(QPalette::Button, Qt::white);
    button->setPalette(white);
    button->setAutoFillBackground(true);
    layout.Place(button, 720, top, 1575, 1335);
    return button;
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    const FormLayout layout(this);
    setObjectName(QStringLiteral("frmMain"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Convertisseur CSV vers XML"));
    setAccessibleName(windowTitle());
    setWindowIcon(UiIcons::Application());
    setAttribute(Qt::WA_DeleteOnClose);

    butConvert = PictureButton(layout, "butConvert", QStringLiteral("&Convertir"), UiIcons::Convert(), 120);
    butAdmin = PictureButton(layout, "butAdmin", QStringLiteral("&Administrer"), UiIcons::Administration(), 1560);
    butHelp = PictureButton(layout, "butHelp", QStringLiteral("A&ide"), UiIcons::Help(), 3000);
    butQuit = PictureButton(layout, "butQuit", QStringLiteral("&Quitter"), UiIcons::Quit(), 4440);
    lblAbout = layout.Add(new LinkLabel(QStringLiteral("A propos...")), "lblAbout", QStringLiteral("A propos..."));
    layout.Place(lblAbout, kAboutLeft, kAboutTop, 855, 255);
    layout.SetFixedClientSize(3030, kClientHeight);
    lblPremierLancement = layout.Add(new QLabel, "lblPremierLancement", QString());
    lblPremierLancement->setWordWrap(true);
    lblPremierLancement->setTextFormat(Qt::PlainText);
    lblParamEmetteur = layout.Add(new LinkLabel(QStringLiteral("Paramétrer l'émetteur") + QChar(0x2026)),
                                  "lblParamEmetteur", QStringLiteral("Paramétrer l'émetteur") + QChar(0x2026));
    lblParamCollectivite =
        layout.Add(new LinkLabel(QStringLiteral("Paramétrer la collectivité") + QChar(0x2026)), "lblParamCollectivite",
                   QStringLiteral("Paramétrer la collectivité") + QChar(0x2026));

    connect(butConvert, &QToolButton::clicked, this, [this] { butConvert_Click(); });
    connect(butAdmin, &QToolButton::clicked, this, [this] { butAdmin_Click(); });
    connect(butHelp, &QToolButton::clicked, this, [this] { butHelp_Click(); });
    connect(butQuit, &QToolButton::clicked, this, [this] { butQuit_Click(); });
    connect(lblAbout, &LinkLabel::Clicked, this, [this] { lblAbout_Click(); });
    connect(lblParamEmetteur, &LinkLabel::Clicked, this, [this] { OpenAdministrationOn(TypTiersEmetteur); });
    connect(lblParamCollectivite, &LinkLabel::Clicked, this, [this] { OpenAdministrationOn(TypTiersCollectivite); });
    RefreshFirstStart();
}

void frmMain::RefreshFirstStart()
{
    bool noEmetteur = false;
    bool noCollectivite = false;
    try {
        Connection& connection = Connection::Shared();
        noEmetteur = !connection.GetEmetteur();
        noCollectivite = !connection.GetCollectivite();
    } catch (...) {
        // A database that cannot be read says so at the first action; the menu opens all the same.
    }
    QString notice;
    if (noEmetteur && noCollectivite)
        notice = QStringLiteral("Le référentiel n'a encore ni émetteur de carte achat ni collectivité : "
                                "paramétrez-les avant la première conversion.");
    else if (noEmetteur)
        notice = QStringLiteral("Le référentiel n'a pas encore d'émetteur de carte achat : paramétrez-le avant la "
                                "première conversion.");
    else if (noCollectivite)
        notice = QStringLiteral("Le référentiel n'a pas encore de collectivité : paramétrez-la avant la première "
                                "conversion.");
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    int top = px(kNoticeTop);
    const int left = px(120);
    const int width = px(3030 - 240);
    lblPremierLancement->setText(notice);
    lblPremierLancement->setAccessibleName(notice);
    lblPremierLancement->setVisible(!notice.isEmpty());
    if (!notice.isEmpty()) {
        lblPremierLancement->setGeometry(left, top, width, lblPremierLancement->heightForWidth(width));
        top += lblPremierLancement->height() + px(60);
    }
    for (auto [link, shown] :
         {std::pair{lblParamEmetteur, noEmetteur}, std::pair{lblParamCollectivite, noCollectivite}}) {
        link->setVisible(shown);
        if (!shown)
            continue;
        link->adjustSize();
        link->move(left, top);
        top += link->height() + px(30);
    }
    // The About link and the window's end move down by what the notice takes.
    const int grown = notice.isEmpty() ? 0 : top + px(60) - px(kAboutTop);
    lblAbout->move(px(kAboutLeft), px(kAboutTop) + grown);
    setFixedSize(px(3030), px(kClientHeight) + grown);
}

void frmMain::OpenAdministrationOn(qint32 typTiers)
{
    Step step("frmMain.lblParam_Click");
    ShowingError(step, [&] {
        step = 10; PartyToComplete party;
        party.typTiers = typTiers;
        AdministrationLauncher::OpenOn(this, party);
        step = 20; RefreshFirstStart();
    });
}

frmMain::~frmMain() { Form_Terminate(); }

void frmMain::butConvert_Click()
{
    Step step("frmMain.butConvert_Click");
    ShowingError(step, [&] {
        step = 10; frmConversion conversion(this);
        step = 20; conversion.exec();
        // A run adds the public body it did not find.
        step = 30; RefreshFirstStart();
    });
}

void frmMain::butAdmin_Click()
{
    Step step("frmMain.butAdmin_Click");
    ShowingError(step, [&] {
        step = 10; AdministrationLauncher::OpenFromMenu(this);
        step = 20; RefreshFirstStart();
    });
}

void frmMain::butHelp_Click()
{
    Step step("frmMain.butHelp_Click");
    ShowingError(step, [&] {
        step = 20; UserGuide::Open();
    });
}

void frmMain::butQuit_Click()
{
    Step step("frmMain.butQuit_Click");
    ShowingError(step, [&] {
        step = 10; close();
    });
}

void frmMain::lblAbout_Click()
{
    Step step("frmMain.lblAbout_Click");
    ShowingError(step, [&] {
        step = 10; frmAbout about(this);
        step = 20; about.exec();
    });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Form_Terminate();
}

void frmMain::Form_Terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    Step step("frmMain.Form_Terminate");
    ShowingError(step, [&] {
        step = 10; emit Terminated();
    });
}

} // namespace pivaro
