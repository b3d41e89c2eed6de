/*
 * Runs the Qt interface with real widgets: the progress window, the viewer process, the two main
 * windows and the message boxes. The fixture installs it as the program's interface, so that
 * Program::Convert reaches it too, and puts `ui` back afterwards. Windows are looked up among the
 * application's top-level widgets. A modal box holds up its caller, so a test hands its handler to
 * OnNextModal before the call that opens the box.
 */
#include "ui/QtUserInterface.h"
#include "app/Program.h"
#include "base/LibErrors.h"
#include "base/StopRequest.h"
#include "ui/LayoutCheck.h"
#include "ui/MessageText.h"
#include "ui/UiTestSupport.h"
#include "ui/frmAdministration.h"
#include "ui/frmMain.h"
#include "ui/frmProgress.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// Finds the window by its type, visible or hidden. A null result after EndProgress therefore shows
// that the window was destroyed and not merely hidden.
frmProgress* ProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<frmProgress*>(widget))
            return progress;
    return nullptr;
}

// The Qt interface installed over a program folder.
class QtUserInterfaceTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so that the Qt interface is the one installed when the test
        // starts.
        ProgramFolderTest::SetUp();
        UserInterface::Install(&windows);
    }
    void TearDown() override
    {
        // `windows` dies with the fixture, so the installed pointer must leave it before that.
        // RunMode is global and one test changes it; the next test needs it back at MainMenu.
        UserInterface::Install(&ui);
        Program::RunMode = Program::Mode::MainMenu;
        ProgramFolderTest::TearDown();
    }

    QtUserInterface windows;
};

// BeginProgress connects the window to the event, each report then fills it, and EndProgress cuts
// the tie and destroys it.
TEST_F(QtUserInterfaceTest, ProgressWindowFromBeginToEnd)
{
    ProgressEvent progress;
    windows.BeginProgress(progress);
    frmProgress* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), 37.5);
    // The label shows whole percents: 37.5 is rounded up to 38.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblPercent"))->text(), QStringLiteral("38 %"));
    windows.EndProgress();
    EXPECT_EQ(ProgressWindow(), nullptr);
    progress.ReportProgress(QString(), 50); // nobody listens any more
}

// The StopRequest given to BeginProgress is what the button raises. The run itself is not
// interrupted: it has to look at IsRequested.
TEST_F(QtUserInterfaceTest, ProgressWindowOfABatchRunOffersToStopIt)
{
    ProgressEvent progress;
    StopRequest stop;
    windows.BeginProgress(progress, &stop);
    frmProgress* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("butStop"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Arrêter"));
    // The run goes on on this thread: its next report lets the click through.
    QTest::mouseClick(button, Qt::LeftButton);
    progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), 10);
    EXPECT_TRUE(stop.IsRequested());
    // Once the stop is asked for, the button is disabled, so that a second click does nothing.
    EXPECT_FALSE(button->isEnabled());
    windows.EndProgress();
}

// Program::Convert opens and closes the progress window by itself, so the test only looks whether
// one is left, once after a run that returns and once after a run that throws.
TEST_F(QtUserInterfaceTest, BatchRunShowsTheProgressWindowAndClosesItAlsoWhenTheRunCannotStart)
{
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in viewer is the POSIX program true";
#endif
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    // The POSIX program `true` ignores its arguments and ends at once, so a report opened after
    // the run leaves no process behind.
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), QStringLiteral("true"));
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), Home() + QStringLiteral("/Xml"));
    Program::Convert(csv);
    EXPECT_EQ(ProgressWindow(), nullptr);

    // `fichier` is a plain file, so the folder fichier/Xml cannot be made below it and the run
    // fails.
    WriteFile(Home() + QStringLiteral("/fichier"), "x");
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), Home() + QStringLiteral("/fichier/Xml"));
    EXPECT_THROW(Program::Convert(csv), PivaroError);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(QtUserInterfaceTest, ViewerGetsTheFileAsOneArgumentWithoutAShell)
{
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in viewer is a shell script";
#endif
    const QString viewer = Home() + QStringLiteral("/viewer.sh");
    const QString out = Home() + QStringLiteral("/arguments");
    // The script writes the number of its arguments, a bar and the first argument. For one
    // argument the result is "1|" and the whole path.
    WriteFile(viewer, ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out + "'\n").toUtf8());
    // Without the execute permission the system would refuse to start the script.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A shell would split this name at its spaces, run what stands in $( ) and end the command at
    // the semicolon.
    const QString report = Home() + QStringLiteral("/RAPPORT du jour $(touch pirate) ; x.LOG");
    windows.StartViewer(viewer, report);
    // The viewer is a process of its own, so the test waits up to 5 seconds for it. The size
    // counts too: the shell creates the file before printf fills it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && QFile(out).size() > 0, 5000);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("1|") + report);
    EXPECT_FALSE(QFile::exists(Home() + QStringLiteral("/pirate")));
}

TEST_F(QtUserInterfaceTest, AViewerWrittenBetweenDoubleQuotesIsTheProgramItself)
{
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in viewer is a shell script";
#endif
    // The space in the folder's name is why a user would write quotes around the path.
    const QString folder = Home() + QStringLiteral("/Mes programmes");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString viewer = folder + QStringLiteral("/viewer.sh");
    const QString out = Home() + QStringLiteral("/arguments");
    WriteFile(viewer, ("#!/bin/sh\nprintf '%s' \"$1\" > '" + out + "'\n").toUtf8());
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The quotes must come off before the start: no file has a name that includes them.
    windows.StartViewer(QLatin1Char('"') + viewer + QLatin1Char('"'), QStringLiteral("r.LOG"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && QFile(out).size() > 0, 5000);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("r.LOG"));
}

