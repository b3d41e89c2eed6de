/*
 * Drives the administration window the way a user does, with clicks, keys and field texts, then
 * compares what it shows with what the reference database holds afterwards. Tests seed the
 * database through db or Connection::Shared(), call Open(), act on the controls and end with Ok,
 * Annuler or a plain close. Messages and questions land in ui, which also gives the answers
 * prepared in ui.answers. The window, ui and the database live through a whole test, so a test
 * that opens the window several times or counts messages again has to clear or reseed what the
 * earlier steps left. The supplier and CFI lists load when their tab is first shown, so many tests
 * call ShowTab() before acting or pressing Ok.
 */
#include "base/Platform.h"
#include "common/TestServer.h"
#include "ui/AdministrationSupport.h"
#include "ui/LayoutCheck.h"
#include "ui/ReportsTab.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace pivaro::testing {
namespace {

// Serves both as the prefix of the first entry and as the separator between entries in Question(),
// so that each entry starts on its own indented line.
const QString kCrLfTab = QStringLiteral("\r\n\t");

// Keeps the order of the list, so comparing the result checks the order the database returns as
// well as the names.
QStringList Names(const QList<TiersPtr>& list)
{
    QStringList names;
    for (const TiersPtr& t : list)
        names.append(t->Nom);
    return names;
}

// Takes in hidden rows too; ShownRows(), further down, leaves out those that a search has hidden.
QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

// Builds the whole text of the warning, so a comparison also fixes the order of the entries. With
// "- A" and "- B" the heading and its line end are followed by "\r\n\t- A\r\n\t- B": the line end
// of the heading and the one opening the first entry leave an empty line between them.
QString Question(const QStringList& entries)
{
    return QStringLiteral("Des paramètres sont incomplets :\r\n") + kCrLfTab + entries.join(kCrLfTab)
           + QStringLiteral("\r\n\r\nTout conversion impliquant l'un de ces paramètres ne pourra être effectuée.\r\n"
                            "Êtes vous certain de vouloir valider ?");
}

// ---- The frame: tabs, loading, check, saving, closing ----

TEST_F(AdministrationTest, TabsComeInTheirOrder)
{
    Open();
    const QTabWidget* tabs = Find<QTabWidget>(QStringLiteral("tabs"));
    // tabText() gives the caption with its ampersand, so the comparison covers the Alt letters
    // too: R, E, D, C, F, P and the first é of Relevés, no two alike. The order matters beyond the
    // look, since pages are reached by index through the frmAdministration::Tab constants.
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions.append(tabs->tabText(i));
    // Each with its Alt+letter.
    EXPECT_EQ(captions, QStringList({QStringLiteral("&Rapports de conv."), QStringLiteral("&Emetteur carte achat"),
                                     QStringLiteral("&Débiteur (collectivité)"), QStringLiteral("&Centres financiers"),
                                     QStringLiteral("&Fournisseurs"), QStringLiteral("&Paramètres"),
                                     QStringLiteral("Relev&és")}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Administration Pivaro"));
}

TEST_F(AdministrationTest, ParametersPageHasOneControlPerAltLetter)
{
    Open();
    ShowTab(frmAdministration::TabParametres);
    const QStringList owners = ExpectEachAltLetterOnce(*window);
    // Keeps the check above from passing on nothing: finding Parcourir among the returned owners
    // shows that a button of this page was really taken in.
    EXPECT_TRUE(owners.contains(QStringLiteral("Parcourir"))) << owners.join(',').toStdString();
}

// ---- Its size and place ----

TEST_F(AdministrationTest, OpensAtLeastAsLargeAsDesignedAndCanBeMaximised)
{
    Open();
    EXPECT_GE(window->width(), 789);
    EXPECT_GE(window->height(), 536);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A window of fixed size has equal minimum and maximum sizes in Qt, so a strict difference in
    // width and in height shows that it can be resized both ways.
    EXPECT_LT(window->minimumSize().width(), window->maximumSize().width());
    EXPECT_LT(window->minimumSize().height(), window->maximumSize().height());
}

// Measures the three lists, enlarges the window by 300 by 200 and measures them again. Each page
// is brought to the front and the events are processed before measuring, because Qt lays out a
// hidden page only once it is shown, and its earlier size would mean nothing.
TEST_F(AdministrationTest, ListsGrowWithTheWindow)
{
    db.Add(TypTiersCFI, QStringLiteral("CFI"), QStringLiteral("100"), QString());
    db.Add(TypTiersFournisseur, QStringLiteral("F"), QStringLiteral("1"), QString());
    Open();
    const struct
    {
        int tab;
        const char* list;
    } lists[] = {{frmAdministration::TabRapports, "lstRapports"},
                 {frmAdministration::TabCFI, "lstCFI"},
                 {frmAdministration::TabFournisseurs, "lstFournisseurs"}};
    // Filled in the order of lists[], since the second loop pairs the sizes by index.
    QList<QSize> before;
    for (const auto& list : lists) {
        ShowTab(list.tab);
        QCoreApplication::processEvents();
        before.append(Find(QString::fromUtf8(list.list))->size());
    }
    window->resize(window->size() + QSize(300, 200));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lists[i].list);
        ShowTab(lists[i].tab);
        QCoreApplication::processEvents();
        const QSize after = Find(QString::fromUtf8(lists[i].list))->size();
        EXPECT_GT(after.width(), before[i].width());
        // The height must take up the full 200 pixels added to the window, whereas the width only
        // has to grow by some part of the 300.
        EXPECT_GE(after.height(), before[i].height() + 200);
    }
}

// However it was closed: by Ok, by Annuler, by its close button.
TEST_F(AdministrationTest, ReopensWhereItWasLeft)
{
    const std::vector<std::pair<const char*, std::function<void()>>> closings = {
        {"Ok", [this] { Ok(); }},
        {"Annuler", [this] { Click(Button(QStringLiteral("butCancel"))); }},
        {"close", [this] { window->close(); }}};
    // The database is empty, so Ok asks whether to go on with incomplete parties. Without a
    // prepared yes the answer is No, the window stays open and the check on IsOpen() ends the
    // test.
    ui.answers = {true, true, true};
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        Open();
        // Moves and enlarges the window from wherever it opened, so a window reopening at its
        // former place cannot pass by chance. The geometry is read back afterwards instead of
        // being computed, because the window system may adjust what was asked.
        window->setGeometry(QRect(window->geometry().topLeft() + QPoint(12, 34), window->size() + QSize(56, 78)));
        const QRect left = window->geometry();
        close();
        ASSERT_FALSE(IsOpen());
        Open();
        // Compared with the geometry read before closing. As the next round starts from the place
        // stored here, the three ways of closing are tried from three different places.
        EXPECT_EQ(window->geometry(), left);
        window->close();
    }
}

// The user's INI file that Qt would name for the program (on Windows, whose names ignore letter case, the
// desk's own pivaro.ini) is the administrator's: the window's place goes elsewhere and leaves it as written.
TEST_F(AdministrationTest, WindowsPlaceLeavesTheSettingsFileOfTheDeskAsWritten)
{
    const QString deskFile = userSettings.filePath(QStringLiteral("pivaro/pivaro.ini"));
    // A comment line, an accented letter and a quoted value: QSettings drops comments when it
    // rewrites an INI file, so an exact comparison of the text reveals a rewrite even where the
    // value itself would survive.
    const QByteArray written =
        "; poste de la comptabilité\n[ReferentielPartage]\nConnexion=\"host=srv dbname=pivaro\"\n";
    ASSERT_TRUE(QDir(userSettings.path()).mkpath(QStringLiteral("pivaro")));
    WriteFile(deskFile, written);
    Open();
    window->close();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(QString::fromUtf8(ReadFile(deskFile)), QString::fromUtf8(written));
    // Shows that the window's place really was stored. Without this, the unchanged desk file above
    // would prove nothing if closing had saved no geometry at all.
    EXPECT_TRUE(Platform::WindowSettings()->contains(QStringLiteral("frmAdministration/geometry")));
#ifndef _WIN32
    // Outside Windows the settings are also expected in a file of their own beside pivaro.ini, in
    // the same folder.
    EXPECT_EQ(Platform::WindowSettings()->fileName(), userSettings.filePath(QStringLiteral("pivaro/fenetres.conf")));
#endif
}

