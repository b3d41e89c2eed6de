// The administration window's "Rechercher dans l'annuaire…": the search it
// starts for a party, the fields a choice fills (and the question before it
// replaces what the user typed), nothing saved before Ok; and the parameter
// that turns the directory on or off.
#include "common/HttpTestServer.h"
#include "ui/AdministrationSupport.h"
#include "ui/DirectoryButton.h"
#include "ui/DirectoryFixtures.h"
#include "ui/TiersFields.h"
#include "ui/directory/DirectoryAnswer.h"
#include "ui/frmAnnuaire.h"

#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>

namespace pivaro::testing {
namespace {

// The parameter that holds the directory's address. SetUp writes it, and the last test reads it
// back to see what Ok stored.
const QString kUrlKey = QStringLiteral("AnnuaireUrl");

// The Alt letters that the visible labels, buttons and tabs of `window` hold, each with its text.
QStringList AltLetters(QWidget* window)
{
    // Each entry is the lower-case letter, a space, then the whole text: "Rec&hercher dans
    // l'annuaire…" gives "h Rec&hercher dans l'annuaire…". The letter comes first so that sorting
    // groups equal letters and a failure can still print both texts.
    QStringList letters;
    const auto add = [&](const QString& text) {
        // Qt writes a literal ampersand as "&&", so a doubled one gives no letter, and neither
        // does one that ends the text.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < text.size() && text.at(at + 1) != QLatin1Char('&'))
            letters.append(text.at(at + 1).toLower() + QStringLiteral(" ") + text);
    };
    // A label's letter works only through its buddy, so labels without one are skipped.
    // isVisible() is also false for widgets on a page that is not in front, so the caller must
    // show a tab before checking it.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->buddy())
            add(label->text());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible())
            add(button->text());
    // Every tab title is taken, whichever page is in front, because the tabs' letters compete with
    // those of each page.
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            add(bar->tabText(i));
    letters.sort();
    return letters;
}

void ExpectNoAltLetterTwice(QWidget* window)
{
    // The list is sorted, so two uses of a letter are neighbours and one pass over adjacent pairs
    // finds them. The loop starts at 1, so an empty or one-entry list passes.
    const QStringList letters = AltLetters(window);
    for (qsizetype i = 1; i < letters.size(); ++i)
        EXPECT_NE(letters.at(i).front(), letters.at(i - 1).front())
            << letters.at(i - 1).toStdString() << " / " << letters.at(i).toStdString();
}

// Runs the administration window against a local HTTP server that plays the directory. A test
// gives the server its answer, opens the window, shows a tab, then searches and chooses through
// SearchAndChoose. Field values are read from the window, and stored ones through the connection,
// so that the two can be told apart.
class DirectoryAdministrationTest : public AdministrationTest
{
protected:
    void SetUp() override
    {
        AdministrationTest::SetUp();
        // Set before any test calls Open(), because a window opened while this parameter is empty
        // hides its directory buttons.
        Connection::Shared().SetParam(kUrlKey, server.Url());
    }
    DirectoryButton* DirectoryOf(const QString& suffix) const
    {
        // The button is named after its tab: "Fournisseur" gives butAnnuaireFournisseur.
        return Find<DirectoryButton>(QStringLiteral("butAnnuaire") + suffix);
    }
    // Clicks the button; in the directory's window, once the search has ended, `choose` picks a line (or -1: Annuler).
    void SearchAndChoose(const QString& suffix, int choose)
    {
        bool seen = false;
        // Registered before the click, since the directory's window opens during it. The lambda
        // holds references to this function's locals, so it has to run before the function
        // returns. A failed ASSERT inside leaves only the lambda, not the test.
        OnNextModal([&](QWidget* modal) {
            seen = true;
            auto* directory = qobject_cast<frmAnnuaire*>(modal);
            ASSERT_NE(directory, nullptr);
            auto* state = directory->findChild<QLabel*>(QStringLiteral("lblAnnuaireEtat"));
            // Any text other than the "in progress" one counts as the end of the search, so a
            // failed search ends the wait too. The limit is 20 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return state->text() != QStringLiteral("Recherche en cours…"); }, 20000));
            auto* list = directory->findChild<QTreeWidget*>(QStringLiteral("lstAnnuaire"));
            // An index beyond the list is treated like -1. A search that found fewer lines than
            // expected therefore still closes the modal window, and the caller's field checks
            // report the difference.
            if (choose < 0 || choose >= list->topLevelItemCount()) {
                QTest::mouseClick(directory->findChild<QPushButton*>(QStringLiteral("butAnnuaireAnnuler")),
                                  Qt::LeftButton);
                return;
            }
            // The line is made current first because the Return key acts on the current line.
            list->setCurrentItem(list->topLevelItem(choose));
            QTest::keyClick(list, Qt::Key_Return);
        });
        Click(DirectoryOf(suffix));
        // Without this check, a click that opened no window would look like a choice that changed
        // nothing.
        EXPECT_TRUE(seen);
    }
    QString Text(const char* name) const { return Field(QLatin1String(name))->text(); }
    QStringList FournisseurFields() const
    {
        // The order is SIRET, RCS, three address lines, postcode, town, country. The expected
        // lists in the tests are compared position by position, so they depend on it.
        QStringList values;
        for (const char* name : {"fldSiretFournisseur", "fldRcsFournisseur", "fldAdr1Fournisseur", "fldAdr2Fournisseur",
                                 "fldAdr3Fournisseur", "fldCpFournisseur", "fldVilleFournisseur", "fldPaysFournisseur"})
            values.append(Text(name));
        return values;
    }
    TiersPtr StoredSupplier(const QString& nom) const
    {
        // Looks among the suppliers given by the connection, not in the window's fields, and
        // returns null if no name matches exactly.
        for (const TiersPtr& t : Connection::Shared().GetFournisseurs())
            if (t->Nom == nom)
                return t;
        return nullptr;
    }

