#include "ui/QtUserInterface.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "ui/AdministrationLauncher.h"
#include "ui/ProgramWindow.h"
#include "ui/UiIcons.h"
#include "ui/frmLogMsgBox.h"
#include "ui/frmMain.h"
#include "ui/frmProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>

namespace pivaro {

namespace {

QMessageBox::Icon BoxIcon(UserInterface::Icon icon)
{
    switch (icon) {
        case UserInterface::Icon::Information: return QMessageBox::Information;
        case UserInterface::Icon::Warning: return QMessageBox::Warning;
        case UserInterface::Icon::Question: return QMessageBox::Question;
        case UserInterface::Icon::Critical: break;
    }
    return QMessageBox::Critical;
}

int AskBox(const QString& text, UserInterface::Icon icon, const QString& caption, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(BoxIcon(icon), caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // French answers even where Qt's own translations are not installed.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Oui"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&Non"));
    return box.exec();
}

} // namespace

QtUserInterface::QtUserInterface()
{
    QApplication::setWindowIcon(UiIcons::Application());
    // The standard dialogs (folder selection) in French when Qt's translations are there.
    if (qtTranslations_.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslations_);
}

QtUserInterface::~QtUserInterface() { EndProgress(); }

void QtUserInterface::ShowLogMessage(const QString& message, const QString& trace, Level level)
{
    frmLogMsgBox::ShowMessage(message, trace, level);
}

void QtUserInterface::ShowMessage(const QString& text, Icon icon, const QString& caption)
{
    AskBox(text, icon, caption, QMessageBox::Ok);
}

bool QtUserInterface::AskYesNo(const QString& text, Icon icon, const QString& caption)
{
    return AskBox(text, icon, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtUserInterface::BeginProgress(ProgressEvent& progress)
{
    EndProgress();
    progress_ = new frmProgress;
    progress_->SetProgressEvt(progress);
    progress_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::EndProgress()
{
    if (!progress_)
        return;
    delete progress_.data();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::StartViewer(const QString& viewer, const QString& file)
{
    // A program path written between double quotes (a folder with blanks) names the program itself.
    if (!QProcess::startDetached(LibFileUtils::Unquote(viewer).trimmed(), {file}))
        throw PivaroError(PlatformError::FileNotFound, QStringLiteral("Le visualiseur des rapports « ") + viewer
                                                           + QStringLiteral(" » n'a pu être lancé pour ouvrir ") + file
                                                           + QLatin1Char('.'));
}

bool QtUserInterface::ShowWindow(Window window)
{
    switch (window) {
        case Window::MainMenu: ProgramWindow::Show(new frmMain); return true;
        case Window::Administration: AdministrationLauncher::OpenAlone(); return true;
    }
    return false;
}

bool QtUserInterface::HasOpenWindow()
{
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

} // namespace pivaro