// Checks both directions: maximised is remembered at one closing and forgotten at the next one,
// after showNormal(). Only the first half would miss a state that, once stored, could not be left.
TEST_F(AdministrationTest, ReopensMaximisedWhenLeftMaximised)
{
    Open();
    window->showMaximized();
    // Lets the change of state be delivered before the window closes and its state is stored.
    QCoreApplication::processEvents();
    window->close();
    Open();
    EXPECT_TRUE(window->isMaximized());
    window->showNormal();
    window->close();
    Open();
    EXPECT_FALSE(window->isMaximized());
}

// A screen unplugged since: the window comes back where the user can reach it.
TEST_F(AdministrationTest, PlaceOffEveryScreenIsBroughtBackOnScreen)
{
    Open();
    // Far to the right and far above, so both coordinates have to be corrected at the next
    // opening.
    window->move(20000, -20000);
    window->close();
    Open();
    // The middle of its title bar, at least, for the screen is narrower than the window.
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(window->screen()->availableGeometry().contains(QPoint(frame.center().x(), frame.top())))
        << frame.x() << "," << frame.y();
}

// The issuer and the public body, left without a name, are not stored; nor
// the parameters left as they were shown, whose defaults stay defaults.
TEST_F(AdministrationTest, EmptyDatabaseOkStoresOnceTheWarningIsConfirmed)
{
    Open();
    for (const char* name : {"fldNomEmetteur", "fldAdr1Emetteur", "fldNomDebiteur", "fldVilleDebiteur"})
        EXPECT_TRUE(Field(QString::fromUtf8(name))->text().isEmpty()) << name;
    // Only the issuer and the public body are listed, in that order. An empty database has no CFI
    // or supplier that could be incomplete.
    const QString question =
        Question({QStringLiteral("- Emetteur de la carte achat"), QStringLiteral("- Collectivité")});

    Ok(); // answered No
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur(), nullptr);

    ui.answers = {true};
    Ok();
    // The same question twice, word for word: the refusal changed nothing, neither in the fields
    // nor in what the check finds.
    EXPECT_EQ(ui.questions, QStringList({question, question}));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur(), nullptr);
    EXPECT_EQ(Connection::Shared().GetCollectivite(), nullptr);
    // "<absent>" stands for a key without a stored value, so this distinguishes a parameter left
    // at its default from one stored with the default's text.
    for (const char* key : {"XmlFolder", "CsvSuffix", "LogViewer"})
        EXPECT_EQ(Param(QString::fromUtf8(key)), QStringLiteral("<absent>")) << key;
    EXPECT_TRUE(ui.shown.empty());
}

// Mixes complete and incomplete parties to fix what the single question lists. The public body has
// no RCS and is still complete, a supplier without RCS is not, and "Complet" stays out of the
// list.
TEST_F(AdministrationTest, IncompleteIssuerAndSuppliersAreListedInOneQuestion)
{
    db.Add(TypTiersCollectivite, QStringLiteral("Commune"), QStringLiteral("222"), QString());
    // The last argument, false, leaves the address out; the next supplier, added without that
    // argument, gets one. Each incomplete supplier thus lacks one thing only: the address here,
    // the RCS for "Sans RCS".
    db.Add(TypTiersFournisseur, QStringLiteral("Sans adresse"), QStringLiteral("1"), QStringLiteral("R"), false);
    db.Add(TypTiersFournisseur, QStringLiteral("Complet"), QStringLiteral("1"), QStringLiteral("R"));
    db.Add(TypTiersFournisseur, QStringLiteral("Sans RCS"), QStringLiteral("1"), QString());
    Open();
    // Loads the suppliers. Left out, the question would name the issuer alone, because a list that
    // was not shown takes no part in the check.
    ShowTab(frmAdministration::TabFournisseurs);

    Ok();
    EXPECT_EQ(ui.questions, QStringList({Question({QStringLiteral("- Emetteur de la carte achat"),
                                                   QStringLiteral("- Fournisseur Sans adresse"),
                                                   QStringLiteral("- Fournisseur Sans RCS")})}));
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur(), nullptr);
}

// The check reads what is on screen, not what is stored, and it does so in both directions: a
// supplier stored without RCS becomes complete once the field is filled, and an issuer stored
// complete becomes incomplete once its town is blanked.
TEST_F(AdministrationTest, FieldsOnScreenCountInTheCheck)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, QStringLiteral("Dupont"), QStringLiteral("1"), QString());
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    Field(QStringLiteral("fldRcsFournisseur"))->setText(QStringLiteral("RCS 1"));
    // Three spaces count as empty for the check, yet they are stored as typed, which the last
    // assertion confirms. The field is tested without its blanks but not trimmed on saving.
    Field(QStringLiteral("fldVilleEmetteur"))->setText(QStringLiteral("   "));

    ui.answers = {true};
    Ok();
    EXPECT_EQ(ui.questions, QStringList({Question({QStringLiteral("- Emetteur de la carte achat")})}));
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Dupont"))->RCS, QStringLiteral("RCS 1"));
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().Ville, QStringLiteral("   "));
}

// The CFI and the supplier are both incomplete, yet Ok asks nothing and closes, because neither
// tab was opened and so neither list was loaded. The renamed CFI shows the same for saving: the
// stored change outlives Ok.
TEST_F(AdministrationTest, NeverShownListsTakeNoPartInTheCheckOrTheSave)
{
    db.AddEmetteurEtCollectivite();
    const TiersPtr cfi = db.Add(TypTiersCFI, QStringLiteral("CFI incomplet"), QStringLiteral("10"), QString(), false);
    db.Add(TypTiersFournisseur, QStringLiteral("Incomplet"), QString(), QString(), false);
    Open();
    // Changed behind the window's back: a save of the list would write the old name again.
    const TiersPtr stored = Connection::Shared().GetCFI(QStringLiteral("CFI incomplet"));
    stored->Nom = QStringLiteral("CFI renommé");
    Connection::Shared().UpdateTiers(*stored);

    Ok();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetCFIs()), QStringList{QStringLiteral("CFI renommé")});
}

// Leaves three kinds of unsaved change behind: an edited field, a folder that does not exist and a
// new CFI. Annuler must discard them all without checking anything, hence no message, no question
// and no folder made on the disk.
TEST_F(AdministrationTest, CancelSavesNothingAndTheNextOpeningStartsAfresh)
{
    db.AddEmetteurEtCollectivite();
    Open();
    Field(QStringLiteral("fldNomEmetteur"))->setText(QStringLiteral("Autre banque"));
    XmlFolder()->setText(Home() + QStringLiteral("/n'existe/pas"));
    ShowTab(frmAdministration::TabCFI);
    Click(Button(QStringLiteral("butAjouterCFI")));
    Click(Button(QStringLiteral("butCancel")));
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.questions.isEmpty());
    // Looks for the upper of the two missing folders, so a creation that stopped half way would be
    // noticed as well.
    EXPECT_FALSE(QFileInfo::exists(Home() + QStringLiteral("/n'existe")));
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Nom, QStringLiteral("Banque Emettrice"));
    EXPECT_TRUE(Connection::Shared().GetCFIs().isEmpty());

    Open();
    EXPECT_EQ(Field(QStringLiteral("fldNomEmetteur"))->text(), QStringLiteral("Banque Emettrice"));
    // A null list means that the CFI tab has not been shown in this window. The new window starts
    // from the database and carries over neither the CFI added before nor its selection.
    EXPECT_EQ(window->ListeCFI(), nullptr);
    EXPECT_EQ(window->IndexCFICourant(), -1);
}

// The program's start opened the database; the window started alone with /a
// closes it (through its launcher), whatever the run mode says.
TEST_F(AdministrationTest, ClosingLeavesTheDatabaseToWhoeverOpenedIt)
{
    // RunMode is shared by the whole program, so the value set here outlives the loop; TearDown()
    // sets it back to MainMenu for the following tests.
    for (const Program::Mode mode : {Program::Mode::MainMenu, Program::Mode::Administration}) {
        Program::RunMode = mode;
        Open();
        Click(Button(QStringLiteral("butCancel")));
        EXPECT_TRUE(Connection::Shared().IsConnected());
    }
}

