// What Ok stores, all of it or nothing, and the ways out of the window.
#include "app/Parameters.h"
#include "common/SqliteTool.h"
#include "common/TemporaryDatabase.h"
#include "common/TestServer.h"
#include "ui/AdministrationSupport.h"

#include <QAccessible>
#include <QItemSelectionModel>

namespace pivaro::testing {
namespace {

// Drives the administration window through its real controls and compares the database before and
// after. A test stores a reference, opens the window, edits fields, then presses Ok or leaves, and
// checks three things: what the window said, whether it is still open, and what the tables hold.
// Messages arrive in ui.shown and questions in ui.questions; both pile up, so tests with several
// rounds clear them first. Tests that loop over cases also destroy the window at the end of each
// round, so that no typed text reaches the next one.
class AdministrationSaveTest : public AdministrationTest
{
protected:
    // Every row and column of both tables, as another program reads them.
    QString Tables() const
    {
        // Quote mode prints a null differently from an empty text and a number differently from
        // the same digits as text, so a change between them shows up. The ORDER BY clauses make
        // two snapshots comparable as plain strings.
        return RunSqliteTool(db.File(), QStringLiteral(".mode quote\nSELECT * FROM TIERS ORDER BY TS_ID;\n"
                                                       "SELECT * FROM PARAMETRE ORDER BY PE_CLE;\n"));
    }

    // A stored issuer, public body, CFI and supplier, and a suffix.
    void StoreReference()
    {
        db.AddEmetteurEtCollectivite();
        // The number SF09 and the supplier's name below are the values that
        // EditEverythingWithADuplicate uses again; change them in both places.
        db.Add(TypTiersCFI, QStringLiteral("CFI Nord"), QStringLiteral("SF09"), QString());
        db.Add(TypTiersFournisseur, QStringLiteral("Librairie des écoles"), QStringLiteral("73282932000074"),
               QStringLiteral("RCS 1"));
        Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    }

    // Edits every tab, giving the stored CFI's number to a new one and adding
    // a supplier named like the stored one: Ok is refused on that supplier.
    void EditEverythingWithADuplicate()
    {
        Type(Field(QStringLiteral("fldVilleEmetteur")), QStringLiteral("Vannes"));
        ShowTab(frmAdministration::TabCFI);
        // The stored CFI must go before its number SF09 is given to CFI Neuf, so that the supplier
        // is the one duplicate left and the refusal can be blamed on it alone.
        Click(Button(QStringLiteral("butSupprimerCFI")));
        Click(Button(QStringLiteral("butAjouterCFI")));
        FillParty(QStringLiteral("CFI"), Complete(QStringLiteral("CFI Neuf"), QStringLiteral("SF09")));
        Click(Button(QStringLiteral("butAjouterCFI")));
        FillParty(QStringLiteral("CFI"), Complete(QStringLiteral("CFI Sud"), QStringLiteral("SF10")));
        ShowTab(frmAdministration::TabFournisseurs);
        Click(Button(QStringLiteral("butAjouterFournisseur")));
        // The name differs from the stored one by its capital letter alone, so the refusal also
        // shows that supplier names are compared without regard to case.
        FillParty(QStringLiteral("Fournisseur"), Complete(QStringLiteral("librairie des écoles")));
        ShowTab(frmAdministration::TabParametres);
        Type(Field(QStringLiteral("fldParamSuffix")), QStringLiteral("_vu"));
        Ok();
    }
};

// The message quotes the name as typed, in lower case, not as the stored supplier spells it.
const QString kDuplicateSupplier = QStringLiteral("Un fournisseur portant le même nom (librairie des écoles) est "
                                                  "déjà présent dans le référentiel. Vous ne pouvez en ajouter un "
                                                  "second.");

TEST_F(AdministrationSaveTest, RefusedOkThenAnnulerLeavesTheTablesAsTheyWere)
{
    StoreReference();
    // Taken before Open, so that a write made by merely opening the window would fail the
    // comparison too.
    const QString before = Tables();
    Open();
    EditEverythingWithADuplicate();
    EXPECT_EQ(Shown(), QStringList{kDuplicateSupplier});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Tables(), before);

