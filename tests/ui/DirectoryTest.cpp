// The company directory's window against a real local HTTP server answering
// in the service's documented format: the request sent, the candidates listed,
// and every way the service can fail.
#include "common/HttpTestServer.h"
#include "ui/DirectoryFixtures.h"
#include "ui/LayoutCheck.h"
#include "ui/UiTestSupport.h"
#include "ui/directory/DirectoryClient.h"
#include "ui/frmAnnuaire.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace pivaro::testing {
namespace {

// Start of the message for a failed search; the tests append the expected reason and compare the
// whole text.
const QString kPrefix = QStringLiteral("L'annuaire des entreprises n'a pas pu être consulté : ");
// Must equal the window's own wording: Search() takes any other text as the end of the search and
// would return at once if the two differed.
const QString kSearching = QStringLiteral("Recherche en cours…");

// Each test opens a window on the local server, runs a search, then reads the result through the
// widgets, found by their object names. Message boxes are recorded in ui.shown instead of being
// waited for.
class DirectoryTest : public ProgramFolderTest
{
protected:
    // Replaces the window of an earlier call, so a reference or widget pointer taken before is no
    // longer valid. An empty base means the fixture's own server.
    frmAnnuaire& Open(const QString& text, const QString& cp = QString(), const QString& base = QString())
    {
        window = std::make_unique<frmAnnuaire>(base.isEmpty() ? server.Url() : base, text, cp);
        // Long enough for a loaded machine; the case of a server that never answers shortens it.
        window->Client().SetTimeout(8000);
        window->show();
        return *window;
    }
    // Searches what the window's fields hold and waits for the end.
    void Search()
    {
        // The wait of 20 s exceeds the client's 8 s, so a slow answer ends as the window's own
        // timeout before the test gives up. A failed ASSERT leaves only this helper, not the test
        // that called it.
        window->StartSearch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return State() != kSearching; }, 20000));
    }
    QString State() const { return window->findChild<QLabel*>(QStringLiteral("lblAnnuaireEtat"))->text(); }
    QTreeWidget* List() const { return window->findChild<QTreeWidget*>(QStringLiteral("lstAnnuaire")); }
    QPushButton* Button(const char* name) const { return window->findChild<QPushButton*>(QLatin1String(name)); }
    // One string per line, cells joined by " | ". The last column is empty for an open
    // establishment, so its row ends with the separator: "SAINT-MALO | ".
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < List()->columnCount(); ++c)
                cells.append(List()->topLevelItem(i)->text(c));
            rows.append(cells.join(QStringLiteral(" | ")));
        }
        return rows;
    }
    // Comparing this with a list of one entry checks the caption, the text and that nothing else
    // was shown.
    QStringList Messages() const
    {
        QStringList messages;
        for (const auto& shown : ui.shown)
            messages.append(shown.caption + QStringLiteral(" / ") + shown.message);
        return messages;
    }

    // Declared before the window because members are destroyed in reverse order: the window and
    // its client go first, while the server still exists.
    HttpTestServer server;
    std::unique_ptr<frmAnnuaire> window;
};