// A row that another tool left without a name stops the opening; what was not loaded is not saved either.
TEST_F(AdministrationTest, OpeningErrorIsShownAndWhatWasNotLoadedIsNotSaved)
{
    // Stored before the failed opening, to see at the end whether Ok overwrites it with the field
    // that stayed empty.
    Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.File()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Written straight into the file, past the program's own connection. The trace expected below
    // shows that the row is met by LoadEmetteur, so loading breaks off before the public body and
    // the parameters. EXPECT is used here and not ASSERT, so the handle is closed even if the
    // insert fails.
    EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (20, NULL)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(raw);

    Open();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Utilisation incorrecte de Null (94)"));
    EXPECT_TRUE(ui.shown[0].trace.startsWith(QStringLiteral("frmAdministration.Form_Load (line 30)\r\n"
                                                            "frmAdministration.LoadEmetteur (line 20)\r\n")));
    EXPECT_TRUE(IsOpen());
    // The stored "_fait" is not shown, which confirms that loading stopped before it reached the
    // parameters.
    EXPECT_TRUE(Field(QStringLiteral("fldParamSuffix"))->text().isEmpty());

    // Ok closes at once although no answer was prepared and the fields are empty: what was not
    // loaded is neither checked nor written. If it were, the empty suffix would be refused, or
    // would replace "_fait".
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_fait"));
    EXPECT_EQ(Connection::Shared().GetCollectivite(), nullptr);
}

// A refused Ok stores nothing; the second one, once mended, stores everything once.
TEST_F(AdministrationTest, SecondOkAfterADuplicateSupplierSavesWithoutDuplicates)
{
    Open();
    FillParty(QStringLiteral("Emetteur"), Complete(QStringLiteral("Banque")));
    ShowTab(frmAdministration::TabDebiteur);
    FillParty(QStringLiteral("Debiteur"), Complete(QStringLiteral("Commune")));
    ShowTab(frmAdministration::TabFournisseurs);
    Click(Button(QStringLiteral("butAjouterFournisseur")));
    FillParty(QStringLiteral("Fournisseur"), Complete(QStringLiteral("Dupont")));
    Click(Button(QStringLiteral("butAjouterFournisseur")));
    // Differs from the first supplier only by letter case, and the names are compared without
    // regard to case. Both are new, so the clash is between two lines of the window and not with a
    // stored supplier.
    FillParty(QStringLiteral("Fournisseur"), Complete(QStringLiteral("DUPONT")));

    Ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Un fournisseur portant le même nom (DUPONT) est déjà présent dans "
                                                  "le référentiel. Vous ne pouvez en ajouter un second."));
    // A duplicate is something the user can mend, so it is shown as a plain message without the
    // call trace that unexpected errors carry.
    EXPECT_TRUE(ui.shown[0].trace.isEmpty());
    EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Error);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(Connection::Shared().GetFournisseurs().isEmpty());
    EXPECT_EQ(Connection::Shared().GetEmetteur(), nullptr);
    // The refusal covers the whole save: the issuer was complete, yet it is not in the database
    // and its edited copy has received no identifier. That lets the second Ok store it as a new
    // party, with the name changed in the meantime.
    EXPECT_EQ(window->EmetteurEdite()->InternalId, -1);

    QListWidget* list = List(QStringLiteral("lstFournisseurs"));
    // The first line took its name when the second supplier was added. The current line still
    // reads "Nouveau" although its field holds DUPONT, because FillParty() uses setText() and the
    // line follows only what is typed.
    EXPECT_EQ(Rows(list), QStringList({QStringLiteral("Dupont"), QStringLiteral("Nouveau")}));
    Type(Field(QStringLiteral("fldNomFournisseur")), QStringLiteral("Durand"));
    Field(QStringLiteral("fldNomEmetteur"))->setText(QStringLiteral("Banque Populaire"));
    Ok();
    // Still the one message of the first Ok, so the second went through without any.
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetFournisseurs()),
              QStringList({QStringLiteral("Dupont"), QStringLiteral("Durand")}));
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Nom, QStringLiteral("Banque Populaire"));
    EXPECT_EQ(Connection::Shared().GetCollectivite()->Nom, QStringLiteral("Commune"));
}

// Here the clash is with a supplier already in the database, again by letter case alone. The
// apostrophe matters too: it delimits texts in SQL, and the name has to come through the
// comparison and the message intact.
TEST_F(AdministrationTest, SupplierNamedLikeAStoredOneIsRefused)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, QStringLiteral("L'Atelier"), QStringLiteral("1"), QStringLiteral("R"));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    Click(Button(QStringLiteral("butAjouterFournisseur")));
    FillParty(QStringLiteral("Fournisseur"), Complete(QStringLiteral("l'atelier")));
    Ok();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Un fournisseur portant le même nom (l'atelier) est déjà présent "
                                                  "dans le référentiel. Vous ne pouvez en ajouter un second.")});
    EXPECT_TRUE(IsOpen());
}

// The counterpart of the duplicate tests: an error the window does not expect comes with its
// trace, so that it can be located. The window stays open and nothing is stored.
TEST_F(AdministrationTest, ErrorsOtherThanDuplicatesAreShownWithTheirTrace)
{
    Open();
    // A code that is not a whole number.
    Field(QStringLiteral("fldPaysEmetteur"))->setText(QStringLiteral("1a"));
    Ok();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Incompatibilité de type (13)"));
    // Listed from the click handler down to the method where the error arose, with the program's
    // name last. The step numbers belong to the expected text, so changing them in the window
    // means changing them here.
    EXPECT_EQ(ui.shown[0].trace,
              Trace({"frmAdministration.butOk_Click (line 10)", "frmAdministration.ControleSaisie (line 40)",
                     "frmAdministration.ReadEmetteur (line 10)", "Pivaro"}));
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur(), nullptr);
}

// ---- The party tabs ----

TEST_F(AdministrationTest, FieldsHaveTheirMaximumLengths)
{
    Open();
    const struct
    {
        const char* member;
        int length;
    } lengths[] = {{"Nom", 40}, {"Rcs", 30}, {"Adr1", 38}, {"Adr2", 38}, {"Adr3", 38}, {"Ville", 38}, {"Pays", 60}};
    for (const char* suffix : {"Emetteur", "Debiteur", "CFI", "Fournisseur"}) {
        SCOPED_TRACE(suffix);
        const QString s = QString::fromUtf8(suffix);
        for (const auto& l : lengths)
            EXPECT_EQ(Field(QStringLiteral("fld") + QString::fromUtf8(l.member) + s)->maxLength(), l.length)
                << l.member;
        // The controls are not named alike on the four tabs: the CFI has fldNum where the others
        // have fldSiret, and the issuer writes fldCP with a capital P. findChild() respects letter
        // case, so the exact spelling is needed. Both tabs' variants share the same limits, 14 and
        // 5.
        EXPECT_EQ(
            Field((s == QLatin1String("CFI") ? QStringLiteral("fldNum") : QStringLiteral("fldSiret")) + s)->maxLength(),
            14);
        EXPECT_EQ(Field((s == QLatin1String("Emetteur") ? QStringLiteral("fldCP") : QStringLiteral("fldCp")) + s)
                      ->maxLength(),
                  5);
    }
    EXPECT_EQ(Field(QStringLiteral("fldParamSuffix"))->maxLength(), 20);
    EXPECT_EQ(Field(QStringLiteral("fldParamViewer"))->maxLength(), 255);
}