    // The window still holds all the refused edits here; leaving by this button must drop them
    // without writing any.
    Click(Button(QStringLiteral("butCancel")));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Tables(), before);
}

// The window keeps what was typed and forgets the identities of the rows
// rolled back, so that the Ok after the correction stores each party once.
TEST_F(AdministrationSaveTest, OkAfterARefusalStoresEverythingOnce)
{
    StoreReference();
    Open();
    EditEverythingWithADuplicate();
    ASSERT_EQ(Shown(), QStringList{kDuplicateSupplier});
    // An InternalId of -1 marks a party that has no row. The stored CFI was removed from the list,
    // so both CFIs left in it are new and must be back at -1.
    for (const TiersPtr& t : *window->ListeCFI())
        EXPECT_EQ(t->InternalId, -1) << t->Nom.toStdString();
    // The refused supplier was added last, hence last() and not a search by name.
    EXPECT_EQ(window->ListeFournisseurs()->last()->InternalId, -1);
    EXPECT_EQ(Field(QStringLiteral("fldVilleEmetteur"))->text(), QStringLiteral("Vannes"));

    ui.shown.clear();
    // The new supplier is still the one shown in the fields, so correcting its name is enough;
    // nothing else is typed again before the second Ok.
    Type(Field(QStringLiteral("fldNomFournisseur")), QStringLiteral("Librairie du port"));
    Ok();
    EXPECT_TRUE(ui.shown.empty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(IsOpen());
    Connection& connection = Connection::Shared();
    EXPECT_EQ(Names(connection.GetCFIs()), QStringList({QStringLiteral("CFI Neuf"), QStringLiteral("CFI Sud")}));
    // Finding CFI Neuf under SF09 shows that the removal of the old CFI and the reuse of its
    // number were both stored by the same Ok.
    EXPECT_EQ(connection.GetCFIParNum(QStringLiteral("SF09"))->Nom, QStringLiteral("CFI Neuf"));
    EXPECT_EQ(Names(connection.GetFournisseurs()),
              QStringList({QStringLiteral("Librairie des écoles"), QStringLiteral("Librairie du port")}));
    EXPECT_EQ(connection.GetEmetteur()->Adresse().Ville, QStringLiteral("Vannes"));
    EXPECT_EQ(Param(QStringLiteral("CsvSuffix")), QStringLiteral("_vu"));
}

// On a shared reference, another desk may take the name of a new supplier
// while the window is open: the window learns it only from the server.
TEST_F(AdministrationSaveTest, NameTakenByAnotherDeskMeanwhileRefusesOkUntilCorrected)
{
    // The shared Connection lets go of the file database before PIVARO_HOME changes; its next use,
    // when the issuer and the public body are stored, then works on the server through the desk's
    // folder.
    Connection::Shared().Disconnect();
    const ServerDatabase server;
    const ServerDesk desk(server);
    qputenv("PIVARO_HOME", desk.Folder().toLocal8Bit());
    StoreEmetteurEtCollectivite(Connection::Shared());
    Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    // Reads both tables straight from the server, past the program's own connections, in a fixed
    // order so that two results can be compared.
    const auto tables = [&] {
        return server.Psql(QStringLiteral("SELECT * FROM tiers ORDER BY ts_id")) + QLatin1Char('\n')
               + server.Psql(QStringLiteral("SELECT * FROM parametre ORDER BY pe_cle"));
    };
    Open();
    // The suppliers' list is read when its tab is first shown.
    ShowTab(frmAdministration::TabFournisseurs);
    // The second desk has a Connection of its own on the same server. It adds its supplier after
    // the window has read its list, and in capitals, so the clash with "librairie du port" depends
    // on the server's data and on ignoring case.
    Connection other;
    const ServerDesk otherDesk(server, other);
    other.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("LIBRAIRIE DU PORT")));

    ShowTab(frmAdministration::TabEmetteur);
    Type(Field(QStringLiteral("fldVilleEmetteur")), QStringLiteral("Vannes"));
    ShowTab(frmAdministration::TabFournisseurs);
    Click(Button(QStringLiteral("butAjouterFournisseur")));
    FillParty(QStringLiteral("Fournisseur"), Complete(QStringLiteral("librairie du port")));
    ShowTab(frmAdministration::TabParametres);
    Type(Field(QStringLiteral("fldParamSuffix")), QStringLiteral("_vu"));
    // Taken after the other desk's insert, which must survive the refusal, and just before Ok. The
    // issuer's town and the suffix are edited as well, so a partial save would show.
    const QString before = tables();
    Ok();
    EXPECT_EQ(Shown(),
              QStringList{QStringLiteral("Un fournisseur portant le même nom (librairie du port) est déjà "
                                         "présent dans le référentiel. Vous ne pouvez en ajouter un second.")});
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(tables(), before);
    EXPECT_TRUE(ui.questions.isEmpty());

    ui.shown.clear();
    Type(Field(QStringLiteral("fldNomFournisseur")), QStringLiteral("Librairie du quai"));
    Ok();
    EXPECT_TRUE(ui.shown.empty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(IsOpen());
    // Read through the other desk's connection, which sees the window's work only once it is
    // committed.
    EXPECT_EQ(Names(other.GetFournisseurs()),
              QStringList({QStringLiteral("LIBRAIRIE DU PORT"), QStringLiteral("Librairie du quai")}));
    EXPECT_EQ(other.GetEmetteur()->Adresse().Ville, QStringLiteral("Vannes"));
    EXPECT_EQ(other.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_vu"));
    // Done here rather than left to TearDown, which runs after the server and the desks of this
    // test have been destroyed.
    window.reset();
}

// Ok writes a parameter only when the user changed it: a default stays a
// default, and the desk's output folder never goes into the shared table.
TEST_F(AdministrationSaveTest, OkStoresOnlyTheParametersTheUserChanged)
{
    db.AddEmetteurEtCollectivite();
    Open();
    ShowTab(frmAdministration::TabParametres);
    Type(Field(QStringLiteral("fldParamSuffix")), QStringLiteral("_vu"));
    Ok();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Param(QStringLiteral("CsvSuffix")), QStringLiteral("_vu"));
    EXPECT_EQ(Param(QStringLiteral("XmlFolder")), QStringLiteral("<absent>"));
    EXPECT_EQ(Param(QStringLiteral("LogViewer")), QStringLiteral("<absent>"));

    const QString before = Tables();
    Open();
    Ok();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Tables(), before);

    Open();
    const QString pes = QDir::toNativeSeparators(Home() + QStringLiteral("/PES"));
    Type(XmlFolder()->TextBox(), pes);
    Ok();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Param(QStringLiteral("XmlFolder")), pes);
    EXPECT_EQ(Param(QStringLiteral("LogViewer")), QStringLiteral("<absent>"));
}

