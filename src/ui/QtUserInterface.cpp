/*
 * Carries out the program's requests to the user with Qt: questions and messages through one
 * message box helper, a progress window, outside programs for files and folders, and the program's
 * own windows. The progress window lives from BeginProgress to EndProgress, and a new run or the
 * destructor also ends it. Outside programs that can't be started are reported by throwing
 * PivaroError. The object needs a QApplication that exists before it and outlives it.
 */
#include "ui/QtUserInterface.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "ui/AdministrationLauncher.h"
#include "ui/MessageText.h"
#include "ui/ProgramWindow.h"
#include "ui/UiIcons.h"
#include "ui/frmLogMsgBox.h"
#include "ui/frmMain.h"
#include "ui/frmProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace pivaro {

namespace {

// Critical shares the final return with any value outside the enumeration. Without a default case,
// compilers can warn when a new icon is not handled.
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

// Blocks until the box is answered and returns the standard button chosen. Its parent is the
// active window, or none when the program has no active window.
int AskBox(const QString& text, UserInterface::Icon icon, const QString& caption, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // A long path is wrapped, not cut.
    QMessageBox box(BoxIcon(icon), caption, MessageText::Wrappable(text), buttons, QApplication::activeWindow());
    // Otherwise Qt guesses the format, and a message containing tags could be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    // French answers even where Qt's own translations are not installed.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Oui"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&Non"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Annuler"));
    // Without a default given, Qt chooses the button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

QtUserInterface::QtUserInterface()
{
    QApplication::setWindowIcon(UiIcons::Application());
    qtTranslation_.Install();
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
    // No is the default, so Enter doesn't confirm by accident; Qt also takes the only No button as
    // the answer to Escape or to closing the box.
    return AskBox(text, icon, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

UserInterface::Answer QtUserInterface::AskYesNoCancel(const QString& text, Icon icon, const QString& caption)
{
    // Yes is the default here, unlike in AskYesNo. Escape or closing the box gives Cancel.
    switch (AskBox(text, icon, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

void QtUserInterface::BeginProgress(ProgressEvent& progress, StopRequest* stop)
{
    // One progress window at a time: that of an earlier run goes first.
    EndProgress();
    progress_ = new frmProgress;
    progress_->SetProgressEvt(progress);
    if (stop)
        progress_->SetStopRequest(*stop);
    progress_->show();
    // Lets the new window paint before a run blocks the thread. User input is left out, so a click
    // can't start another action in the middle of this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::EndProgress()
{
    if (!progress_)
        return;
    delete progress_.data();
    // Lets the windows underneath repaint where the progress window was.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The whole viewer text names the program: options written after it are not split off. The file is
// a separate argument, so blanks in its path need no quotes. Success means that the viewer
// started, not that it could read the file.
void QtUserInterface::StartViewer(const QString& viewer, const QString& file)
{
    // A program path written between double quotes (a folder with blanks) names the program itself.
    if (!QProcess::startDetached(LibFileUtils::Unquote(viewer).trimmed(), {file}))
        throw PivaroError(PlatformError::FileNotFound, QStringLiteral("Le visualiseur des rapports « ") + viewer
                                                           + QStringLiteral(" » n'a pu être lancé pour ouvrir ") + file
                                                           + QLatin1Char('.'));
}

void QtUserInterface::OpenDocument(const QString& file)
{
    // Checked first so that a missing file, or a folder given instead, gets its own message rather
    // than the one about no program opening it.
    if (!QFileInfo(file).isFile())
        throw PivaroError(PlatformError::FileNotFound,
                          QStringLiteral("Le fichier ") + file + QStringLiteral(" n'existe pas."));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        throw PivaroError(PlatformError::PathFileAccessError,
                          QStringLiteral("Aucun programme n'a pu ouvrir le fichier ") + file + QLatin1Char('.'));
}

void QtUserInterface::OpenFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw PivaroError(PlatformError::PathNotFound,
                          QStringLiteral("Le dossier ") + folder + QStringLiteral(" n'existe pas."));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        throw PivaroError(PlatformError::PathFileAccessError,
                          QStringLiteral("Aucun gestionnaire de fichiers n'a pu ouvrir le dossier ") + folder
                              + QLatin1Char('.'));
}

bool QtUserInterface::ShowWindow(Window window)
{
    switch (window) {
        // No pointer is kept: Show makes the window delete itself when it closes.
        case Window::MainMenu: ProgramWindow::Show(new frmMain); return true;
        case Window::Administration: AdministrationLauncher::OpenAlone(); return true;
    }
    return false;
}

bool QtUserInterface::HasOpenWindow()
{
    // Qt's list includes hidden windows, so only visible ones count; a message box or the progress
    // window counts as well.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

} // namespace pivaro