// Collects the visible asterisks of each party tab, sorts them by colour and compares the members
// they belong to with the table. This fixes which fields are required everywhere (red) and which
// only in France (magenta).
TEST_F(AdministrationTest, EachPartyTabShowsItsMarksAndBothLegends)
{
    Open();
    const QColor red(0xFF, 0, 0);
    const QColor magenta(0xFF, 0, 0xFF);
    const struct
    {
        int tab;
        const char* suffix;
        const char* red;
        const char* magenta;
    } tabs[] = {{frmAdministration::TabEmetteur, "Emetteur", "Nom Adr1 CP Ville", "Siret Rcs"},
                {frmAdministration::TabDebiteur, "Debiteur", "Nom Adr1 Cp Ville", "Siret"},
                {frmAdministration::TabCFI, "CFI", "Num Nom Adr1 Cp Ville", ""},
                {frmAdministration::TabFournisseurs, "Fournisseur", "Nom Adr1 Cp Ville", "Siret Rcs"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.suffix);
        ShowTab(t.tab);
        // On these two tabs the panel with the fields stays hidden while the list is empty, so a
        // party has to be added before its marks can be visible.
        if (t.tab == frmAdministration::TabCFI || t.tab == frmAdministration::TabFournisseurs)
            Click(Button(QStringLiteral("butAjouter") + QString::fromUtf8(t.suffix)));
        QWidget* page = Find<QTabWidget>(QStringLiteral("tabs"))->widget(t.tab);
        QStringList redMarks, magentaMarks;
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            // Marks that are hidden are passed over: a tab may hold one for a field it does not
            // show, and only what the user sees counts.
            if (!label->objectName().startsWith(QLatin1String("mrk")) || !label->isVisible())
                continue;
            EXPECT_EQ(label->text(), QStringLiteral("*"));
            EXPECT_TRUE(label->font().bold());
            // Strips the prefix and the tab's suffix to leave the member: "mrkNomCFI" without its
            // first 3 characters is "NomCFI", and without the 3 of "CFI" it is "Nom".
            const QString member = label->objectName().mid(3).chopped(int(qstrlen(t.suffix)));
            // A mark of any other colour is put with the red ones and reported by the next check,
            // so it cannot go unnoticed.
            const QColor colour = label->palette().color(QPalette::WindowText);
            (colour == red ? redMarks : colour == magenta ? magentaMarks : redMarks).append(member);
            EXPECT_TRUE(colour == red || colour == magenta) << member.toStdString();
        }
        // The marks come in the order in which findChildren() meets them, so the expected strings
        // depend on the order of the child widgets as well as on their names.
        EXPECT_EQ(redMarks.join(QLatin1Char(' ')), QString::fromUtf8(t.red));
        EXPECT_EQ(magentaMarks.join(QLatin1Char(' ')), QString::fromUtf8(t.magenta));
        const auto* always = page->findChild<QLabel*>(QStringLiteral("lblObligatoire"));
        const auto* inFrance = page->findChild<QLabel*>(QStringLiteral("lblObligatoireFrance"));
        ASSERT_TRUE(always && inFrance);
        EXPECT_TRUE(always->isVisible() && inFrance->isVisible());
        EXPECT_EQ(always->text(), QStringLiteral("* Information obligatoire"));
        EXPECT_EQ(always->palette().color(QPalette::WindowText), red);
        EXPECT_EQ(inFrance->text(), QStringLiteral("* Information obligatoire si situé en France"));
        EXPECT_EQ(inFrance->palette().color(QPalette::WindowText), magenta);
    }
}

// Follows the RCS through fields that the user does not see. They must still be filled on loading,
// since Ok reads them back: a field left empty would wipe out the "rcs cfi" stored for the CFI.
TEST_F(AdministrationTest, CfiNumberComesAboveItsNameAndHiddenRcsFieldsAreStillFilledAndRead)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersCFI, QStringLiteral("CFI Nord"), QStringLiteral("100"), QStringLiteral("rcs cfi"));
    Open();
    ShowTab(frmAdministration::TabEmetteur);
    EXPECT_GT(Field(QStringLiteral("fldSiretEmetteur"))->y(), Field(QStringLiteral("fldNomEmetteur"))->y());
    ShowTab(frmAdministration::TabCFI);
    EXPECT_LT(Field(QStringLiteral("fldNumCFI"))->y(), Field(QStringLiteral("fldNomCFI"))->y());
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblNumCFI"))->text(), QStringLiteral("N° CF&I :"));
    QLineEdit* rcsCfi = Field(QStringLiteral("fldRcsCFI"));
    QLineEdit* rcsDebiteur = Field(QStringLiteral("fldRcsDebiteur"));
    // isHidden() is true only for a widget hidden itself, whereas isVisible() is also false for
    // anything on a tab that is not in front. The public body's tab is in the background here, so
    // isVisible() would tell nothing about its field.
    EXPECT_TRUE(rcsCfi->isHidden() && rcsDebiteur->isHidden());
    EXPECT_TRUE(Find(QStringLiteral("lblRcsCFI"))->isHidden() && Find(QStringLiteral("lblRcsDebiteur"))->isHidden());
    EXPECT_EQ(rcsCfi->text(), QStringLiteral("rcs cfi"));
    EXPECT_TRUE(rcsDebiteur->text().isEmpty());

    rcsCfi->setText(QStringLiteral("autre"));
    rcsDebiteur->setText(QStringLiteral("rcs commune"));
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetCFI(QStringLiteral("CFI Nord"))->RCS, QStringLiteral("autre"));
    EXPECT_EQ(Connection::Shared().GetCollectivite()->RCS, QStringLiteral("rcs commune"));
}

// The name is 62 characters long and the field takes 40. QLineEdit cuts a text set beyond its
// maximum length, so the limit has to give way to a longer stored value. Otherwise Ok would write
// the cut name back, because the supplier on screen is among those saved.
TEST_F(AdministrationTest, StoredValuesLongerThanTheFieldsAreKeptWhole)
{
    // A supplier added by a conversion carries the statement's name, whatever its length.
    const QString longName = QStringLiteral("Société coopérative ouvrière de production des Tanneurs réunis");
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, longName, QStringLiteral("1"), QStringLiteral("R"));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    EXPECT_EQ(Field(QStringLiteral("fldNomFournisseur"))->text(), longName);
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetFournisseurs()), QStringList{longName});
}

TEST_F(AdministrationTest, CountryChosenByNameOrTypedAsItsCodeStoresTheCode)
{
    db.AddEmetteurEtCollectivite();
    Open();
    // Typing the start of a name offers it; the one chosen fills the field.
    QLineEdit* pays = Field(QStringLiteral("fldPaysEmetteur"));
    pays->setFocus();
    QTest::keyClicks(pays, QStringLiteral("Alle"));
    QCompleter* offered = pays->completer();
    ASSERT_TRUE(offered->popup()->isVisible());
    EXPECT_EQ(offered->currentCompletion(), QStringLiteral("Allemagne"));
    // While the list of proposals is open it receives the keyboard, so the keys go to the popup
    // and not to the field. Down selects the first proposal and Return puts it into the field.
    QTest::keyClick(offered->popup(), Qt::Key_Down);
    QTest::keyClick(offered->popup(), Qt::Key_Return);
    EXPECT_EQ(pays->text(), QStringLiteral("Allemagne"));

    // The first three rows give names, compared without outer blanks, letter case, accents or the
    // shape of the apostrophe. Digits are taken as the code itself: 109 comes back as "Allemagne",
    // while 999, which has no name in the list, comes back as the number. An empty or blank field
    // is stored as -1 and shown empty.
    const struct
    {
        const char* typed;
        qint16 stored;
        const char* shown; // when the window opens again
    } cases[] = {{"Allemagne", 109, "Allemagne"},
                 {"  allemagne ", 109, "Allemagne"},
                 {"cote d'ivoire", 326, "Côte d’Ivoire"},
                 {"109", 109, "Allemagne"},
                 {"999", 999, "999"},
                 {"   ", -1, ""},
                 {"", -1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (!IsOpen())
            Open();
        Field(QStringLiteral("fldPaysEmetteur"))->setText(QString::fromUtf8(c.typed));
        Ok();
        ASSERT_FALSE(IsOpen()) << Shown().join('\n').toStdString();
        EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().CodePays, c.stored);
        // Opened again at once, because the text shown is made anew from the stored code: whatever
        // was typed, a known code comes back under the spelling of the list.
        Open();
        EXPECT_EQ(Field(QStringLiteral("fldPaysEmetteur"))->text(), QString::fromUtf8(c.shown));
    }

    // A name the list does not hold is refused with what to do, and nothing is saved.
    Field(QStringLiteral("fldPaysEmetteur"))->setText(QStringLiteral("Atlantide"));
    Ok();
    EXPECT_TRUE(IsOpen());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].message.startsWith(QStringLiteral("Le pays « Atlantide » n'est pas dans la liste")))
        << ui.shown[0].message.toStdString();
}