    HttpTestServer server;
};

// Opens the window twice, first with the address from SetUp, then with an empty one, and compares
// the buttons.
TEST_F(DirectoryAdministrationTest, ButtonOnTheCompanyTabsOnlyAndHiddenWhenTheDirectoryIsOff)
{
    db.Add(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"), QString(), QString(), false);
    Open();
    for (const int tab :
         {frmAdministration::TabEmetteur, frmAdministration::TabDebiteur, frmAdministration::TabFournisseurs}) {
        ShowTab(tab);
        // Lets pending events run after the tab change, so that the visibility AltLetters relies
        // on is up to date.
        QCoreApplication::processEvents();
        SCOPED_TRACE(tab);
        ExpectNoAltLetterTwice(window.get());
    }
    for (const char* suffix : {"Emetteur", "Debiteur", "Fournisseur"}) {
        DirectoryButton* button = DirectoryOf(QLatin1String(suffix));
        ASSERT_NE(button, nullptr);
        // isHidden() rather than isVisible(): the buttons of the two tabs not in front are not
        // visible either, but only a button hidden itself is hidden.
        EXPECT_FALSE(button->isHidden()) << suffix;
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Rechercher dans l'annuaire"));
        EXPECT_EQ(button->text(), QStringLiteral("Rec&hercher dans l'annuaire…"));
    }
    ShowTab(frmAdministration::TabCFI);
    // findChild gives null when nothing matches, which is the expected result on this tab.
    EXPECT_EQ(window->findChild<DirectoryButton*>(QStringLiteral("butAnnuaireCFI")), nullptr);
    window.reset();

    // The first window is gone by now, so the next Open() builds one that starts with the empty
    // address.
    Connection::Shared().SetParam(kUrlKey, QString());
    Open();
    for (const char* suffix : {"Emetteur", "Debiteur", "Fournisseur"})
        EXPECT_TRUE(DirectoryOf(QLatin1String(suffix))->isHidden()) << suffix;
}

// A supplier with a SIRET is searched by it; the choice fills its number,
// address and RCS, and only Ok stores them.
TEST_F(DirectoryAdministrationTest, ChoiceFillsTheSupplierAndOnlyOkStoresIt)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"), QStringLiteral("79912345600018"), QString(),
           false);
    server.SetJson(QuincaillerieParSiret());
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    SearchAndChoose(QStringLiteral("Fournisseur"), 0);
    // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(server.Targets().size(), 1);
    // The SIRET alone is the query: neither the name nor a postcode is sent.
    EXPECT_EQ(server.Targets().first(), QByteArray("/search?q=79912345600018&page=1&per_page=25"));
    // The RCS number is built from the first nine digits of the SIRET: 79912345600018 gives
    // 799123456, written "B 799 123 456".
    EXPECT_EQ(FournisseurFields(),
              QStringList({QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"),
                           QStringLiteral("8 RUE DU PORT"), QStringLiteral("ZONE PORTUAIRE"), QString(),
                           QStringLiteral("35400"), QStringLiteral("SAINT-MALO"), QString()}));
    // Empty fields are filled without a question.
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.shown.empty());
    // Nothing stored yet.
    EXPECT_EQ(StoredSupplier(QStringLiteral("Quincaillerie Moderne"))->Adresse().Adr1, QString());
    EXPECT_EQ(StoredSupplier(QStringLiteral("Quincaillerie Moderne"))->RCS, QString());

    Ok();
    EXPECT_FALSE(IsOpen());
    const TiersPtr stored = StoredSupplier(QStringLiteral("Quincaillerie Moderne"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->RCS, QStringLiteral("B 799 123 456"));
    EXPECT_EQ(stored->Adresse().Adr1, QStringLiteral("8 RUE DU PORT"));
    EXPECT_EQ(stored->Adresse().CP, QStringLiteral("35400"));
    EXPECT_EQ(stored->Adresse().Ville, QStringLiteral("SAINT-MALO"));
    QStringList missing;
    // The check lists what it finds missing, and the list is printed if it fails. The supplier had
    // no address before the choice.
    EXPECT_TRUE(stored->ControleInformationsRequises(missing)) << missing.join(QLatin1Char(',')).toStdString();
}