TEST_F(AdministrationSaveTest, OnAServerTheXmlFolderIsTheDesksOwn)
{
    Connection::Shared().Disconnect();
    const ServerDatabase server;
    const ServerDesk desk(server);
    qputenv("PIVARO_HOME", desk.Folder().toLocal8Bit());
    StoreEmetteurEtCollectivite(Connection::Shared());
    // Left by an earlier version's Ok on another desk: the path of that user's profile.
    ASSERT_TRUE(server.Exec(
        QStringLiteral("INSERT INTO parametre (pe_cle, pe_valeur) VALUES ('XmlFolder', '/home/autre/pivaro/Xml')")));
    const auto shared = [&] { return server.Psql(QStringLiteral("SELECT * FROM parametre ORDER BY pe_cle")); };
    const QString sharedBefore = shared();
    const QString deskFile = desk.Folder() + QStringLiteral("/pivaro-poste.ini");

    Open();
    ShowTab(frmAdministration::TabParametres);
    EXPECT_EQ(XmlFolder()->text(), QDir::toNativeSeparators(desk.Folder() + QStringLiteral("/Xml")));
    Ok();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(shared(), sharedBefore);
    EXPECT_FALSE(QFileInfo::exists(deskFile));

    Open();
    const QString pes = QDir::toNativeSeparators(desk.Folder() + QStringLiteral("/PES"));
    Type(XmlFolder()->TextBox(), pes);
    Ok();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(shared(), sharedBefore);
    EXPECT_EQ(Parameters().XmlFolder(), pes);
    EXPECT_TRUE(QString::fromUtf8(ReadFile(deskFile)).contains(QStringLiteral("XmlFolder="))) << deskFile.toStdString();
    // Another desk keeps its own default.
    Connection other;
    const ServerDesk otherDesk(server, other);
    EXPECT_EQ(Parameters(other).XmlFolder(), Parameters::DefaultXmlFolder());
    window.reset();
}