// Distinguishes a loaded but empty list from one not loaded: once the tab has been shown,
// ListeCFI() is no longer null although it has no element. With no party to edit, the panel is
// hidden and Supprimer is disabled, until Ajouter brings both back.
TEST_F(AdministrationTest, DatabaseWithoutCfisShowsAnEmptyListThenAjouterAddsNouveau)
{
    Open();
    ShowTab(frmAdministration::TabCFI);
    QListWidget* list = List(QStringLiteral("lstCFI"));
    QPushButton* supprimer = Button(QStringLiteral("butSupprimerCFI"));
    ASSERT_NE(window->ListeCFI(), nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Find(QStringLiteral("boxCFI"))->isVisible());
    EXPECT_FALSE(supprimer->isEnabled());

    Click(Button(QStringLiteral("butAjouterCFI")));
    EXPECT_EQ(Rows(list), QStringList{QStringLiteral("Nouveau")});
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(Find(QStringLiteral("boxCFI"))->isVisible());
    // "Nouveau" is only what the line displays for a party without a name. The field stays empty,
    // so the word cannot be saved as a name by mistake.
    EXPECT_TRUE(Field(QStringLiteral("fldNomCFI"))->text().isEmpty());
    EXPECT_TRUE(supprimer->isEnabled());
    EXPECT_EQ(window->ListeCFI()->first()->typTiers, TypTiersCFI);
}

// Types key by key, because the line of the list follows typing and not setText(). Once the name
// is erased, the line falls back to "Nouveau" and does not become blank.
TEST_F(AdministrationTest, ANewRowShowsItsNameAsTypedAndAjouterGoesToTheName)
{
    Open();
    const struct
    {
        int tab;
        const char* suffix;
        const char* list;
    } cases[] = {{frmAdministration::TabCFI, "CFI", "lstCFI"},
                 {frmAdministration::TabFournisseurs, "Fournisseur", "lstFournisseurs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString suffix = QString::fromUtf8(c.suffix);
        ShowTab(c.tab);
        Click(Button(QStringLiteral("butAjouter") + suffix));
        QLineEdit* nom = Field(QStringLiteral("fldNom") + suffix);
        EXPECT_EQ(QApplication::focusWidget(), nom);
        QTest::keyClicks(nom, QStringLiteral("Dupont"));
        EXPECT_EQ(Rows(List(QString::fromUtf8(c.list))), QStringList{QStringLiteral("Dupont")});
        nom->selectAll();
        QTest::keyClick(nom, Qt::Key_Backspace);
        EXPECT_EQ(Rows(List(QString::fromUtf8(c.list))), QStringList{QStringLiteral("Nouveau")});
        // Leaves a name in the field before the next round. An empty one would be refused as soon
        // as the focus moved to another control, and the warning would hold the user on this tab.
        QTest::keyClicks(nom, QStringLiteral("Durand"));
    }
}

// Uses no mouse at any point: Alt with a letter for the tabs and a button, Tab for the toolbar,
// Enter for Ok. The steps depend on each other, as Alt+R has to bring the reports to the front
// before Alt+T can reach their button.
TEST_F(AdministrationTest, TheKeyboardAloneReachesTheTabsAndTheButtons)
{
    Open();
    // Alt and a tab's letter shows it.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(Find<QTabWidget>(QStringLiteral("tabs"))->currentIndex(), frmAdministration::TabFournisseurs);
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(Find<QTabWidget>(QStringLiteral("tabs"))->currentIndex(), frmAdministration::TabRapports);
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier); // Supprimer tout, answered No
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement tous les rapports ?")});

    // Tab goes through the reports' toolbar.
    Find<QTabWidget>(QStringLiteral("tabs"))->tabBar()->setFocus();
    // Collects the names of the controls that receive the focus in at most eight presses of Tab.
    // Only their presence is checked, not their order or the number of presses between them.
    QStringList reached;
    for (int i = 0; i < 8 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget()->objectName());
    }
    for (const QString& name : {ReportsTab::kVisualiser, ReportsTab::kSupprimer, ReportsTab::kPurge})
        EXPECT_TRUE(reached.contains(name)) << reached.join(QLatin1Char(' ')).toStdString();

    // Enter on Ok saves and closes, as a click does.
    ui.answers = {true}; // the incomplete parties
    Button(QStringLiteral("butOk"))->setFocus();
    QTest::keyClick(Button(QStringLiteral("butOk")), Qt::Key_Return);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(ui.answers.empty()); // Ok asked its question, then saved
}

// Separates the two moments of a removal: the line leaves the window at once and without a
// question, while the database still has its one CFI until Ok. Annuler can therefore still undo
// it.
TEST_F(AdministrationTest, RemovingTheOnlyCfiHidesThePanelAndDeletesItOnlyOnOk)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersCFI, QStringLiteral("CFI Nord"), QStringLiteral("100"), QString());
    Open();
    ShowTab(frmAdministration::TabCFI);
    EXPECT_EQ(Field(QStringLiteral("fldNomCFI"))->text(), QStringLiteral("CFI Nord"));

    Click(Button(QStringLiteral("butSupprimerCFI")));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(List(QStringLiteral("lstCFI"))->count(), 0);
    EXPECT_FALSE(Find(QStringLiteral("boxCFI"))->isVisible());
    EXPECT_FALSE(Button(QStringLiteral("butSupprimerCFI"))->isEnabled());
    EXPECT_EQ(window->IndexCFICourant(), -1);
    EXPECT_EQ(Connection::Shared().GetCFIs().size(), 1);

    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Connection::Shared().GetCFIs().isEmpty());
}