// Without a SIRET, the name within the postcode typed; what the user typed is
// listed before it changes, and No leaves every field as it was.
TEST_F(DirectoryAdministrationTest, TypedFieldsAreListedBeforeTheyChange)
{
    db.Add(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"), QString(), QStringLiteral("RCS Rennes"),
           false);
    server.SetJson(
        Reponse({Unite(QStringLiteral("799123456"), QStringLiteral("QUINCAILLERIE MODERNE"), QStringLiteral("5710"),
                       kSiegeQuincaillerie.Json(), {kMagasinQuincaillerie.Json()})}));
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    Type(Field(QStringLiteral("fldAdr1Fournisseur")), QStringLiteral("ancienne adresse"));
    Type(Field(QStringLiteral("fldCpFournisseur")), QStringLiteral("35400"));
    // Taken after typing, so it holds the typed values and the stored RCS, which is what No must
    // preserve.
    const QStringList before = FournisseurFields();

    // Answers are queued before the search, because the question comes up while SearchAndChoose is
    // still running. False stands for No.
    ui.answers.push_back(false);
    SearchAndChoose(QStringLiteral("Fournisseur"), 0);
    ASSERT_EQ(server.Targets().size(), 1);
    EXPECT_EQ(server.Targets().first(),
              QByteArray("/search?q=Quincaillerie%20Moderne&code_postal=35400&page=1&per_page=25"));
    ASSERT_EQ(ui.questions.size(), 1);
    // Only a field that has content and would change is listed. The postcode is 35400 on both
    // sides, and the SIRET and town were empty, so none of them appears. The RCS came from the
    // database rather than the keyboard and is listed all the same.
    EXPECT_EQ(ui.questions.first(),
              QStringLiteral("Les informations de l'annuaire remplaceront ce que contiennent ces champs :\r\n"
                             "\t- N° RCS : « RCS Rennes » devient « B 799 123 456 »\r\n"
                             "\t- Adresse : « ancienne adresse » devient « 12 BIS AV JEAN JAURÈS »\r\n\r\n"
                             "Remplacer ces informations ?"));
    EXPECT_EQ(FournisseurFields(), before);

    // The same search again, this time answered Yes, now replaces the fields.
    ui.answers.push_back(true);
    SearchAndChoose(QStringLiteral("Fournisseur"), 0);
    EXPECT_EQ(FournisseurFields(), QStringList({QStringLiteral("79912345600026"), QStringLiteral("B 799 123 456"),
                                                QStringLiteral("12 BIS AV JEAN JAURÈS"), QString(), QString(),
                                                QStringLiteral("35400"), QStringLiteral("SAINT-MALO"), QString()}));
    // The window shows the new address while the stored supplier still has none, as Ok was never
    // pressed.
    EXPECT_EQ(StoredSupplier(QStringLiteral("Quincaillerie Moderne"))->Adresse().Adr1, QString());
}

