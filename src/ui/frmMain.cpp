/*
 * Shows the program's main menu as a column of four picture buttons, with an About link and, while
 * the database has no issuer or public body, a notice and links to set them up. Clicks on the
 * buttons and links run a handler whose body goes through ShowingError with a numbered Step. The
 * handlers that can change the reference data call RefreshFirstStart when they are done, so the
 * notice follows the database. Closing the window and destroying it both lead to Form_Terminate,
 * which emits Terminated a single time.
 */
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
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace pivaro {

namespace {

// Design sizes, in twips: the gap between the controls, and the margins.
constexpr int kGap = 105;
constexpr int kMargin = 120;

// Builds one menu button without a parent: adding it to the grid later hands it to the window. The
// window passed in serves only to convert twips to pixels.
QToolButton* PictureButton(const char* name, const QString& text, const QIcon& icon, const QWidget* window)
{
    // The caption carries its Alt+letter; screen readers get the plain word.
    auto* button = FormLayout::Named(new QToolButton, name, QString(text).remove(QLatin1Char('&')));
    button->setText(text);
    button->setIcon(icon);
    const int iconSide = FormLayout::Pixels(720, window);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::StrongFocus);
    // The palette is a copy, so the new colour counts only once it is set back on the button.
    QPalette white = button->palette();
    white.setColor(QPalette::Button, Qt::white);
    button->setPalette(white);
    button->setAutoFillBackground(true);
    // The four share the width of the widest.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    FormLayout::SetDesignSize(button, 1575, 1335);
    return button;
}

} // namespace

frmMain::frmMain(QWidget* parent)
    // Minimisable, as the program's main window in the task bar; its size is its content's.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMain"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Convertisseur CSV vers XML"));
    setAccessibleName(windowTitle());
    setWindowIcon(UiIcons::Application());
    // Closing the window also deletes it, so it must be created with new. The destructor then runs
    // after closeEvent, and terminated_ keeps the second pass through Form_Terminate silent.
    setAttribute(Qt::WA_DeleteOnClose);

    butConvert = PictureButton("butConvert", QStringLiteral("&Convertir"), UiIcons::Convert(), this);
    butAdmin = PictureButton("butAdmin", QStringLiteral("&Administrer"), UiIcons::Administration(), this);
    butHelp = PictureButton("butHelp", QStringLiteral("A&ide"), UiIcons::Help(), this);
    butQuit = PictureButton("butQuit", QStringLiteral("&Quitter"), UiIcons::Quit(), this);
    lblAbout =
        FormLayout::Named(new LinkLabel(QStringLiteral("A propos...")), "lblAbout", QStringLiteral("A propos..."));
    // Starts without text: RefreshFirstStart sets the text and the accessible name together.
    lblPremierLancement = FormLayout::Named(new QLabel, "lblPremierLancement", QString());
    lblPremierLancement->setWordWrap(true);
    lblPremierLancement->setTextFormat(Qt::PlainText);
    // The notice wraps within the width of the buttons' column rather than widening the window.
    lblPremierLancement->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblParamEmetteur = FormLayout::Named(new LinkLabel(QStringLiteral("Paramétrer l'émetteur") + QChar(0x2026)),
                                         "lblParamEmetteur", QStringLiteral("Paramétrer l'émetteur") + QChar(0x2026));
    lblParamCollectivite =
        FormLayout::Named(new LinkLabel(QStringLiteral("Paramétrer la collectivité") + QChar(0x2026)),
                          "lblParamCollectivite", QStringLiteral("Paramétrer la collectivité") + QChar(0x2026));

    // The buttons in a centred column, the notice and its links under them, About at the bottom right.
    const auto px = [this](int twips) { return FormLayout::Pixels(twips, this); };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(px(kMargin), px(kMargin), px(kMargin), px(60));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(px(kGap));
    // 720 less the margin of 120 leaves 600 twips for each side column, so the buttons stand at
    // least 720 twips from the window's edges.
    grid->setColumnMinimumWidth(0, px(720 - kMargin));
    grid->setColumnMinimumWidth(2, px(720 - kMargin));
    // Equal stretch on both sides keeps the middle column centred when a wider row, such as a
    // link, widens the grid.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    int row = 0;
    // The buttons take rows 0 to 3, the notice and its two links rows 4 to 6 across all three
    // columns, and About row 7. A hidden label takes no room in the grid.
    for (QToolButton* button : {butConvert, butAdmin, butHelp, butQuit})
        grid->addWidget(button, row++, 1);
    // The casts give the braced list a single element type; without them QLabel* and LinkLabel*
    // would not deduce to one.
    for (QLabel* label : {static_cast<QLabel*>(lblPremierLancement), static_cast<QLabel*>(lblParamEmetteur),
                          static_cast<QLabel*>(lblParamCollectivite)})
        grid->addWidget(label, row++, 0, 1, 3);
    grid->addWidget(lblAbout, row, 0, 1, 3, Qt::AlignRight);
    // The window is as large as its content: a notice shown makes it taller.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The lambdas drop the checked flag that clicked carries, and having this as context ends the
    // connections with the window.
    connect(butConvert, &QToolButton::clicked, this, [this] { butConvert_Click(); });
    connect(butAdmin, &QToolButton::clicked, this, [this] { butAdmin_Click(); });
    connect(butHelp, &QToolButton::clicked, this, [this] { butHelp_Click(); });
    connect(butQuit, &QToolButton::clicked, this, [this] { butQuit_Click(); });
    connect(lblAbout, &LinkLabel::Clicked, this, [this] { lblAbout_Click(); });
    connect(lblParamEmetteur, &LinkLabel::Clicked, this, [this] { OpenAdministrationOn(TypTiersEmetteur); });
    connect(lblParamCollectivite, &LinkLabel::Clicked, this, [this] { OpenAdministrationOn(TypTiersCollectivite); });
    // Comes last because it fills and hides labels created above and activates the layout they
    // were added to.
    RefreshFirstStart();
}

// Looks up the issuer and the public body, then sets the notice and the two links to match. Both
// flags start as false, so if the first lookup throws nothing is shown; if only the second throws,
// what was learnt about the issuer still counts.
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
    // Stays empty when neither is known to be lacking, and that emptiness is what hides the label
    // below.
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
    lblPremierLancement->setText(notice);
    lblPremierLancement->setAccessibleName(notice);
    lblPremierLancement->setVisible(!notice.isEmpty());
    lblParamEmetteur->setVisible(noEmetteur);
    lblParamCollectivite->setVisible(noCollectivite);
    // The window takes its new height now, not at the next turn of the event loop.
    layout()->activate();
}

// Serves both links; typTiers alone tells them apart, and a failure in either carries the same
// step name. The step lives outside the lambda and is changed by reference, so the last number set
// outlasts an exception.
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

// Covers a window destroyed without a close event. The signal still reaches its receivers here,
// since connections are dropped later, in the QObject destructor.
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

// Goes through close() so that quitting follows the same path as the window's close box, by way of
// closeEvent.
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
    // Terminated must not be sent while the window stays open, so the base class handles the event
    // first and its answer is checked.
    if (event->isAccepted())
        Form_Terminate();
}

void frmMain::Form_Terminate()
{
    if (terminated_)
        return;
    // Set before the signal: a slot that closes or deletes this window comes back here and returns
    // at once.
    terminated_ = true;
    Step step("frmMain.Form_Terminate");
    ShowingError(step, [&] {
        step = 10; emit Terminated();
    });
}

} // namespace pivaro
