/*
 * Drives the main menu through real widgets and checks what the user would see, along with the
 * search for the user guide. The MainMenuTest fixture stores two parties through the shared
 * Connection and shows a frmMain; the tests then look up its child widgets by object name and send
 * them clicks and keys. Results come back through a handler given to OnNextModal, through messages
 * recorded in ui, or through the state of the Connection. A modal handler has to be registered
 * before the input that opens the window, since it is what reads that window and closes it. The
 * UserGuideTest cases need no menu and call UserGuide directly.
 */
#include "ui/frmMain.h"
#include "ui/BuildInfo.h"
#include "ui/FolderBrowser.h"
#include "ui/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/ProgramWindow.h"
#include "ui/UiTestSupport.h"
#include "ui/UserGuide.h"
#include "ui/frmConversion.h"

#include "model/Tiers.h"
#include "store/Connection.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// Fixture whose menu starts in the everyday state, with one party of each type stored. Tests that
// want the first start's state delete those parties and build the menu again.
class MainMenuTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because AddParty already writes to the shared Connection,
        // and the menu is built last so that it finds both parties.
        ProgramFolderTest::SetUp();
        // A database in use: the menu as designed, without the first start's notice.
        AddParty(TypTiersEmetteur, QStringLiteral("Banque"));
        AddParty(TypTiersCollectivite, QStringLiteral("Commune"));
        menu = new frmMain;
        menu->show();
    }
    // Only the type and the name are filled in. That is enough for the menu to hide its notice,
    // which FirstStartSaysWhatIsMissingAndItsLinkOpensThatTab checks before it deletes anything.
    static void AddParty(qint32 type, const QString& nom)
    {
        Tiers t;
        t.typTiers = type;
        t.Nom = nom;
        Connection::Shared().AddTiers(t);
    }
    // Replaces the menu with one built from the present content of pivaro.mdb. Widget pointers
    // taken from the previous menu dangle afterwards and have to be looked up again.
    void Reopen()
    {
        delete menu.data();
        Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
        menu = new frmMain;
        menu->show();
    }
    // With the default QWidget a test can check visibility or geometry without naming the concrete
    // class. The result is null when no child has both that name and that type.
    template <class W = QWidget> W* Find(const char* name) { return menu->findChild<W*>(QLatin1String(name)); }
    void TearDown() override
    {
        // The window goes before the base class takes down what it stands on. A test may have
        // closed or deleted the menu already: the QPointer is then null and the delete does
        // nothing.
        delete menu.data();
        ProgramFolderTest::TearDown();
    }
    QToolButton* Button(const char* name) { return menu->findChild<QToolButton*>(QLatin1String(name)); }

    // A QPointer becomes null by itself when the window is destroyed, which lets tests check that
    // closing the menu really deletes it.
    QPointer<frmMain> menu;
};

TEST_F(MainMenuTest, FourPictureButtonsAndTheAboutLink)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"butConvert", "&Convertir"}, {"butAdmin", "&Administrer"}, {"butHelp", "A&ide"}, {"butQuit", "&Quitter"}};
    // Holds the last pixel row of the previous button, so the rows may not overlap.
    // QRect::bottom() is y + height - 1: a button at y 10, 50 high, ends at 59, and the next must
    // start at 60 or lower.
    int top = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QToolButton* button = Button(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // One under another, in one column of the same width.
        EXPECT_GT(button->y(), top);
        top = button->geometry().bottom();
        EXPECT_EQ(button->geometry().left(), Button("butConvert")->geometry().left());
        EXPECT_EQ(button->width(), Button("butConvert")->width());
    }
    auto* about = menu->findChild<LinkLabel*>(QStringLiteral("lblAbout"));
    EXPECT_EQ(about->text(), QStringLiteral("A propos..."));
    EXPECT_GT(about->y(), top);
    // Clear of the window's edge.
    EXPECT_LE(about->geometry().right() + 8, menu->width());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Convertisseur CSV vers XML"));
    EXPECT_FALSE(menu->windowIcon().isNull());
}

// The program's main window goes to the task bar and comes back as it was; it keeps its size.
TEST_F(MainMenuTest, MenuCanBeMinimisedButNotMaximised)
{
    EXPECT_TRUE(menu->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Taken before minimising, as the reference for the size after showNormal().
    const QSize size = menu->size();
    menu->showMinimized();
    EXPECT_TRUE(menu->isMinimized());
    menu->showNormal();
    EXPECT_FALSE(menu->isMinimized());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->size(), size);
    ExpectLayoutFits(menu);
}