// A failed search or Annuler changes nothing.
TEST_F(DirectoryAdministrationTest, FailureOrAnnulerLeavesTheFieldsAsTheyWere)
{
    db.Add(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"), QStringLiteral("79912345600018"), QString());
    Open();
    ShowTab(frmAdministration::TabFournisseurs);
    const QStringList before = FournisseurFields();
    server.SetAnswer({500, QByteArray(), {}, false});
    SearchAndChoose(QStringLiteral("Fournisseur"), 0);
    EXPECT_EQ(Shown(), QStringList(QStringLiteral("L'annuaire des entreprises n'a pas pu être consulté : le service "
                                                  "est indisponible (erreur HTTP 500).")));
    EXPECT_EQ(FournisseurFields(), before);
    // The server now answers normally, so this second search isolates Annuler: a result is
    // available and is not taken.
    server.SetJson(QuincaillerieParSiret());
    SearchAndChoose(QStringLiteral("Fournisseur"), -1);
    EXPECT_EQ(FournisseurFields(), before);
    EXPECT_TRUE(ui.questions.isEmpty());
}

// How the directory's parts become the party's fields, tab by tab.
TEST_F(DirectoryAdministrationTest, ChoiceWrittenAsAFrenchPostalAddress)
{
    const auto parse = [](const QByteArray& json) {
        // EXPECT does not stop the lambda, so the return tests the result again and hands back an
        // empty candidate instead of reading a missing one.
        const std::optional<DirectoryCandidates> parsed = DirectoryAnswer::Parse(json, QString());
        EXPECT_TRUE(parsed && !parsed->isEmpty());
        return parsed && !parsed->isEmpty() ? parsed->first() : DirectoryCandidate();
    };
    // An unfinished JSON text that stops inside the value of nature_juridique. Each case adds its
    // code, the closing quote, the head office and the closing brackets.
    const QByteArray unit = R"({"results":[{"siren":"799123456","nom_complet":"X","nature_juridique":")";
    const struct
    {
        const char* what;
        // The suffix of the widget names, which also selects the tab to show.
        const char* tab;
        // The rest of the unit's JSON. With a cedex, its code and label replace the postcode and
        // town: 35400 SAINT-MALO becomes 35401 SAINT-MALO CEDEX. The repetition letter is spelled
        // out, so 8 and Q give "8 QUATER".
        QByteArray json;
        // Street on the first line, complement on the second, special delivery such as "BP 12" on
        // the third, even when the second is empty. Lines are cut at 38 characters: the long
        // street ends at "TASSIG", and the long complement at "PRAIRIE", 37 characters, since the
        // 38th is a space.
        QStringList fields; // SIRET, RCS, address lines, postcode, town, country
    } cases[] = {
        {"public body: no RCS",
         "Debiteur",
         unit
             + R"(7210","siege":{"siret":"21350250300014","type_voie":"PL","libelle_voie":"DE LA MAIRIE",)"
               R"("numero_voie":"1","code_postal":"35250","libelle_commune":"SAINT-AUBIN"}}]})",
         {QStringLiteral("21350250300014"), QStringLiteral("gardé"), QStringLiteral("1 PL DE LA MAIRIE"), QString(),
          QString(), QStringLiteral("35250"), QStringLiteral("SAINT-AUBIN"), QString()}},
        {"issuer in the trade register",
         "Emetteur",
         unit
             + R"(5599","siege":{"siret":"79912345600018","libelle_voie":"BOULEVARD DES ITALIENS",)"
               R"("numero_voie":"4","distribution_speciale":"BP 12","code_postal":"75009","libelle_commune":"PARIS"}}]})",
         {QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"), QStringLiteral("4 BOULEVARD DES ITALIENS"),
          QString(), QStringLiteral("BP 12"), QStringLiteral("75009"), QStringLiteral("PARIS"), QString()}},
        {"sole trader: RCS as it was",
         "Fournisseur",
         unit
             + R"(1000","siege":{"siret":"79912345600018","libelle_voie":"RUE HAUTE","code_postal":"35000",)"
               R"("libelle_commune":"RENNES"}}]})",
         {QStringLiteral("79912345600018"), QStringLiteral("gardé"), QStringLiteral("RUE HAUTE"), QString(), QString(),
          QStringLiteral("35000"), QStringLiteral("RENNES"), QString()}},
        {"CEDEX",
         "Fournisseur",
         unit
             + R"(5710","siege":{"siret":"79912345600018","numero_voie":"8","indice_repetition":"Q",)"
               R"("type_voie":"RUE","libelle_voie":"DU PORT","code_postal":"35400","libelle_commune":"SAINT-MALO",)"
               R"("cedex":"35401","libelle_cedex":"SAINT-MALO CEDEX"}}]})",
         {QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"), QStringLiteral("8 QUATER RUE DU PORT"),
          QString(), QString(), QStringLiteral("35401"), QStringLiteral("SAINT-MALO CEDEX"), QString()}},
        {"abroad",
         "Fournisseur",
         unit
             + R"(5710","siege":{"siret":"79912345600018","libelle_voie":"FRIEDRICHSTRASSE 43",)"
               R"("code_pays_etranger":"99109","libelle_pays_etranger":"ALLEMAGNE",)"
               R"("libelle_commune_etranger":"BERLIN"}}]})",
         {QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"), QStringLiteral("FRIEDRICHSTRASSE 43"),
          QString(), QString(), QString(), QStringLiteral("BERLIN"), QStringLiteral("Allemagne")}},
        {"longer than the columns",
         "Fournisseur",
         unit
             + R"(5710","siege":{"siret":"79912345600018","numero_voie":"117","type_voie":"AV",)"
               R"("libelle_voie":"DU MARÉCHAL DE LATTRE DE TASSIGNY PROLONGÉE",)"
               R"("complement_adresse":"ZONE D'ACTIVITÉS DE LA GRANDE PRAIRIE OUEST","code_postal":"35400",)"
               R"("libelle_commune":"SAINT-MALO"}}]})",
         {QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"),
          QStringLiteral("117 AV DU MARÉCHAL DE LATTRE DE TASSIG"),
          QStringLiteral("ZONE D'ACTIVITÉS DE LA GRANDE PRAIRIE"), QString(), QStringLiteral("35400"),
          QStringLiteral("SAINT-MALO"), QString()}},
    };
    db.Add(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"), QString(), QString(), false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window, so nothing written by the previous one remains in the
        // fields.
        window.reset();
        Open();
        const QString suffix = QLatin1String(c.tab);
        ShowTab(suffix == QLatin1String("Emetteur")   ? frmAdministration::TabEmetteur
                : suffix == QLatin1String("Debiteur") ? frmAdministration::TabDebiteur
                                                      : frmAdministration::TabFournisseurs);
        // The fields of a party share one parent widget, reached here through the name field.
        // Working from it keeps the clearing below to this party only.
        auto* fields = qobject_cast<TiersFields*>(Field(QStringLiteral("fldNom") + suffix)->parentWidget());
        ASSERT_NE(fields, nullptr);
        // Every field emptied, but the RCS: it shows whether the choice keeps it.
        for (QLineEdit* edit : fields->findChildren<QLineEdit*>())
            edit->clear();
        // Rows that expect "gardé" show that the choice left the RCS alone; the others show that
        // it was replaced.
        fields->findChild<QLineEdit*>(QStringLiteral("fldRcs") + suffix)->setText(QStringLiteral("gardé"));
        // The RCS is not empty, so replacing it raises the question. Yes is queued for every case.
        ui.answers.push_back(true);
        // Applies the candidate directly, with no search and no directory window, so only the
        // conversion into fields is tested.
        DirectoryOf(suffix)->Apply(parse(c.json));
        using M = TiersFields::Member;
        QStringList values;
        // Must follow the order of the expected list in the cases.
        for (M m : {M::Siret, M::Rcs, M::Adr1, M::Adr2, M::Adr3, M::Cp, M::Ville, M::Pays})
            values.append(fields->Text(m));
        EXPECT_EQ(values, c.fields);
    }
}