// Ok must refuse a party without a name, bring its tab to the front and put the focus in the name
// field. Two of the three cases move to another tab before Ok, so the return to the right tab is
// really exercised.
TEST_F(AdministrationSaveTest, PartyWithoutNameIsNeverStored)
{
    db.AddEmetteurEtCollectivite();
    const struct
    {
        const char* name;
        // Runs after Open, because it works on the window's controls; the lambdas capture the
        // fixture for that reason.
        std::function<void()> edit;
        int tab;
        const char* nameField;
        const char* message;
    } cases[] = {
        {"a new supplier",
         [this] {
             ShowTab(frmAdministration::TabFournisseurs);
             Click(Button(QStringLiteral("butAjouterFournisseur")));
         },
         frmAdministration::TabFournisseurs, "fldNomFournisseur",
         "Vous devez obligatoirement renseigner le nom du fournisseur."},
        {"a new CFI with its number",
         [this] {
             ShowTab(frmAdministration::TabCFI);
             Click(Button(QStringLiteral("butAjouterCFI")));
             Field(QStringLiteral("fldNumCFI"))->setText(QStringLiteral("SF01"));
             ShowTab(frmAdministration::TabEmetteur);
         },
         frmAdministration::TabCFI, "fldNomCFI", "Vous devez obligatoirement renseigner le nom du CFI."},
        {"the stored issuer",
         [this] {
             // Two spaces count as no name, so the check cannot be a plain test for an empty text.
             Field(QStringLiteral("fldNomEmetteur"))->setText(QStringLiteral("  "));
             ShowTab(frmAdministration::TabParametres);
         },
         frmAdministration::TabEmetteur, "fldNomEmetteur",
         "Vous devez obligatoirement renseigner le nom de l'émetteur de la carte achat."},
    };
    const QString before = Tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        ui.questions.clear();
        Open();
        c.edit();
        // With these answers ready, an empty ui.questions below proves that the missing name is
        // refused before any question is asked.
        ui.answers = {true, true}; // whatever the incomplete-parties question would be answered
        Ok();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Information requise"));
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_TRUE(IsOpen());
        EXPECT_EQ(Find<QTabWidget>(QStringLiteral("tabs"))->currentIndex(), c.tab);
        EXPECT_TRUE(Field(QString::fromUtf8(c.nameField))->hasFocus());
        EXPECT_EQ(Tables(), before);
        // Destroying the window sends no close event, so the refused edits raise no question about
        // saving them.
        window.reset();
    }
}