// Controls in sight and texts whole, with the first start's notice or without, at a larger font and scale too.
TEST_F(MainMenuTest, LayoutFitsWithAndWithoutTheNotice)
{
    delete menu.data();
    // The order matters: the deletions are not undone within the test, so the case with both
    // parties stored has to run first.
    for (const bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart ? "first start" : "in use");
        if (firstStart) {
            Connection::Shared().DeleteTiers(*Connection::Shared().GetEmetteur());
            Connection::Shared().DeleteTiers(*Connection::Shared().GetCollectivite());
        }
        AtDefaultAndLargerFont([] {
            frmMain window;
            // The window lives on the stack, so closing it must not make Qt delete it as well.
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            ExpectLayoutFits(&window);
        });
    }
}

TEST_F(MainMenuTest, FirstStartSaysWhatIsMissingAndItsLinkOpensThatTab)
{
    const QString both = QStringLiteral("Le référentiel n'a encore ni émetteur de carte achat ni collectivité : "
                                        "paramétrez-les avant la première conversion.");
    const QString noCollectivite = QStringLiteral("Le référentiel n'a pas encore de collectivité : paramétrez-la "
                                                  "avant la première conversion.");
    EXPECT_FALSE(Find("lblPremierLancement")->isVisible());
    // Copies, not pointers: they outlive this menu, which Reopen() destroys, and serve as the
    // reference both with the notice and after it has gone.
    const QRect designedAbout = Find("lblAbout")->geometry();
    const QSize designed = menu->size();

    Connection::Shared().DeleteTiers(*Connection::Shared().GetEmetteur());
    Connection::Shared().DeleteTiers(*Connection::Shared().GetCollectivite());
    Reopen();
    auto* notice = Find<QLabel>("lblPremierLancement");
    auto* emetteur = Find<LinkLabel>("lblParamEmetteur");
    auto* collectivite = Find<LinkLabel>("lblParamCollectivite");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), both);
    EXPECT_EQ(notice->accessibleName(), both);
    EXPECT_TRUE(emetteur->isVisible());
    EXPECT_TRUE(collectivite->isVisible());
    // Under the buttons, above the About link, which moves down with the window's end.
    EXPECT_GE(notice->y(), Button("butQuit")->geometry().bottom());
    EXPECT_GT(Find("lblAbout")->y(), collectivite->geometry().bottom());
    // Compares the link's distance from the bottom edge. If the designed window is 400 high with
    // the link at 370, that distance is 30, so a window grown to 480 must have it at 450.
    EXPECT_EQ(menu->height() - Find("lblAbout")->y(), designed.height() - designedAbout.y());
    // The label must be at least as tall as its text asks for, otherwise the last line would be
    // cut.
    EXPECT_LE(notice->sizeHint().height(), notice->height());

    // Each link opens the administration on its tab, the empty required fields marked, the focus in the first.
    int tab = -1;
    QString focus;
    bool nameMarked = false;
    OnNextModal([&](QWidget* modal) {
        tab = modal->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        // focusWidget() is null when nothing in the window has had the focus; the name then stays
        // empty and the comparison below fails instead of crashing.
        focus = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        modal->close();
    });
    QTest::keyClick(collectivite, Qt::Key_Return);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(focus, QStringLiteral("fldNomDebiteur"));
    // The administration was closed without saving, so both parties are still missing and the
    // notice has to stay the same.
    EXPECT_EQ(notice->text(), both);

    OnNextModal([&](QWidget* modal) {
        tab = modal->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        focus = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        // Read before the name is typed in, so that it tells how the window looked on opening.
        nameMarked = modal->findChild<QWidget*>(QStringLiteral("mnqNomEmetteur"))->isVisible();
        modal->findChild<QLineEdit*>(QStringLiteral("fldNomEmetteur"))->setText(QStringLiteral("Banque"));
        // A party without a name is never stored: the public body gets one as well.
        modal->findChild<QLineEdit*>(QStringLiteral("fldNomDebiteur"))->setText(QStringLiteral("Commune"));
        // The answer must be waiting before Ok is clicked, because the question is asked while
        // that click is being handled.
        ui.answers.push_back(true); // saved, although incomplete: Ok stores both parties
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
    });
    QTest::mouseClick(emetteur, Qt::LeftButton);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(focus, QStringLiteral("fldNomEmetteur"));
    EXPECT_TRUE(nameMarked);
    // No Reopen() here: the same menu must notice the stored parties once the administration
    // closes, hide the notice and links, and shrink back to its designed size.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(emetteur->isVisible());
    EXPECT_FALSE(collectivite->isVisible());
    EXPECT_EQ(Find("lblAbout")->geometry(), designedAbout);
    EXPECT_EQ(menu->size(), designed);

    // One missing: the notice names it alone, with its link alone.
    Connection::Shared().DeleteTiers(*Connection::Shared().GetCollectivite());
    Reopen();
    // Looked up afresh, since notice, emetteur and collectivite still point into the menu that
    // Reopen() has just deleted.
    EXPECT_EQ(Find<QLabel>("lblPremierLancement")->text(), noCollectivite);
    EXPECT_FALSE(Find("lblParamEmetteur")->isVisible());
    EXPECT_TRUE(Find("lblParamCollectivite")->isVisible());
}