// A SIRET searches that establishment alone; a name is narrowed by a French postcode;
// every value is percent-encoded so that no name adds a parameter of its own.
TEST_F(DirectoryTest, QuerySentForEachSearch)
{
    // The cases cover what is cleaned or dropped: spaces inside a SIRET vanish, a double space in
    // a name becomes one, and the postcode is left out beside a SIRET or when it is not a full
    // one, as "354" or "35&x=".
    const struct
    {
        const char* text;
        const char* cp;
        const char* base; // after the server's address
        // Path and query exactly as the server receives them, still percent-encoded, so the order
        // of the parameters counts too.
        const char* target;
    } cases[] = {
        {"79912345600018", "35400", "", "/search?q=79912345600018&page=1&per_page=25"},
        {" 799 123 456 00018 ", "", "", "/search?q=79912345600018&page=1&per_page=25"},
        {"Quincaillerie  Moderne", "35400", "",
         "/search?q=Quincaillerie%20Moderne&code_postal=35400&page=1&per_page=25"},
        {"Électricité Générale & Fils", "", "",
         "/search?q=%C3%89lectricit%C3%A9%20G%C3%A9n%C3%A9rale%20%26%20Fils&page=1&per_page=25"},
        {"A+B=C?#1", "354", "", "/search?q=A%2BB%3DC%3F%231&page=1&per_page=25"},
        {"Dupont", "35&x=", "", "/search?q=Dupont&page=1&per_page=25"},
        {"Dupont", "", "/annuaire/", "/annuaire/search?q=Dupont&page=1&per_page=25"},
    };
    // Runs across all cases, since the same server keeps the targets of every earlier window.
    int count = 0;
    server.SetJson(Reponse({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The literals hold UTF-8, so they are decoded as such; "É" must reach the window as one
        // character to be sent as %C3%89.
        Open(QString::fromUtf8(c.text), QString::fromUtf8(c.cp), server.Url(QString::fromUtf8(c.base)));
        Search();
        // Waiting for the new total first makes sure that the last target belongs to this case.
        ASSERT_TRUE(server.WaitForRequests(++count));
        EXPECT_EQ(server.Targets().last(), QByteArray(c.target));
        EXPECT_EQ(State(), QStringLiteral("Aucun établissement trouvé."));
    }
    // Nothing to search for: no request.
    Open(QStringLiteral("  "));
    // Called directly, because the refusal is expected at once: the state is read without letting
    // the event loop run.
    window->StartSearch();
    EXPECT_EQ(State(), QStringLiteral("Saisissez le nom ou le N° SIRET de l'entreprise à rechercher."));
    // Runs the event loop for a moment so that a request sent by mistake would reach the server
    // before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(server.Targets().size(), count);
    EXPECT_TRUE(ui.shown.empty());
}

// The establishment of the SIRET first, each company's matching establishments
// (its head office when none matches), the closed ones last, marked "fermé".
TEST_F(DirectoryTest, CandidatesListedMatchingFirstAndClosedLast)
{
    // Closed through its ninth value, and placed first in the answer below, so that only sorting
    // by the window can bring it to the end.
    const Etablissement ancien{QStringLiteral("79912345600034"),
                               QStringLiteral("3"),
                               QString(),
                               QStringLiteral("RUE"),
                               QStringLiteral("DES FORGES"),
                               QString(),
                               QStringLiteral("35400"),
                               QStringLiteral("SAINT-MALO"),
                               QStringLiteral("F")};
    // Its unit has no matching establishment, so this one can be listed only through the head
    // office. Index "T" is to be shown as "TER".
    const Etablissement port{
        QStringLiteral("81234567800011"), QStringLiteral("1"), QStringLiteral("T"),     QStringLiteral("QUAI"),
        QStringLiteral("DUGUAY-TROUIN"),  QString(),           QStringLiteral("35400"), QStringLiteral("SAINT-MALO")};
    // Three matches of the first unit and the head office of the second make the four candidates
    // expected.
    server.SetJson(Reponse(
        {Unite(QStringLiteral("799123456"), QStringLiteral("QUINCAILLERIE MODERNE"), QStringLiteral("5710"),
               kSiegeQuincaillerie.Json(), {ancien.Json(), kSiegeQuincaillerie.Json(), kMagasinQuincaillerie.Json()}),
         Unite(QStringLiteral("812345678"), QStringLiteral("QUINCAILLERIE DU PORT"), QStringLiteral("5499"),
               port.Json(), {})}));
    Open(QStringLiteral("Quincaillerie"), QStringLiteral("35400"));
    Search();
    EXPECT_EQ(State(), QStringLiteral("4 établissements trouvés."));
    // The answer gives 00034, 00018, 00026, then the other company. The closed 00034 moves behind
    // both companies' open lines, which keep their order among themselves.
    EXPECT_EQ(Rows(), QStringList({
                          QStringLiteral("QUINCAILLERIE MODERNE | 79912345600018 | 8 RUE DU PORT, ZONE PORTUAIRE | "
                                         "35400 | SAINT-MALO | "),
                          QStringLiteral("QUINCAILLERIE MODERNE | 79912345600026 | 12 BIS AV JEAN JAURÈS | 35400 | "
                                         "SAINT-MALO | "),
                          QStringLiteral("QUINCAILLERIE DU PORT | 81234567800011 | 1 TER QUAI DUGUAY-TROUIN | 35400 | "
                                         "SAINT-MALO | "),
                          QStringLiteral("QUINCAILLERIE MODERNE | 79912345600034 | 3 RUE DES FORGES | 35400 | "
                                         "SAINT-MALO | fermé"),
                      }));
    // The first line is selected: Enter chooses it.
    EXPECT_TRUE(Button("butChoisir")->isEnabled());

    // By SIRET: that establishment comes first, before the company's others.
    Open(QStringLiteral("79912345600026"));
    Search();
    ASSERT_GE(List()->topLevelItemCount(), 3);
    // The server still gives the same answer, where 00026 came third: searching by its number is
    // what puts it on top.
    EXPECT_EQ(List()->topLevelItem(0)->text(1), QStringLiteral("79912345600026"));
    EXPECT_EQ(List()->topLevelItem(3)->text(5), QStringLiteral("fermé"));

    // Enter on a line chooses it, a double click as well.
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Down moved the selection from the first line, 00026, to the second, 00018, so this shows
    // that Enter takes the current line and not the one searched for.
    EXPECT_EQ(window->Chosen().Siret, QStringLiteral("79912345600018"));
    // Built on the first nine digits of the SIRET, in groups of three.
    EXPECT_EQ(window->Chosen().Rcs(), QStringLiteral("B 799 123 456"));
    EXPECT_TRUE(window->Chosen().AuRcs);
    // The former window ended as accepted, so a new one is needed to see the double click give its
    // own result.
    Open(QStringLiteral("79912345600026"));
    Search();
    QTreeWidgetItem* last = List()->topLevelItem(3);
    // The rectangle is in the viewport's coordinates, which is why the clicks go to the viewport
    // and not to the list itself.
    const QRect rect = List()->visualItemRect(last);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->Chosen().Siret, QStringLiteral("79912345600034"));
    // A closed establishment can still be chosen; the flag passes its state on to the caller.
    EXPECT_TRUE(window->Chosen().Ferme);
    EXPECT_TRUE(ui.shown.empty());
}

// Whatever the service answers, the window tells it in one message and stays usable.
TEST_F(DirectoryTest, EveryFailureIsToldAndTheWindowStaysUsable)
{
    const struct
    {
        const char* what;
        // Status, body, headers, then whether the server stays silent and leaves the request
        // without an answer.
        HttpTestServer::Answer answer;
        // Only the part after kPrefix, full stop included.
        QString reason;
    } cases[] = {
        {"429 with Retry-After",
         {429, "{}", {{"Retry-After", "30"}}, false},
         QStringLiteral("le service reçoit trop de demandes ; réessayez dans 30 secondes.")},
        {"429 without",
         {429, QByteArray(), {}, false},
         QStringLiteral("le service reçoit trop de demandes ; réessayez dans quelques instants.")},
        {"500",
         {500, "Internal Server Error", {}, false},
         QStringLiteral("le service est indisponible (erreur HTTP 500).")},
        {"503", {503, QByteArray(), {}, false}, QStringLiteral("le service est indisponible (erreur HTTP 503).")},
        {"400",
         {400, R"({"erreur":"Veuillez indiquer au moins un paramètre de recherche."})", {}, false},
         QStringLiteral("le service a refusé la demande (erreur HTTP 400) : Veuillez indiquer au moins un "
                        "paramètre de recherche.")},
        {"HTML",
         {200, "<html><body>Maintenance</body></html>", {}, false},
         QStringLiteral("sa réponse est illisible.")},
        {"results not a list", {200, R"({"results":"aucun"})", {}, false}, QStringLiteral("sa réponse est illisible.")},
        {"a list", {200, "[]", {}, false}, QStringLiteral("sa réponse est illisible.")},
        {"cut short",
         {200, R"({"results":[{"siren":"799123456","siege":{"siret":)", {}, false},
         QStringLiteral("sa réponse est illisible.")},
        {"never answers", {200, QByteArray(), {}, true}, QStringLiteral("le service n'a pas répondu en 1 seconde.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record of messages outlives the windows; without clearing it, each case would also
        // see those of the cases before.
        ui.shown.clear();
        server.SetAnswer(c.answer);
        // Each window has a client of its own: a 429 holds back that window's next search only.
        Open(QStringLiteral("Quincaillerie Moderne"));
        // Shortened after Open(), which sets 8 s. The message counts in whole seconds, so half a
        // second is told as "1 seconde".
        if (c.answer.silent)
            window->Client().SetTimeout(500);
        Search();
        // One entry expected: a failure told twice breaks the test as much as one left untold.
        EXPECT_EQ(Messages(), QStringList(QStringLiteral("Annuaire des entreprises / ") + kPrefix + c.reason));
        EXPECT_EQ(State(), QStringLiteral("La recherche n'a pas abouti."));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(List()->topLevelItemCount(), 0);
        // The search can be tried again, but with an empty list there is nothing to choose.
        EXPECT_TRUE(Button("butAnnuaireRechercher")->isEnabled());
        EXPECT_FALSE(Button("butChoisir")->isEnabled());
    }

    // Retry-After may also be an HTTP date.
    ui.shown.clear();
    // An HTTP date has English day and month names and is in GMT, hence the C locale and the UTC
    // clock rather than the machine's settings.
    const QString at = QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(120),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    server.SetAnswer({429, "{}", {{"Retry-After", at.toLatin1()}}, false});
    Open(QStringLiteral("Quincaillerie Moderne"));
    Search();
    ASSERT_EQ(ui.shown.size(), 1u);
    // Accepts 110 to 120 seconds: the date drops the fraction of a second and time passes before
    // the window computes the delay, so 120 may be told as 119 or 118.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("réessayez dans 1(1[0-9]|20) secondes\\.$"))
                    .match(ui.shown.front().message)
                    .hasMatch())
        << ui.shown.front().message.toStdString();

    // Asked to wait, the window does not ask again before the time is up.
    server.SetAnswer({429, "{}", {{"Retry-After", "30"}}, false});
    Open(QStringLiteral("Quincaillerie Moderne"));
    Search();
    // Taken after the refused search, so that any request made by the next one would raise it.
    const qsizetype requests = server.Targets().size();
    ui.shown.clear();
    // The server would now answer normally: if the window did ask again, it would list a candidate
    // and show no message.
    server.SetJson(QuincaillerieParSiret());
    Search();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The end is left open, since the seconds remaining depend on how long the test has taken.
    EXPECT_TRUE(ui.shown.front().message.startsWith(
        kPrefix + QStringLiteral("le service reçoit trop de demandes ; réessayez dans ")));
    EXPECT_EQ(server.Targets().size(), requests);
}

TEST_F(DirectoryTest, ServerThatRefusesTheConnectionIsTold)
{
    // The server lives only inside the block; once destroyed it frees its port, which leaves a
    // well-formed address where nothing listens.
    QString closed;
    {
        HttpTestServer gone;
        closed = gone.Url();
    }
    Open(QStringLiteral("Quincaillerie Moderne"), QString(), closed);
    Search();
    EXPECT_EQ(Messages(), QStringList(QStringLiteral("Annuaire des entreprises / ") + kPrefix
                                      + QStringLiteral("le serveur a refusé la connexion.")));
}

// The desk's proxy, as the system names it (http_proxy here): the request goes
// through it, and a proxy that refuses the connection is told as such.
TEST_F(DirectoryTest, RequestGoesThroughTheSystemsProxy)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names its proxy in its own settings, not in http_proxy";
#endif
    // A null array means the variable was not set, as distinct from set but empty, so the
    // restoring below can tell the two apart.
    const QByteArray saved = qgetenv("http_proxy");
    const QByteArray savedNoProxy = qgetenv("no_proxy");
    // The environment belongs to the whole process, so it is put back on every way out, a failed
    // ASSERT included; otherwise later tests would search through a proxy that is gone.
    const auto restore = qScopeGuard([&] {
        saved.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", saved);
        if (!savedNoProxy.isNull())
            qputenv("no_proxy", savedNoProxy);
    });
    // A value left by the machine could exempt the host and send the request around the proxy.
    qunsetenv("no_proxy");
    HttpTestServer proxy;
    // An ordinary HTTP server can play the proxy here: for plain http, the proxy simply receives
    // the request and answers it.
    proxy.SetJson(QuincaillerieParSiret());
    qputenv("http_proxy", proxy.Url().toLatin1());
    // A host that only the proxy reaches (Qt asks no proxy for the loopback).
    const QString remote = QStringLiteral("http://annuaire.invalid");
    Open(QStringLiteral("79912345600018"), QString(), remote);
    Search();
    ASSERT_EQ(proxy.Targets().size(), 1);
    // A request to a proxy names the full address, scheme and host included, where a direct one
    // has only the path.
    EXPECT_EQ(proxy.Targets().first(),
              QByteArray("http://annuaire.invalid/search?q=79912345600018&page=1&per_page=25"));
    EXPECT_EQ(List()->topLevelItemCount(), 1);

    QString closed;
    {
        HttpTestServer gone;
        closed = gone.Url();
    }
    // Same remote host, but now the proxy is the one refusing. The message must name the proxy,
    // unlike the refusal by the server itself in the test before.
    qputenv("http_proxy", closed.toLatin1());
    Open(QStringLiteral("79912345600018"), QString(), remote);
    Search();
    EXPECT_EQ(Messages(), QStringList(QStringLiteral("Annuaire des entreprises / ") + kPrefix
                                      + QStringLiteral("le serveur mandataire (proxy) du poste a refusé la demande.")));
}

// A certificate that does not check out (here one signed by itself) fails the
// search before anything is sent: no error of TLS is ever ignored.
TEST_F(DirectoryTest, UnverifiedCertificateFailsTheSearch)
{
    // Deletes the key and the certificate with the directory when the test ends.
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // With -nodes the private key is written without a passphrase, so it can be loaded below
    // without asking for one.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert});
    // A machine without openssl skips the test instead of failing it: a program that cannot start
    // also makes the wait return false.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a certificate";
    QFile keyFile(key);
    QFile certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The algorithm must be the one requested from openssl above, rsa:2048, or the key would not
    // load.
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer https;
    https.setSslConfiguration(tls);
    // The handshake fails: the server never gets a connection it could read a request from.
    bool connected = false;
    // Runs from the event loop while Search() waits, so the flag is settled by the time it is
    // checked.
    QObject::connect(&https, &QSslServer::pendingConnectionAvailable, &https, [&] { connected = true; });
    // Port 0 lets the system pick a free one, read back with serverPort() for the address.
    ASSERT_TRUE(https.listen(QHostAddress::LocalHost, 0));
    Open(QStringLiteral("79912345600018"), QString(),
         QStringLiteral("https://127.0.0.1:") + QString::number(https.serverPort()));
    Search();
    EXPECT_EQ(Messages(), QStringList(QStringLiteral("Annuaire des entreprises / ") + kPrefix
                                      + QStringLiteral("la connexion sécurisée n'a pas pu être établie (certificat "
                                                       "refusé).")));
    // Together with the message, this shows that the search stopped at the handshake and not on
    // some later error.
    EXPECT_FALSE(connected);
}

// Annuler stops the search under way and keeps the window; a second Annuler closes it.
TEST_F(DirectoryTest, AnnulerStopsTheSearchThenClosesTheWindow)
{
    // The last value keeps the server silent, so the search stays under way until it is cancelled.
    server.SetAnswer({200, QByteArray(), {}, true});
    Open(QStringLiteral("Quincaillerie Moderne"));
    // Far longer than the test lasts, so that only Annuler can end the search and not the timeout.
    window->Client().SetTimeout(60000);
    // Not Search(), which would wait for an end that does not come by itself.
    window->StartSearch();
    // Makes sure that the request has really left before it is cancelled.
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(State(), kSearching);
    EXPECT_FALSE(Button("butAnnuaireRechercher")->isEnabled());
    QTest::mouseClick(Button("butAnnuaireAnnuler"), Qt::LeftButton);
    EXPECT_EQ(State(), QStringLiteral("Recherche annulée."));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Button("butAnnuaireRechercher")->isEnabled());
    // Leaves time for a late signal of the stopped request: a cancelled search must not be told as
    // a failure.
    QTest::qWait(100);
    EXPECT_TRUE(ui.shown.empty());
    // The same button now closes the window, because no search is under way any more.
    QTest::mouseClick(Button("butAnnuaireAnnuler"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// Quotes, markup, ampersands, escaped accents and control characters arrive as
// plain text on one line: shown as they are, never read as markup.
TEST_F(DirectoryTest, AnswerWithCharactersToEscapeIsShownAsPlainText)
{
    server.SetJson(
        R"({"results":[{"siren":"799123456","nom_complet":"DUPONT & FILS \"<b>LE MOULIN</b>\"\nSARL\t",)"
        R"("nature_juridique":"5499","etat_administratif":"A","matching_etablissements":[{)"
        R"("siret":"79912345600018","numero_voie":4,"type_voie":"CHE","libelle_voie":"DE L'\u00c9TANG\r\n<i>",)"
        R"("complement_adresse":"B\u00e2t. \"A\" &amp; C","code_postal":"35400",)"
        R"("libelle_commune":"SAINT-MALO","etat_administratif":"A"}]}],"total_results":1})");
    Open(QStringLiteral("Dupont & Fils"));
    Search();
    // Line breaks become a single space and the tab at the end of the name disappears, while "<b>"
    // and "&amp;" stay letter for letter.
    EXPECT_EQ(Rows(), QStringList(QStringLiteral("DUPONT & FILS \"<b>LE MOULIN</b>\" SARL | 79912345600018 | "
                                                 "4 CHE DE L'ÉTANG <i>, Bât. \"A\" &amp; C | 35400 | SAINT-MALO | ")));
    // The street line alone, without the complement that the list adds after a comma.
    EXPECT_EQ(window->Candidates().value(0).Adr1, QStringLiteral("4 CHE DE L'ÉTANG <i>"));
}

TEST_F(DirectoryTest, WindowWithCandidatesLayoutFits)
{
    server.SetJson(
        Reponse({Unite(QStringLiteral("799123456"), QStringLiteral("QUINCAILLERIE MODERNE"), QStringLiteral("5710"),
                       kSiegeQuincaillerie.Json(), {kSiegeQuincaillerie.Json(), kMagasinQuincaillerie.Json()})}));
    // The window is opened inside the function, so each font size gets a newly laid out one rather
    // than one resized afterwards.
    AtDefaultAndLargerFont([&] {
        Open(QStringLiteral("Quincaillerie Moderne"), QStringLiteral("35400"));
        Search();
        // Checked first, because the layout is only worth measuring with lines in the list; with
        // none, the columns would have no content to fit.
        ASSERT_EQ(List()->topLevelItemCount(), 2);
        ExpectLayoutFits(window.get());
        // Every column whole, the last one too.
        const QHeaderView* header = List()->header();
        // Position plus width gives the right edge of the last of the six columns: starting at 560
        // and 60 wide, it ends at 620 and fits a viewport of 640 without scrolling.
        EXPECT_LE(header->sectionPosition(5) + header->sectionSize(5), List()->viewport()->width());
    });
}

} // namespace
} // namespace pivaro::testing
