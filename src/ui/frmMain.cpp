#include "ui/frmMain.h"

#include "base/LibErrors.h"
#include "base/Platform.h"
#include "ui/AdministrationLauncher.h"
#include "ui/BuildInfo.h"
#include "ui/FormLayout.h"
#include "ui/LinkLabel.h"
#include "ui/UiIcons.h"
#include "ui/frmAbout.h"
#include "ui/frmConversion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <QUrl>

namespace pivaro {

namespace {

QToolButton* PictureButton(const FormLayout& layout, const char* name, const QString& text, const QIcon& icon, int top)
{
    auto* button = layout.Add(new QToolButton, name, text);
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
    setWindowTitle(QStringLiteral("Convertisseur CSV vers XML"));
    setAccessibleName(windowTitle());
    setWindowIcon(UiIcons::Application());
    setAttribute(Qt::WA_DeleteOnClose);

    butConvert = PictureButton(layout, "butConvert", QStringLiteral("Convertir"), UiIcons::Convert(), 120);
    butAdmin = PictureButton(layout, "butAdmin", QStringLiteral("Administrer"), UiIcons::Administration(), 1560);
    butHelp = PictureButton(layout, "butHelp", QStringLiteral("Aide"), UiIcons::Help(), 3000);
    butQuit = PictureButton(layout, "butQuit", QStringLiteral("Quitter"), UiIcons::Quit(), 4440);
    lblAbout = layout.Add(new LinkLabel(QStringLiteral("A propos...")), "lblAbout", QStringLiteral("A propos..."));
    layout.Place(lblAbout, 2160, 5880, 855, 255);
    layout.SetFixedClientSize(3030, 6180);

    connect(butConvert, &QToolButton::clicked, this, [this] { butConvert_Click(); });
    connect(butAdmin, &QToolButton::clicked, this, [this] { butAdmin_Click(); });
    connect(butHelp, &QToolButton::clicked, this, [this] { butHelp_Click(); });
    connect(butQuit, &QToolButton::clicked, this, [this] { butQuit_Click(); });
    connect(lblAbout, &LinkLabel::Clicked, this, [this] { lblAbout_Click(); });
}

frmMain::~frmMain() { Form_Terminate(); }

void frmMain::butConvert_Click()
{
    Step step("frmMain.butConvert_Click");
    try {
        step = 10; frmConversion conversion(this);
        step = 20; conversion.exec();
    } catch (...) {
        ShowError(step);
    }
}

void frmMain::butAdmin_Click()
{
    Step step("frmMain.butAdmin_Click");
    ShowingError(step, [&] {
        step = 10; AdministrationLauncher::OpenFromMenu(this);
    });
}

QString frmMain::HelpFile()
{
#ifdef _WIN32
    const QString chm = Platform::InProgramFolder(QStringLiteral("pivaro.chm"));
    if (QFileInfo::exists(chm))
        return chm;
#endif
    const QString beside = Platform::InProgramFolder(QStringLiteral("pivaro.html"));
    // An installed program keeps its data apart; its guide is with the documentation.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                        + QLatin1String(BuildInfo::DocFolderFromProgram) + QStringLiteral("/pivaro.html"));
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return QDir::toNativeSeparators(installed);
    return beside;
}

void frmMain::butHelp_Click()
{
    Step step("frmMain.butHelp_Click");
    try {
        step = 20; const QString file = HelpFile();
        // A missing guide shows nothing; so does the system when it cannot open it.
        if (QFileInfo(file).isFile())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } catch (...) {
        ShowError(step);
    }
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
    try {
        step = 10; frmAbout about(this);
        step = 20; about.exec();
    } catch (...) {
        ShowError(step);
    }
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