TEST_F(MainMenuTest, ConvertOpensTheConversionWindowModally)
{
    QString opened;
    OnNextModal([&](QWidget* modal) {
        opened = modal->objectName();
        // The parent makes the conversion window belong to this menu.
        EXPECT_EQ(modal->parentWidget(), menu.data());
        modal->close();
    });
    QTest::mouseClick(Button("butConvert"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("frmConversion"));
    EXPECT_TRUE(Connection::Shared().IsConnected());
}

TEST_F(MainMenuTest, AboutLinkOpensTheAboutBoxModally)
{
    QString opened;
    OnNextModal([&](QWidget* modal) {
        opened = modal->objectName();
        modal->close();
    });
    QTest::mouseClick(menu->findChild<LinkLabel*>(QStringLiteral("lblAbout")), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("frmAbout"));
}

TEST_F(MainMenuTest, AltLettersAndEnterPressTheButtons)
{
    // The Alt rows put the focus on a button other than the one expected to react, so only the
    // mnemonic can explain the window that opens. The other two press the focused button itself,
    // with the main Enter key and with the keypad's.
    const struct
    {
        const char* focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* opened;
    } cases[] = {{"butQuit", Qt::Key_C, Qt::AltModifier, "frmConversion"},
                 {"butQuit", Qt::Key_A, Qt::AltModifier, "frmAdministration"},
                 {"butConvert", Qt::Key_Return, Qt::NoModifier, "frmConversion"},
                 {"butAdmin", Qt::Key_Enter, Qt::KeypadModifier, "frmAdministration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " " + c.opened);
        QString opened;
        OnNextModal([&](QWidget* modal) {
            opened = modal->objectName();
            modal->close();
        });
        menu->activateWindow();
        // Qt matches mnemonics only in the active window, so the keys wait until the window system
        // has activated the menu.
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu.data()));
        Button(c.focused)->setFocus();
        QTest::keyClick(Button(c.focused), c.key, c.modifiers);
        // A mnemonic presses its button as a click that is seen, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
        EXPECT_EQ(opened, QString::fromUtf8(c.opened));
    }
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MainMenuTest, AdministerOpensTheAdministrationWindowModallyAndKeepsTheDatabaseOpen)
{
    QString opened;
    OnNextModal([&](QWidget* modal) {
        opened = modal->objectName();
        modal->close();
    });
    QTest::mouseClick(Button("butAdmin"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("frmAdministration"));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(Connection::Shared().IsConnected());
}

TEST_F(MainMenuTest, HelpOpensTheGuideOrSaysWhereItIs)
{
    const QString guide = Home() + QStringLiteral("/pivaro.html");
    WriteFile(guide, "<html></html>");
    EXPECT_EQ(UserGuide::File(), QDir::toNativeSeparators(guide));
    {
        // Takes the file addresses the program asks to open for as long as it lives. The braces
        // end it before the second press, which therefore finds nothing to open the guide.
        UrlRecorder files(QStringLiteral("file"));
        QTest::mouseClick(Button("butHelp"), Qt::LeftButton);
        ASSERT_EQ(files.urls.size(), 1);
        EXPECT_EQ(files.urls.first(), QUrl::fromLocalFile(guide));
        EXPECT_TRUE(ui.shown.empty());
    }
    // Nothing here opens a file: the message gives the guide's path instead.
    QTest::keyClick(Button("butHelp"), Qt::Key_Space);
    // An ASSERT, because the next check reads element 0, which must exist.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Aucun programme n'a pu ouvrir le guide de l'utilisateur.\n"
                                                  "Le guide de l'utilisateur se trouve ici : ")
                                       + QDir::toNativeSeparators(guide));
}