// A French postcode has five digits; a foreign one is free. A SIRET has
// fourteen digits, and a wrong key only warns.
TEST_F(AdministrationSaveTest, PostcodeAndSiretOfWhatTheUserTypes)
{
    db.AddEmetteurEtCollectivite();
    const QString cpRefused = QStringLiteral(" n'est pas valide : en France, un code postal compte cinq chiffres.");
    const QString siretRefused = QStringLiteral(" n'est pas valide : un numéro SIRET compte quatorze chiffres.");
    const struct
    {
        const char* suffix;
        const char* cp;
        const char* pays;
        const char* siret;
        QString refusal;         // empty: stored
        const char* focused;     // the field shown on a refusal
        const char* questionEnd; // the warning line, when there is one
    } cases[] = {
        {"Fournisseur", "3500", "", "73282932000074",
         QStringLiteral("Le code postal du fournisseur 'Dupont'") + cpRefused, "fldCpFournisseur", nullptr},
        {"Fournisseur", "35 00", "100", "73282932000074",
         QStringLiteral("Le code postal du fournisseur 'Dupont'") + cpRefused, "fldCpFournisseur", nullptr},
        {"Fournisseur", "SW1", "132", "", QString(), nullptr, nullptr},
        {"Fournisseur", "35000", "", "7328293200", QStringLiteral("Le N° SIRET du fournisseur 'Dupont'") + siretRefused,
         "fldSiretFournisseur", nullptr},
        {"Fournisseur", "35000", "", "73282932000075", QString(), nullptr,
         "- Fournisseur Dupont : la clé du N° SIRET est fausse"},
        {"Fournisseur", "35000", "", "35600000049837", QString(), nullptr, nullptr},
        {"Emetteur", "ABCDE", "", "73282932000074",
         QStringLiteral("Le code postal de l'émetteur de la carte achat") + cpRefused, "fldCPEmetteur", nullptr},
        {"Debiteur", "35000", "", "2222", QStringLiteral("Le N° SIRET de la collectivité") + siretRefused,
         "fldSiretDebiteur", nullptr},
        // A CFI's number is no SIRET.
        {"CFI", "35000", "", "SF01", QString(), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QString suffix = QString::fromUtf8(c.suffix);
        SCOPED_TRACE(suffix.toStdString() + " " + c.cp + " " + c.siret);
        ui.shown.clear();
        ui.questions.clear();
        Open();
        const bool isList = suffix == QLatin1String("Fournisseur") || suffix == QLatin1String("CFI");
        if (isList) {
            ShowTab(suffix == QLatin1String("CFI") ? frmAdministration::TabCFI : frmAdministration::TabFournisseurs);
            Click(Button(QStringLiteral("butAjouter") + suffix));
        } else {
            ShowTab(suffix == QLatin1String("Emetteur") ? frmAdministration::TabEmetteur
                                                        : frmAdministration::TabDebiteur);
        }
        PartyValues values =
            Complete(isList ? QStringLiteral("Dupont") : Field(QStringLiteral("fldNom") + suffix)->text(),
                     QString::fromUtf8(c.siret));
        values.cp = QString::fromUtf8(c.cp);
        values.pays = QString::fromUtf8(c.pays);
        FillParty(suffix, values);
        ShowTab(frmAdministration::TabRapports);
        ui.answers = {true};
        Ok();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui.shown.empty()) << Shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(IsOpen());
        } else {
            ASSERT_EQ(Shown(), QStringList{c.refusal});
            EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Saisie incorrecte"));
            EXPECT_TRUE(IsOpen());
            EXPECT_TRUE(Field(QString::fromUtf8(c.focused))->hasFocus());
        }
        if (c.questionEnd) {
            ASSERT_EQ(ui.questions.size(), 1);
            EXPECT_TRUE(ui.questions[0].contains(QStringLiteral("\r\n\t") + QString::fromUtf8(c.questionEnd)
                                                 + QStringLiteral("\r\n")))
                << ui.questions[0].toStdString();
        } else {
            EXPECT_TRUE(ui.questions.isEmpty());
        }
        // What was stored goes, so that the next case starts from the same reference.
        if (!IsOpen() && isList) {
            const TiersPtr stored = suffix == QLatin1String("CFI")
                                        ? Connection::Shared().GetCFI(QStringLiteral("Dupont"))
                                        : Connection::Shared().GetFournisseur(QStringLiteral("Dupont"));
            ASSERT_NE(stored, nullptr);
            Connection::Shared().DeleteTiers(*stored);
        }
        window.reset();
    }
}