// Removes the middle supplier just after editing it. The town typed for Beta must neither keep
// Beta alive nor slip into Alpha, whose fields take over the same controls.
TEST_F(AdministrationTest, RemovingASupplierShowsTheFirstOneLeft)
{
    db.AddEmetteurEtCollectivite();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        db.Add(TypTiersFournisseur, QString::fromUtf8(name), QStringLiteral("1"), QStringLiteral("R"));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    QListWidget* list = List(QStringLiteral("lstFournisseurs"));
    ClickRow(list, 1);
    Field(QStringLiteral("fldVilleFournisseur"))->setText(QStringLiteral("Brest"));
    Click(Button(QStringLiteral("butSupprimerFournisseur")));
    EXPECT_EQ(Rows(list), QStringList({QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Field(QStringLiteral("fldNomFournisseur"))->text(), QStringLiteral("Alpha"));
    Ok();
    EXPECT_EQ(Names(Connection::Shared().GetFournisseurs()),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    // "Paris" is the town Alpha was stored with. "Brest" here would mean that the fields of the
    // removed supplier had been read into the one shown next.
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Alpha"))->Adresse().Ville, QStringLiteral("Paris"));
}

// Moving to another line first takes the edited fields into the party being left, then shows the
// new one. The order matters: filled first, the fields would give "CFI 2" and 200 to the party
// that was renamed.
TEST_F(AdministrationTest, ChangedNameShowsInTheListOnceAnotherLineIsSelected)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersCFI, QStringLiteral("CFI 1"), QStringLiteral("100"), QString());
    db.Add(TypTiersCFI, QStringLiteral("CFI 2"), QStringLiteral("200"), QString());
    Open();
    ShowTab(frmAdministration::TabCFI);
    QListWidget* list = List(QStringLiteral("lstCFI"));
    Type(Field(QStringLiteral("fldNomCFI")), QStringLiteral("CFI Centre"));
    ClickRow(list, 1);
    EXPECT_EQ(Rows(list), QStringList({QStringLiteral("CFI Centre"), QStringLiteral("CFI 2")}));
    EXPECT_EQ(Field(QStringLiteral("fldNomCFI"))->text(), QStringLiteral("CFI 2"));
    EXPECT_EQ(Field(QStringLiteral("fldNumCFI"))->text(), QStringLiteral("200"));
    EXPECT_EQ(window->IndexCFICourant(), 1);
}

// The name check runs when the user leaves the name field for another control, not for Supprimer or Annuler.
TEST_F(AdministrationTest, EmptyNameIsRefusedWhenLeftForAnotherLineButNotWhenRemoved)
{
    db.AddEmetteurEtCollectivite();
    const struct
    {
        int tab;
        const char* suffix;
        const char* list;
        qint32 type;
        const char* message;
    } parties[] = {{frmAdministration::TabCFI, "CFI", "lstCFI", TypTiersCFI,
                    "Vous devez obligatoirement renseigner le nom du CFI."},
                   {frmAdministration::TabFournisseurs, "Fournisseur", "lstFournisseurs", TypTiersFournisseur,
                    "Vous devez obligatoirement renseigner le nom du fournisseur."}};
    for (const auto& p : parties) {
        // Two parties of each kind, so that there is another line to click and one left after the
        // removal. Both kinds are stored before the window opens.
        db.Add(p.type, QStringLiteral("Premier"), QStringLiteral("100"), QString());
        db.Add(p.type, QStringLiteral("Second"), QStringLiteral("200"), QString());
    }
    Open();
    for (const auto& p : parties) {
        SCOPED_TRACE(p.suffix);
        // Starts the count afresh for each kind, as the 1, 2 and 3 messages expected below are
        // counted from here.
        ui.shown.clear();
        const QString suffix = QString::fromUtf8(p.suffix);
        ShowTab(p.tab);
        QListWidget* list = List(QString::fromUtf8(p.list));
        QLineEdit* nom = Field(QStringLiteral("fldNom") + suffix);
        // Two spaces, so a name made only of blanks is treated as empty.
        Type(nom, QStringLiteral("  "));

        ClickRow(list, 1);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message, QString::fromUtf8(p.message));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Information requise"));
        EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Warning);
        // The refusal puts things back as they were: the focus returns to the name and the
        // selection to the first line. The click on the second line must not leave the list and
        // the fields showing different parties.
        EXPECT_TRUE(nom->hasFocus());
        EXPECT_EQ(list->currentRow(), 0);

        QTest::keyClick(nom, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // Leaving with the Tab key is checked like leaving with a click: a second warning, and the
        // focus back in the field.
        EXPECT_EQ(ui.shown.size(), 2u);
        EXPECT_TRUE(nom->hasFocus());

        Click(Button(QStringLiteral("butAjouter") + suffix));
        // Ajouter counts as leaving too. It warns a third time and adds nothing, so the list keeps
        // its two lines.
        EXPECT_EQ(ui.shown.size(), 3u);
        EXPECT_EQ(list->count(), 2);

        Click(Button(QStringLiteral("butSupprimer") + suffix));
        // Still 3: Supprimer is exempt from the check. Otherwise a party with an empty name could
        // not be removed without first being given one.
        EXPECT_EQ(ui.shown.size(), 3u);
        EXPECT_EQ(Rows(list), QStringList{QStringLiteral("Second")});
        EXPECT_EQ(nom->text(), QStringLiteral("Second"));
    }
    ui.answers = {true}; // the suppliers have no RCS
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetCFIs()), QStringList{QStringLiteral("Second")});
    EXPECT_EQ(Names(Connection::Shared().GetFournisseurs()), QStringList{QStringLiteral("Second")});
}

// Type() with an empty text only erases the name. Annuler takes the focus from that field, yet no
// warning may come, since it would hold back a user who is giving everything up.
TEST_F(AdministrationTest, AnnulerLeavesAnEmptyNameWithoutAWord)
{
    db.Add(TypTiersCFI, QStringLiteral("CFI"), QStringLiteral("100"), QString());
    Open();
    ShowTab(frmAdministration::TabCFI);
    Type(Field(QStringLiteral("fldNomCFI")), QString());
    Click(Button(QStringLiteral("butCancel")));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(IsOpen());
}

// Goes through three attempts in one window: a number already used by a stored CFI, the same
// number on two new ones, then three different numbers. Each refusal must leave the database with
// "CFI Nord" alone and the window ready for a correction.
TEST_F(AdministrationTest, TwoCfisWithOneNumberStopOkWithBothNames)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersCFI, QStringLiteral("CFI Nord"), QStringLiteral("100"), QString());
    Open();
    ShowTab(frmAdministration::TabCFI);
    Click(Button(QStringLiteral("butAjouterCFI")));
    FillParty(QStringLiteral("CFI"), Complete(QStringLiteral("CFI Sud"), QStringLiteral("100")));
    Ok();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Le CFI 'CFI Sud' porte le même numéro (100) que le CFI 'CFI Nord' "
                                                  "déjà présent dans le référentiel. Vous devez lui spécifier un "
                                                  "autre numéro.")});
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.shown[0].trace.isEmpty());
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetCFIs()), QStringList{QStringLiteral("CFI Nord")});

    // Both new: neither is stored, and the message does not call the other one stored.
    ui.shown.clear();
    // "CFI Sud" is still the current line after the refusal, so this changes its number from 100
    // to 300 and clears the clash with "CFI Nord".
    Field(QStringLiteral("fldNumCFI"))->setText(QStringLiteral("300"));
    Click(Button(QStringLiteral("butAjouterCFI")));
    FillParty(QStringLiteral("CFI"), Complete(QStringLiteral("CFI Est"), QStringLiteral("300")));
    Ok();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Le CFI 'CFI Sud' porte le même numéro (300) que le CFI 'CFI Est'. "
                                                  "Vous devez lui spécifier un autre numéro.")});
    EXPECT_EQ(Names(Connection::Shared().GetCFIs()), QStringList{QStringLiteral("CFI Nord")});

    ui.shown.clear();
    // "CFI Est", added last, is the one shown. With 400 the numbers are 100, 300 and 400, so Ok
    // succeeds.
    Field(QStringLiteral("fldNumCFI"))->setText(QStringLiteral("400"));
    Ok();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(IsOpen());
    // The database returns them in the order they were stored, not in the alphabetical order of
    // the list on screen.
    EXPECT_EQ(Names(Connection::Shared().GetCFIs()),
              QStringList({QStringLiteral("CFI Nord"), QStringLiteral("CFI Sud"), QStringLiteral("CFI Est")}));
}

// The number differs from the stored one, 200 against 100, so only the name can be the cause of
// the refusal. As with suppliers, letter case does not make two names different.
TEST_F(AdministrationTest, CfiNamedLikeAStoredOneIsRefused)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersCFI, QStringLiteral("CFI Nord"), QStringLiteral("100"), QString());
    Open();
    ShowTab(frmAdministration::TabCFI);
    Click(Button(QStringLiteral("butAjouterCFI")));
    FillParty(QStringLiteral("CFI"), Complete(QStringLiteral("cfi nord"), QStringLiteral("200")));
    Ok();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Un CFI portant le même nom (cfi nord) est déjà présent dans le "
                                                  "référentiel. Vous ne pouvez en ajouter un second.")});
    EXPECT_TRUE(IsOpen());
}

// Shows that saving goes party by party, so a supplier changed elsewhere while the window was open
// is not overwritten with the copy loaded earlier, as long as it was not shown here.
TEST_F(AdministrationTest, OnlyPartiesShownOrEditedAreWritten)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, QStringLiteral("Alpha"), QStringLiteral("1"), QStringLiteral("R"));
    db.Add(TypTiersFournisseur, QStringLiteral("Beta"), QStringLiteral("1"), QStringLiteral("R"));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    // Showing a party is enough to mark it for saving: the first line is selected when the tab
    // opens and is tagged before anything has been edited. Beta, loaded but not shown, has an
    // empty tag and is left out of the save.
    EXPECT_EQ(window->ListeFournisseurs()->at(0)->Tag, QStringLiteral("DIRTY"));
    EXPECT_TRUE(window->ListeFournisseurs()->at(1)->Tag.isEmpty());
    // Beta, never shown, is changed behind the window's back and must stay so.
    const TiersPtr beta = Connection::Shared().GetFournisseur(QStringLiteral("Beta"));
    beta->Adresse().Ville = QStringLiteral("Quimper");
    Connection::Shared().UpdateTiers(*beta);
    Field(QStringLiteral("fldVilleFournisseur"))->setText(QStringLiteral("Lorient"));
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Alpha"))->Adresse().Ville, QStringLiteral("Lorient"));
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Beta"))->Adresse().Ville, QStringLiteral("Quimper"));
}

// ---- The parameters tab ----