TEST(UserGuideTest, InTheProgramFolderThenBesideTheProgramThenInTheDocumentation)
{
    const QTemporaryDir home;
    const QTemporaryDir bin;
    // cleanPath resolves any ".." in the relative documentation folder, so that the expected path
    // can be compared as text.
    const QString docs =
        QDir::cleanPath(bin.path() + QLatin1Char('/') + QLatin1String(BuildInfo::DocFolderFromProgram));
    const QString inHome = home.path() + QStringLiteral("/pivaro.html");
    const QString besideProgram = bin.path() + QStringLiteral("/pivaro.html");
    const QString installed = docs + QStringLiteral("/pivaro.html");
    // The first existing file wins, in the order home, program, documentation. With the last two
    // present the one beside the program is found; with none, the home path is still returned, so
    // a message has a place to name.
    const struct
    {
        const char* name;
        QStringList present;
        QString found;
    } cases[] = {{"everywhere", {inHome, besideProgram, installed}, inHome},
                 // a build tree run with PIVARO_HOME set to another folder
                 {"build tree", {besideProgram, installed}, besideProgram},
                 {"installed", {installed}, installed},
                 {"nowhere", {}, inHome}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with none of the three files, or a guide left by the case before would
        // be found first. Removing a file that is not there merely returns false.
        for (const QString& file : {inHome, besideProgram, installed})
            QFile::remove(file);
        QDir().mkpath(docs);
        for (const QString& file : c.present)
            WriteFile(file, "<html></html>");
        EXPECT_EQ(UserGuide::Find(home.path(), bin.path()), QDir::toNativeSeparators(c.found));
    }
}

TEST(UserGuideTest, AMissingGuideIsToldWithItsPath)
{
    // Without the fixture, the test has to bring its own recorder for messages.
    RecordingUserInterface ui;
    UrlRecorder files(QStringLiteral("file"));
    UserGuide::Open(QStringLiteral("/nulle/part/pivaro.html"));
    EXPECT_TRUE(files.urls.isEmpty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(
        ui.shown[0].message,
        QStringLiteral("Le guide de l'utilisateur est introuvable. Il est attendu ici : /nulle/part/pivaro.html"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("pivaro"));
}

TEST_F(MainMenuTest, ClosingTheProgramsMenuClosesTheDatabase)
{
    delete menu.data();
    for (const bool byQuitButton : {true, false}) {
        SCOPED_TRACE(byQuitButton ? "Quitter" : "window closed");
        // The first pass ends with the database closed, so the second has to open it again before
        // building its menu.
        if (!Connection::Shared().IsConnected())
            Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
        menu = new frmMain;
        // Showing the menu this way, and not with show() as the fixture does, makes it the
        // program's window, whose closing also closes the database.
        ProgramWindow::Show(menu.data());
        if (byQuitButton)
            QTest::mouseClick(Button("butQuit"), Qt::LeftButton);
        else
            menu->close();
        EXPECT_FALSE(Connection::Shared().IsConnected());
        // No event loop runs in the test, so the deletion that closing has posted must be
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.isNull()); // the window goes with its closing
        EXPECT_TRUE(ui.shown.empty());
    }
}

// Only the program's window closes the database: a window built after another
// menu is gone still reads it.
TEST_F(MainMenuTest, MenuThatIsNotTheProgramsLeavesTheDatabaseOpen)
{
    // This menu was shown with plain show() in SetUp, so closing it deletes the window but must
    // leave the Connection alone.
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(menu.isNull());
    EXPECT_TRUE(Connection::Shared().IsConnected());
    // Stored after the menu has gone and read back by the conversion window as it is built, which
    // shows that the database can still be written and read, beyond what IsConnected() reports.
    Connection::Shared().SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/releves"));
    frmConversion conversion;
    EXPECT_EQ(conversion.findChild<FolderBrowser*>(QStringLiteral("fbCsvFolder"))->text(),
              QStringLiteral("/srv/releves"));
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
