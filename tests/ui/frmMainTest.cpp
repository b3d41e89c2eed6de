#include "ui/frmMain.h"
#include "ui/FolderBrowser.h"
#include "ui/LinkLabel.h"
#include "ui/ProgramWindow.h"
#include "ui/UiTestSupport.h"
#include "ui/frmConversion.h"

#include "model/Tiers.h"
#include "store/Connection.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

class MainMenuTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A database in use: the menu as designed, without the first start's notice.
        AddParty(TypTiersEmetteur, QStringLiteral("Banque"));
        AddParty(TypTiersCollectivite, QStringLiteral("Commune"));
        menu = new frmMain;
        menu->show();
    }
    static void AddParty(qint32 type, const QString& nom)
    {
        Tiers t;
        t.typTiers = type;
        t.Nom = nom;
        Connection::Shared().AddTiers(t);
    }
    void Reopen()
    {
        delete menu.data();
        Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
        menu = new frmMain;
        menu->show();
    }
    template <class W = QWidget> W* Find(const char* name) { return menu->findChild<W*>(QLatin1String(name)); }
    void TearDown() override
    {
        delete menu.data();
        ProgramFolderTest::TearDown();
    }
    QToolButton* Button(const char* name) { return menu->findChild<QToolButton*>(QLatin1String(name)); }

    QPointer<frmMain> menu;
};

TEST_F(MainMenuTest, FourPictureButtonsAndTheAboutLink)
{
    const struct
    {
        const char* name;
        const char* text;
        QRect place;
    } cases[] = {{"butConvert", "Convertir", QRect(48, 8, 105, 89)},
                 {"butAdmin", "Administrer", QRect(48, 104, 105, 89)},
                 {"butHelp", "Aide", QRect(48, 200, 105, 89)},
                 {"butQuit", "Quitter", QRect(48, 296, 105, 89)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QToolButton* button = Button(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->geometry(), c.place);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    auto* about = menu->findChild<LinkLabel*>(QStringLiteral("lblAbout"));
    EXPECT_EQ(about->text(), QStringLiteral("A propos..."));
    EXPECT_EQ(about->geometry(), QRect(144, 392, 57, 17));
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Convertisseur CSV vers XML"));
    EXPECT_EQ(menu->size(), QSize(202, 412));
    EXPECT_FALSE(menu->windowIcon().isNull());
}

TEST_F(MainMenuTest, FirstStartSaysWhatIsMissingAndItsLinkOpensThatTab)
{
    const QString both = QStringLiteral("Le référentiel n'a encore ni émetteur de carte achat ni collectivité : "
                                        "paramétrez-les avant la première conversion.");
    const QString noCollectivite = QStringLiteral("Le référentiel n'a pas encore de collectivité : paramétrez-la "
                                                  "avant la première conversion.");
    EXPECT_FALSE(Find("lblPremierLancement")->isVisible());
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
    EXPECT_EQ(menu->height() - Find("lblAbout")->y(), designed.height() - designedAbout.y());
    EXPECT_LE(notice->sizeHint().height(), notice->height());

    // Each link opens the administration on its tab, the empty required fields marked, the focus in the first.
    int tab = -1;
    QString focus;
    bool nameMarked = false;
    OnNextModal([&](QWidget* modal) {
        tab = modal->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        focus = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        modal->close();
    });
    QTest::keyClick(collectivite, Qt::Key_Return);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(focus, QStringLiteral("fldNomDebiteur"));
    EXPECT_EQ(notice->text(), both);

    OnNextModal([&](QWidget* modal) {
        tab = modal->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        focus = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        nameMarked = modal->findChild<QWidget*>(QStringLiteral("mnqNomEmetteur"))->isVisible();
        modal->findChild<QLineEdit*>(QStringLiteral("fldNomEmetteur"))->setText(QStringLiteral("Banque"));
        // A party without a name is never stored: the public body gets one as well.
        modal->findChild<QLineEdit*>(QStringLiteral("fldNomDebiteur"))->setText(QStringLiteral("Commune"));
        ui.answers.push_back(true); // saved, although incomplete: Ok stores both parties
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
    });
    QTest::mouseClick(emetteur, Qt::LeftButton);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(focus, QStringLiteral("fldNomEmetteur"));
    EXPECT_TRUE(nameMarked);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(emetteur->isVisible());
    EXPECT_FALSE(collectivite->isVisible());
    EXPECT_EQ(Find("lblAbout")->geometry(), designedAbout);
    EXPECT_EQ(menu->size(), designed);

    // One missing: the notice names it alone, with its link alone.
    Connection::Shared().DeleteTiers(*Connection::Shared().GetCollectivite());
    Reopen();
    EXPECT_EQ(Find<QLabel>("lblPremierLancement")->text(), noCollectivite);
    EXPECT_FALSE(Find("lblParamEmetteur")->isVisible());
    EXPECT_TRUE(Find("lblParamCollectivite")->isVisible());
}

TEST_F(MainMenuTest, ConvertOpensTheConversionWindowModally)
{
    QString opened;
    OnNextModal([&](QWidget* modal) {
        opened = modal->objectName();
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

TEST_F(MainMenuTest, HelpOpensTheGuideBesideTheProgramAndAMissingGuideShowsNothing)
{
    UrlRecorder files(QStringLiteral("file"));
    QTest::mouseClick(Button("butHelp"), Qt::LeftButton);
    EXPECT_TRUE(files.urls.isEmpty());
    EXPECT_TRUE(ui.shown.empty());

    const QString guide = Home() + QStringLiteral("/pivaro.html");
    WriteFile(guide, "<html></html>");
    EXPECT_EQ(frmMain::HelpFile(), QDir::toNativeSeparators(guide));
    QTest::mouseClick(Button("butHelp"), Qt::LeftButton);
    ASSERT_EQ(files.urls.size(), 1);
    EXPECT_EQ(files.urls.first(), QUrl::fromLocalFile(guide));
}

TEST_F(MainMenuTest, ClosingTheProgramsMenuClosesTheDatabase)
{
    delete menu.data();
    for (const bool byQuitButton : {true, false}) {
        SCOPED_TRACE(byQuitButton ? "Quitter" : "window closed");
        if (!Connection::Shared().IsConnected())
            Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
        menu = new frmMain;
        ProgramWindow::Show(menu.data());
        if (byQuitButton)
            QTest::mouseClick(Button("butQuit"), Qt::LeftButton);
        else
            menu->close();
        EXPECT_FALSE(Connection::Shared().IsConnected());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.isNull()); // the window goes with its closing
        EXPECT_TRUE(ui.shown.empty());
    }
}

// Only the program's window closes the database: a window built after another
// menu is gone still reads it.
TEST_F(MainMenuTest, MenuThatIsNotTheProgramsLeavesTheDatabaseOpen)
{
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(menu.isNull());
    EXPECT_TRUE(Connection::Shared().IsConnected());
    Connection::Shared().SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/releves"));
    frmConversion conversion;
    EXPECT_EQ(conversion.findChild<FolderBrowser*>(QStringLiteral("fbCsvFolder"))->text(),
              QStringLiteral("/srv/releves"));
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