TEST_F(AdministrationTest, ParametersShowTheirStoredValuesOrTheirDefaults)
{
    Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    Open();
    // Nothing is stored for the folder or the viewer, so both show their defaults; the suffix
    // shows the stored value.
    EXPECT_EQ(XmlFolder()->text(), Platform::InProgramFolder(QStringLiteral("Xml")));
    EXPECT_EQ(Field(QStringLiteral("fldParamSuffix"))->text(), QStringLiteral("_fait"));
    EXPECT_EQ(Field(QStringLiteral("fldParamViewer"))->text(), Platform::DefaultLogViewer());
    const QStringList labels{QStringLiteral("Dossier cible où produire le &XML :"),
                             QStringLiteral("&Suffixer les fichiers convertis par :"),
                             QStringLiteral("Visualiser les rapports de conversion &avec : ")};
    // The fourth label, lbl_param(3), belongs to the line of the reference in use and is checked
    // in that line's own test.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Find<QLabel>(QStringLiteral("lbl_param(%1)").arg(i))->text(), labels.at(i));
}

TEST_F(AdministrationTest, ParameterLabelsAreLevelWithTheirFields)
{
    Open();
    ShowTab(frmAdministration::TabParametres);
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        const QLabel* label = Find<QLabel>(QStringLiteral("lbl_param(%1)").arg(i));
        SCOPED_TRACE(label->text().toStdString());
        // Both heights are measured in the coordinates of the window, since a label and its field
        // need not have the same parent. One pixel of difference is allowed, because the centre of
        // an even height falls between two pixels and is rounded.
        const auto middle = [this](const QWidget* w) { return w->mapTo(window.get(), w->rect().center()).y(); };
        EXPECT_NEAR(middle(label), middle(label->buddy()), 1);
        // The right edge of the label must also lie before the left edge of its field, so the two
        // do not overlap.
        EXPECT_LT(label->mapTo(window.get(), label->rect().topRight()).x(),
                  label->buddy()->mapTo(window.get(), QPoint(0, 0)).x());
    }
}

// The line of the reference in use is for reading only: the file, or the shared server.
TEST_F(AdministrationTest, ParametersSayWhichReferenceIsInUse)
{
    Open();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lbl_param(3)"))->text(), QStringLiteral("Référen&tiel utilisé :"));
    QLineEdit* line = Field(QStringLiteral("fldParamReferentiel"));
    EXPECT_EQ(line->text(), QDir::toNativeSeparators(Platform::InProgramFolder(QStringLiteral("pivaro.mdb"))));
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_EQ(line->accessibleName(), QStringLiteral("Référentiel utilisé"));
    // The window goes before its database does: the next lines close the connection and change the
    // reference, which the line shows as it was when the window opened.
    window.reset();

    Connection::Shared().Disconnect();
    const testing::ServerDatabase server;
    // Declared after the server database it is built on, so it is destroyed before it when the
    // test ends.
    const testing::ServerDesk desk(server);
    Open();
    EXPECT_EQ(Field(QStringLiteral("fldParamReferentiel"))->text(),
              QStringLiteral("serveur ") + testing::TestServerHost() + QStringLiteral(", base ") + server.Name());
    // Destroyed here and not in TearDown(), which runs only after desk and server have gone out of
    // scope.
    window.reset();
}

// Without a suffix, a converted file keeps its name and is converted again at the next run.
TEST_F(AdministrationTest, RefusedSuffixStopsOkWithTheTwoLineMessage)
{
    db.AddEmetteurEtCollectivite();
    Open();
    for (const QString& suffix : {QStringLiteral("a/b"), QString()}) {
        SCOPED_TRACE(suffix.toStdString());
        // The window stays open after the first refusal, so without this the second round would
        // count two messages.
        ui.shown.clear();
        Field(QStringLiteral("fldParamSuffix"))->setText(suffix);
        Ok();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message, QStringLiteral("Le suffixe des fichiers convertis n'est pas valide.\r\nUn nom "
                                                      "de fichier ne peut contenir l'un des caratères suivants : "
                                                      "\\/:*?\"<>|"));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Mauvais paramétrage"));
        EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Error);
        EXPECT_TRUE(IsOpen());
        // GetParam() returns its second argument for a key that is not stored, so this shows that
        // the refused suffix was not written, not even as an empty text.
        EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("<absent>")),
                  QStringLiteral("<absent>"));
    }

    ui.shown.clear();
    // The same window accepts a valid suffix after two refusals, so a refused Ok leaves it fit for
    // use.
    Field(QStringLiteral("fldParamSuffix"))->setText(QStringLiteral("_fait"));
    Ok();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("<absent>")),
              QStringLiteral("_fait"));
}

// Two levels are missing, "Sorties PES" and "2024" below it, and both must be made. The folder is
// typed with a final slash and expected without it in the database.
TEST_F(AdministrationTest, OkCreatesTheXmlFolderAndStoresItWithoutItsFinalSeparator)
{
    db.AddEmetteurEtCollectivite();
    Open();
    const QString folder = Home() + QStringLiteral("/Sorties PES/2024");
    XmlFolder()->setText(folder + QLatin1Char('/'));
    Field(QStringLiteral("fldParamViewer"))->setText(QStringLiteral("mousepad"));
    Ok();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Stored as Windows writes it when typed with "/" there.
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("XmlFolder"), QString()), QDir::toNativeSeparators(folder));
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("LogViewer"), QString()), QStringLiteral("mousepad"));
}

// A relative folder is the one a conversion writes to: in the program folder.
TEST_F(AdministrationTest, OkCreatesARelativeXmlFolderInTheProgramFolder)
{
    db.AddEmetteurEtCollectivite();
    Open();
    // Made under the program folder, but stored as typed apart from its separators: the parameter
    // stays relative.
    XmlFolder()->setText(QStringLiteral("Sorties/PES"));
    Ok();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(QFileInfo(Home() + QStringLiteral("/Sorties/PES")).isDir());
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("XmlFolder"), QString()),
              QDir::toNativeSeparators(QStringLiteral("Sorties/PES")));
}

TEST_F(AdministrationTest, XmlFolderThatCannotBeMadeStopsOk)
{
    db.AddEmetteurEtCollectivite();
    // A plain file where a folder is wanted. Of the four values tried, one lies below that file,
    // one is the file by its full path, one is the file by a relative path, and the last is empty.
    // All must bring the same warning.
    WriteFile(Home() + QStringLiteral("/fichier"), "x");
    Open();
    for (const QString& folder : {Home() + QStringLiteral("/fichier/Xml"), Home() + QStringLiteral("/fichier"),
                                  QStringLiteral("fichier"), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        ui.shown.clear();
        XmlFolder()->setText(folder);
        Ok();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message,
                  QStringLiteral("Le dossier spécifié pour le XML n'existe pas, veuillez en saisir un valide."));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Mauvais paramétrage"));
        EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Warning);
        EXPECT_TRUE(IsOpen());
    }
    // Checked once after the four refusals, since any one of them storing its folder would show
    // here.
    EXPECT_EQ(Connection::Shared().GetParam(QStringLiteral("XmlFolder"), QStringLiteral("<absent>")),
              QStringLiteral("<absent>"));
}

// ---- What the user sees ----

// Qt's own pieces (tab scroll buttons, toolbar extension) are left out.
bool IsOurs(const QWidget* w)
{
    return !w->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<const QTabBar*>(w->parentWidget());
}

// Tells the widgets a user reads or operates from plain containers, which need no name.
// qobject_cast also accepts derived classes, so push buttons and tool buttons both pass as
// QAbstractButton.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w)
           || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QListWidget*>(w)
           || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QToolBar*>(w);
}

TEST_F(AdministrationTest, EveryControlHasANameAndAnAccessibleName)
{
    Open();
    // findChildren() also returns widgets on the pages behind the current one, so no tab has to be
    // shown. EXPECT goes on after a failure, and one run names each control that is lacking
    // something.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsControl(w) || !IsOurs(w))
            continue;
        EXPECT_FALSE(w->objectName().isEmpty()) << "a " << w->metaObject()->className() << " without a name";
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
}