// A stored value that breaks the rules is not held against an Ok that leaves it as it is.
TEST_F(AdministrationSaveTest, StoredValuesLeftAsTheyAreAreNotChecked)
{
    const TiersPtr issuer =
        db.Add(TypTiersEmetteur, QStringLiteral("Banque"), QStringLiteral("123"), QStringLiteral("B 1"));
    // The id is taken from the stored issuer, so that UpdateTiers works on that row. It leaves an
    // issuer with a three-digit SIRET and a four-digit postcode, both of which would be refused if
    // typed.
    issuer->InternalId = Connection::Shared().GetEmetteur()->InternalId;
    issuer->Adresse().CP = QStringLiteral("1000");
    Connection::Shared().UpdateTiers(*issuer);
    // This number has fourteen digits but a wrong key: its Luhn total is 42. No question may come
    // of it, as nobody touches it.
    db.Add(TypTiersCollectivite, QStringLiteral("Commune"), QStringLiteral("22222222222222"), QString());
    Open();
    // The issuer itself is changed, yet its old postcode and SIRET are not held against it: what
    // counts is whether the value was edited, not the party.
    Type(Field(QStringLiteral("fldVilleEmetteur")), QStringLiteral("Vannes"));
    Ok();
    EXPECT_TRUE(ui.shown.empty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().Ville, QStringLiteral("Vannes"));
}

// A stored foreign party whose country becomes France, or is cleared: its
// foreign postcode, left as it is, now has to be a French one.
TEST_F(AdministrationSaveTest, CountryChangedToFranceChecksTheStoredPostcode)
{
    const TiersPtr issuer =
        db.Add(TypTiersEmetteur, QStringLiteral("Bank of London"), QStringLiteral("123"), QStringLiteral("B 1"));
    issuer->InternalId = Connection::Shared().GetEmetteur()->InternalId;
    issuer->Adresse().CP = QStringLiteral("SW1A 1AA");
    issuer->Adresse().CodePays = 132;
    Connection::Shared().UpdateTiers(*issuer);
    db.Add(TypTiersCollectivite, QStringLiteral("Commune"), QStringLiteral("22222222222222"), QString());
    for (const char* pays : {"100", ""}) {
        SCOPED_TRACE(std::string("country '") + pays + "'");
        ui.shown.clear();
        Open();
        Type(Field(QStringLiteral("fldPaysEmetteur")), QString::fromUtf8(pays));
        Ok();
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Le code postal de l'émetteur de la carte achat n'est pas valide "
                                                      ": en France, un code postal compte cinq chiffres.")});
        EXPECT_TRUE(IsOpen());
        EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().CodePays, 132);
        window.reset();
    }
}

// ---- Leaving the window ----

TEST_F(AdministrationSaveTest, EscapeAndTheCloseBoxAskToSaveChanges)
{
    db.AddEmetteurEtCollectivite();
    using Answer = UserInterface::Answer;
    const struct
    {
        const char* name;
        bool escape; // else the close box
        bool change;
        Answer answer;
        bool staysOpen;
        bool saved;
    } cases[] = {
        {"Escape without change", true, false, Answer::Yes, false, false},
        {"close box without change", false, false, Answer::Yes, false, false},
        {"Escape, Annuler", true, true, Answer::Cancel, true, false},
        {"close box, Non", false, true, Answer::No, false, false},
        {"Escape, Oui", true, true, Answer::Yes, false, true},
        {"close box, Oui", false, true, Answer::Yes, false, true},
    };
    // The town the database should hold, carried from case to case because the reference is not
    // reset. It stays Paris up to the fourth case, then becomes Ville 5 and Ville 6.
    QString stored = QStringLiteral("Paris");
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.questions.clear();
        ui.captions.clear();
        // Set even for the cases without a change: if the window asked all the same, ui.questions
        // would show it.
        ui.choices = {c.answer};
        Open();
        QLineEdit* ville = Field(QStringLiteral("fldVilleEmetteur"));
        // A new town each round, so that a value saved earlier cannot pass for the one typed now.
        const QString town = QStringLiteral("Ville %1").arg(++round);
        if (c.change)
            Type(ville, town);
        else
            ville->setFocus();
        if (c.escape)
            QTest::keyClick(ville, Qt::Key_Escape);
        else
            window->close();
        QCoreApplication::processEvents();
        if (c.change) {
            EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Enregistrer les modifications ?")});
            EXPECT_EQ(ui.captions, QStringList{QStringLiteral("Administration Pivaro")});
        } else {
            EXPECT_TRUE(ui.questions.isEmpty());
        }
        EXPECT_EQ(IsOpen(), c.staysOpen);
        if (c.saved)
            stored = town;
        EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().Ville, stored);
        // Also removes the window that the Annuler case leaves open.
        window.reset();
    }
}