// The parameters tab shows the address; a wrong one is refused, an empty one turns the directory off.
TEST_F(DirectoryAdministrationTest, ParameterShownCheckedAndStored)
{
    Open();
    ShowTab(frmAdministration::TabParametres);
    QLineEdit* url = Field(QStringLiteral("fldParamAnnuaireUrl"));
    EXPECT_EQ(url->text(), server.Url());
    EXPECT_EQ(url->accessibleName(), QStringLiteral("Adresse de l'annuaire des entreprises"));
    Type(url, QStringLiteral("ftp://annuaire.example"));
    Ok();
    // A refused address keeps the window open, and the stored one stays as SetUp wrote it.
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Shown(), QStringList(QStringLiteral(
                           "L'adresse de l'annuaire des entreprises n'est pas valide : elle commence par https:// "
                           "(ou http://) suivi du nom du serveur. Laissez-la vide pour ne pas utiliser l'annuaire.")));
    EXPECT_EQ(Param(kUrlKey), server.Url());
    Type(url, QString());
    ui.answers.push_back(true);
    Ok();
    EXPECT_FALSE(IsOpen());
    // An empty address is accepted and stored, unlike the ftp one.
    EXPECT_EQ(Param(kUrlKey), QString());
    // A newly opened window is needed to see the effect of the stored parameter on the buttons.
    Open();
    EXPECT_TRUE(DirectoryOf(QStringLiteral("Fournisseur"))->isHidden());
}

} // namespace
} // namespace pivaro::testing