TEST_F(QtUserInterfaceTest, ViewerThatCannotStartFailsWithError53)
{
    try {
        windows.StartViewer(Home() + QStringLiteral("/absent"), QStringLiteral("r.LOG"));
        // Reached only when nothing was thrown; without it the test would pass with no check made.
        ADD_FAILURE() << "no error";
    } catch (const PivaroError& e) {
        EXPECT_EQ(e.Number, 53);
        // The error tells which report could not be shown, not only that a program is absent.
        EXPECT_TRUE(e.Description.contains(QStringLiteral("r.LOG")));
    }
}

TEST_F(QtUserInterfaceTest, AdministrationOpensAloneAndClosingItClosesTheDatabase)
{
    Program::RunMode = Program::Mode::Administration;
    EXPECT_TRUE(windows.ShowWindow(UserInterface::Window::Administration));
    EXPECT_TRUE(QtUserInterface::HasOpenWindow());
    frmAdministration* window = nullptr;
    // Hidden windows are top-level widgets too, so only a visible one counts.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<frmAdministration*>(widget); found && found->isVisible())
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(Connection::Shared().IsConnected());
    // A QPointer becomes null when its object is destroyed, whereas `window` would dangle.
    const QPointer<frmAdministration> alive(window);
    window->close();
    // The closed window is deleted by a posted event. No event loop runs here to deliver it, so it
    // is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(Connection::Shared().IsConnected());
    EXPECT_FALSE(QtUserInterface::HasOpenWindow());
}

TEST_F(QtUserInterfaceTest, MainMenuStaysOpenUntilClosed)
{
    EXPECT_TRUE(windows.ShowWindow(UserInterface::Window::MainMenu));
    EXPECT_TRUE(QtUserInterface::HasOpenWindow());
    // topLevelWidgets returns a list of its own, so closing a window does not disturb the loop.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<frmMain*>(widget))
            widget->close();
    EXPECT_FALSE(QtUserInterface::HasOpenWindow());
    EXPECT_FALSE(Connection::Shared().IsConnected());
}

TEST_F(QtUserInterfaceTest, MessagesAndQuestionsAreMessageBoxes)
{
    const struct
    {
        QMessageBox::StandardButton press;
        bool answer;
    } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::No, false}};
    for (const auto& c : cases) {
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // AskYesNo returns only after the handler has pressed a button, so the locals captured by
        // reference are still alive when it runs.
        OnNextModal([&](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            caption = box->windowTitle();
            icon = box->icon();
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
            EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("&Non"));
            box->button(c.press)->click();
        });
        EXPECT_EQ(windows.AskYesNo(QStringLiteral("Êtes-vous sur ?"), UserInterface::Icon::Warning,
                                   QStringLiteral("Supression...")),
                  c.answer);
        EXPECT_EQ(caption, QStringLiteral("Supression..."));
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
    // Enter never says yes to a question that deletes or stores what is incomplete.
    OnNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    // Return presses the default button, which is Non here. In AskYesNoCancel below it is Oui.
    EXPECT_FALSE(windows.AskYesNo(QStringLiteral("Êtes-vous sur ?"), UserInterface::Icon::Warning,
                                  QStringLiteral("Supression...")));
    QString text;
    OnNextModal([&](QWidget* modal) {
        text = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    windows.ShowMessage(QStringLiteral("UTILISATION : pivaro [/a | /c csv_path]"), UserInterface::Icon::Critical,
                        QStringLiteral("pivaro"));
    // The words of this text are short and get no breaks, so it compares directly. The long path
    // below has to go through Plain first.
    EXPECT_EQ(text, QStringLiteral("UTILISATION : pivaro [/a | /c csv_path]"));
}

// A message that names a long path shows it whole, wrapped, at a larger font and scale too.
TEST_F(QtUserInterfaceTest, MessageBoxLayoutFitsALongPath)
{
    // The path has no space at which a line could end.
    const QString message = QStringLiteral("Aucun programme n'a pu ouvrir le fichier C:\\users\\comptabilite\\AppData\\"
                                           "Roaming\\Pivaro\\Logs\\RAPPORT_2027-01-02_001.html.");
    // The box is built inside the check, so each pass builds it with that pass's font.
    AtDefaultAndLargerFont([&] {
        QString shown;
        OnNextModal([&](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            shown = box->text();
            ExpectLayoutFits(box);
            box->button(QMessageBox::Ok)->click();
        });
        windows.ShowMessage(message, UserInterface::Icon::Critical, QStringLiteral("pivaro"));
        EXPECT_EQ(MessageText::Plain(shown), message);
    });
}

// Enter saves, Escape goes back to the window, Non is a button of its own.
TEST_F(QtUserInterfaceTest, SaveQuestionHasOuiNonAnnuler)
{
    using Answer = UserInterface::Answer;
    // Each row holds what the user does and the answer it must give. std::function lets lambdas of
    // different types share one column.
    const struct
    {
        std::function<void(QMessageBox*)> act;
        Answer answer;
    } cases[] = {
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, Answer::Yes},
        {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, Answer::Cancel},
        {[](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, Answer::No},
    };
    for (const auto& c : cases) {
        QStringList buttons;
        OnNextModal([&](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            c.act(box);
        });
        EXPECT_EQ(windows.AskYesNoCancel(QStringLiteral("Enregistrer les modifications ?"),
                                         UserInterface::Icon::Question, QStringLiteral("Administration Pivaro")),
                  c.answer);
        // The order of the buttons depends on the platform's style, so they are sorted before the
        // comparison. The ampersand sorts before letters, which puts "Annuler" last.
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({QStringLiteral("&Non"), QStringLiteral("&Oui"), QStringLiteral("Annuler")}));
    }
}

} // namespace