// Adding or removing a party is a change as well; Annuler itself never asks.
TEST_F(AdministrationSaveTest, AddingIsAChangeAndAnnulerNeverAsks)
{
    db.AddEmetteurEtCollectivite();
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    Click(Button(QStringLiteral("butAjouterFournisseur")));
    // No answer is prepared here, and the window stays open after the question, which leaves it
    // available for the Annuler click.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Enregistrer les modifications ?")});
    EXPECT_TRUE(IsOpen());
    Click(Button(QStringLiteral("butCancel")));
    // Still the one question from Escape: the button added none, though the new supplier was not
    // saved.
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_FALSE(IsOpen());
}

// Enter in a field presses Ok; on a focused button, that button.
TEST_F(AdministrationSaveTest, EnterInAFieldPressesOk)
{
    db.AddEmetteurEtCollectivite();
    Open();
    EXPECT_TRUE(Button(QStringLiteral("butOk"))->isDefault());
    QLineEdit* ville = Field(QStringLiteral("fldVilleEmetteur"));
    Type(ville, QStringLiteral("Vannes"));
    // This half comes first because it relies on Paris still being stored: Vannes has been typed,
    // and Return on the focused button must drop it. The second half stores Vannes for good.
    Button(QStringLiteral("butCancel"))->setFocus();
    QTest::keyClick(Button(QStringLiteral("butCancel")), Qt::Key_Return);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().Ville, QStringLiteral("Paris"));

    Open();
    Type(Field(QStringLiteral("fldVilleEmetteur")), QStringLiteral("Vannes"));
    QTest::keyClick(Field(QStringLiteral("fldVilleEmetteur")), Qt::Key_Return);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Connection::Shared().GetEmetteur()->Adresse().Ville, QStringLiteral("Vannes"));
}

// ---- Selecting a party ----

// A screen reader or an automation tool selects through the list's selection
// or an item's Toggle action, not by moving the current row.
TEST_F(AdministrationSaveTest, FieldsFollowTheSelectionWhicheverWayItIsMade)
{
    db.AddEmetteurEtCollectivite();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        db.Add(TypTiersFournisseur, QString::fromUtf8(name), QStringLiteral("73282932000074"), QStringLiteral("R"));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    QListWidget* list = List(QStringLiteral("lstFournisseurs"));
    QLineEdit* nom = Field(QStringLiteral("fldNomFournisseur"));

    // Goes through the selection model without setting the current row; the window has to bring
    // the fields and the current row into line itself.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(nom->text(), QStringLiteral("Beta"));
    EXPECT_EQ(list->currentRow(), 1);

    // Takes the route of an assistive tool: the list's accessible table, then the cell of the
    // third row, then its toggle action. Either interface may be null, so both are asserted before
    // use.
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list)->tableInterface()->cellAt(2, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->actionInterface(), nullptr);
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(nom->text(), QStringLiteral("Gamma"));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)});

    // Toggled off, the row shown stays the one selected.
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)});

    // Typing after these selections shows that the edit goes to the party on display: Gamma alone
    // is renamed, while Alpha and Beta keep their names.
    Type(nom, QStringLiteral("Gamma revu"));
    Ok();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Names(Connection::Shared().GetFournisseurs()),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma revu")}));
}

} // namespace
} // namespace pivaro::testing