// Every tab at the desktop's font and at a larger one, with the marks of missing
// information shown, as the window opens and made larger.
TEST_F(AdministrationTest, EveryTabLayoutFits)
{
    const QString cfi = QStringLiteral("Centre des finances de Haute-Bretagne");
    const QString supplier = QStringLiteral("Fournitures de bureau du Grand Ouest");
    // Stored without an address, so that the marks of missing information have something to show.
    db.Add(TypTiersCFI, cfi, QStringLiteral("100"), QString(), false);
    db.Add(TypTiersFournisseur, supplier, QStringLiteral("1"), QString(), false);
    // Shown with its marks of missing information.
    const std::map<int, PartyToComplete> incomplete = {
        {frmAdministration::TabEmetteur, {TypTiersEmetteur, QString(), QString()}},
        {frmAdministration::TabDebiteur, {TypTiersCollectivite, QString(), QString()}},
        {frmAdministration::TabCFI, {TypTiersCFI, cfi, QString()}},
        {frmAdministration::TabFournisseurs, {TypTiersFournisseur, supplier, QString()}}};
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Logs")));
    WriteFile(Home() + QStringLiteral("/Logs/Conversion_1.log"), QByteArray("Conversion\r\n"));
    // With the company directory's buttons; nothing here asks it.
    Connection::Shared().SetParam(QStringLiteral("AnnuaireUrl"), QStringLiteral("http://127.0.0.1:9"));
    // The window is built inside the callback, so each font is met by a window laid out with it,
    // and each size by a window that has not been resized before.
    AtDefaultAndLargerFont([&] {
        for (const bool enlarged : {false, true}) {
            SCOPED_TRACE(enlarged ? "enlarged" : "as it opens");
            Open();
            if (enlarged)
                window->resize(window->size() * 2);
            QTabWidget* tabs = Find<QTabWidget>(QStringLiteral("tabs"));
            for (int i = 0; i < tabs->count(); ++i) {
                SCOPED_TRACE(tabs->tabText(i).toStdString());
                ShowTab(i);
                // Only the four party tabs are in the map. ShowParty() must find the party by its
                // type and name; the issuer and the public body have no name here, since neither
                // is stored.
                if (incomplete.count(i)) {
                    EXPECT_TRUE(window->ShowParty(incomplete.at(i)));
                }
                ExpectLayoutFits(window.get());
            }
            // Destroyed within the loop, so that no window built with this font remains when the
            // callback returns.
            window.reset();
        }
    });
}

} // namespace
} // namespace pivaro::testing

namespace {

using namespace pivaro;
using pivaro::testing::AdministrationTest;

// Follows the order on screen and skips the rows hidden by a search, so a single comparison checks
// both the sorting and the filter.
QStringList ShownRows(QListWidget* list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            rows.append(list->item(row)->text());
    return rows;
}

TEST_F(AdministrationTest, SupplierAndCfiListsSortedInFrenchOrderNarrowedBySearchAndIncompleteOnesMarked)
{
    // With a number, an RCS and an address, the first six suppliers lack nothing and carry no
    // mark. "Garage sans adresse" is stored without an address and is the only one to be marked.
    const QString complete = QStringLiteral("12345678900011");
    for (const char* nom :
         {"zinguerie Roux", "Électricité Martin", "eau du Bassin", "Ébénisterie", "Œuvres sociales", "Atelier"})
        db.Add(TypTiersFournisseur, QString::fromUtf8(nom), complete, QStringLiteral("B 1"));
    db.Add(TypTiersFournisseur, QStringLiteral("Garage sans adresse"), complete, QStringLiteral("B 1"), false);
    db.Add(TypTiersCFI, QStringLiteral("Régie des eaux"), QStringLiteral("240017"), QString());
    db.Add(TypTiersCFI, QStringLiteral("centre technique"), QStringLiteral("310042"), QString());
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    QListWidget* list = List(QStringLiteral("lstFournisseurs"));
    // Letter case and accents ignored; the ligature read as its letters.
    const QStringList sorted = {QStringLiteral("Atelier"),
                                QStringLiteral("eau du Bassin"),
                                QStringLiteral("Ébénisterie"),
                                QStringLiteral("Électricité Martin"),
                                QStringLiteral("Garage sans adresse"),
                                QStringLiteral("Œuvres sociales"),
                                QStringLiteral("zinguerie Roux")};
    // Added in another order, so the list does sort them. Compared by character codes, "Atelier"
    // would still come first, but "eau" and "zinguerie" would come before "Ébénisterie" and
    // "Œuvres".
    EXPECT_EQ(ShownRows(list), sorted);
    // The fields shown are those of the party on the line.
    EXPECT_EQ(Field(QStringLiteral("fldNomFournisseur"))->text(), QStringLiteral("Atelier"));

    QLineEdit* search = Field(QStringLiteral("fldRechercheFournisseur"));
    EXPECT_EQ(search->accessibleName(), QStringLiteral("Rechercher"));
    // The text is looked for anywhere in the name, as "E" finding "zinguerie Roux" shows, and
    // without regard to case or accents: "ele" finds "Électricité Martin". "OEUV" finds the name
    // written with the ligature. Each search replaces the one before, and the empty one, kept for
    // last, brings all lines back for the steps that follow.
    const struct
    {
        const char* typed;
        QStringList shown;
    } searches[] = {{"ele", {QStringLiteral("Électricité Martin")}},
                    {"E",
                     {QStringLiteral("Atelier"), QStringLiteral("eau du Bassin"), QStringLiteral("Ébénisterie"),
                      QStringLiteral("Électricité Martin"), QStringLiteral("Garage sans adresse"),
                      QStringLiteral("Œuvres sociales"), QStringLiteral("zinguerie Roux")}},
                    {"OEUV", {QStringLiteral("Œuvres sociales")}},
                    {"électricité m", {QStringLiteral("Électricité Martin")}},
                    {"personne", {}},
                    {"", sorted}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        // Typed as the user does; QTest types no accented letter, which is set instead.
        const QString typed = QString::fromUtf8(s.typed);
        // The bytes are equal only for a text without accents: é is one byte in Latin-1 and two in
        // UTF-8. "OEUV" is therefore typed, and "électricité m" is set.
        if (typed.toLatin1() == QByteArray(s.typed))
            Type(search, typed);
        else
            search->setText(typed);
        EXPECT_EQ(ShownRows(list), s.shown);
    }

    // The incomplete supplier carries the mark, which says what it lacks.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        SCOPED_TRACE(item->text().toStdString());
        const bool incomplete = item->text() == QStringLiteral("Garage sans adresse");
        // The comparison runs over all rows, so it also catches a mark on a complete supplier. The
        // description for screen readers must be empty there.
        EXPECT_EQ(!item->icon().isNull(), incomplete);
        EXPECT_EQ(item->data(Qt::AccessibleDescriptionRole).toString(),
                  incomplete ? QStringLiteral("Informations obligatoires manquantes : Adresse") : QString());
    }
    // Completed on screen, its mark goes when the selection moves on.
    ClickRow(list, 4);
    // Row 4 is "Garage sans adresse" in the sorted list. Street, postcode and town are filled in,
    // which is what its mark said was missing.
    Field(QStringLiteral("fldAdr1Fournisseur"))->setText(QStringLiteral("1 rue Neuve"));
    Field(QStringLiteral("fldCpFournisseur"))->setText(QStringLiteral("35000"));
    Field(QStringLiteral("fldVilleFournisseur"))->setText(QStringLiteral("Rennes"));
    ClickRow(list, 0);
    EXPECT_TRUE(list->item(4)->icon().isNull());

    // The CFIs alike, found by their number too.
    ShowTab(frmAdministration::TabCFI);
    QListWidget* cfis = List(QStringLiteral("lstCFI"));
    // Stored second and written in lower case, "centre technique" still comes first, as it would
    // not by character codes.
    EXPECT_EQ(ShownRows(cfis), QStringList({QStringLiteral("centre technique"), QStringLiteral("Régie des eaux")}));
    // These digits occur in 240017 and not in 310042, nor in either name, so the line can only
    // have been found by its number.
    Type(Field(QStringLiteral("fldRechercheCFI")), QStringLiteral("2400"));
    EXPECT_EQ(ShownRows(cfis), QStringList(QStringLiteral("Régie des eaux")));
}

} // namespace
