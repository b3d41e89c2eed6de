// The administration window's tab of the register of converted statements.
#include "ui/RegisterTab.h"
#include "log/ReportFiles.h"
#include "ui/AdministrationSupport.h"
#include "ui/LayoutCheck.h"

#include <QDir>
#include <QToolButton>
#include <QTreeWidget>

namespace pivaro::testing {
namespace {

// Tests put their statements into the register with Add, then open the window and work on its
// list. The latest conversion comes first, so the statement with the highest day is row 0.
class RegisterTabTest : public AdministrationTest
{
protected:
    // Stores a statement and writes the PES file it names. `day` sets nearly all that differs
    // between rows: 9 gives the statement date 09/02/2024, 9 invoices, a conversion on 9 March at
    // 09:30 UTC and the report RAPPORT_2024-03-09_001.LOG. It must lie between 1 and 29, the days
    // of February 2024, and differ from row to row.
    ReleveConverti Add(const char* numero, const char* file, int day, qint64 cents, bool withSummary = false)
    {
        ReleveConverti r;
        r.Format = QStringLiteral("AMEX");
        r.Numero = QString::fromUtf8(numero);
        r.DateReleve = QDate(2024, 2, day);
        r.Fichier = Home() + QStringLiteral("/Relevés/") + QString::fromUtf8(file);
        // A SHA-256 has 64 hexadecimal digits: day 9 gives 63 zeros and a 9, so each day has its
        // own.
        r.Sha256 = QString::number(day).rightJustified(64, QLatin1Char('0'));
        r.FichierPes = Home() + QStringLiteral("/Xml/")
                       + QString::fromUtf8(file).replace(QStringLiteral(".csv"), QStringLiteral(".xml"));
        WriteFile(r.FichierPes, "<PES/>");
        r.Factures = day;
        r.TotalTTC = Amount::FromCents(cents);
        r.Converti = QDateTime(QDate(2024, 3, day), QTime(9, 30), Qt::UTC);
        r.Poste = QStringLiteral("COMPTA-2");
        r.Utilisateur = QStringLiteral("mdupont");
        r.Rapport = Home() + QStringLiteral("/Logs/RAPPORT_2024-03-%1_001.LOG").arg(day, 2, 10, QLatin1Char('0'));
        // Only the path of the report is stored and no such file is written. The summary page
        // exists just for the tests that ask for it.
        if (withSummary)
            WriteFile(ReportFiles::SummaryOf(r.Rapport), "<html/>");
        // The database gives the Id; the returned record carries it, so that a test can find its
        // row again.
        r.Id = Connection::Shared().AddReleveConverti(r);
        return r;
    }
    void SetUp() override
    {
        AdministrationTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Xml")));
        ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Logs")));
    }
    QTreeWidget* Releves() const { return Find<QTreeWidget>(QStringLiteral("lstReleves")); }
    // The texts of one column from top to bottom. Rows that are hidden are left out, so after a
    // search this is what the user still sees.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int i = 0; i < Releves()->topLevelItemCount(); ++i)
            if (!Releves()->topLevelItem(i)->isHidden())
                texts.append(Releves()->topLevelItem(i)->text(column));
        return texts;
    }
    QWidget* Tool(const QString& key) const { return Find<QWidget>(key); }
    // `row` counts hidden rows too, unlike the positions in Column.
    void SelectRow(int row) { Releves()->setCurrentItem(Releves()->topLevelItem(row)); }
};

TEST_F(RegisterTabTest, ShowsTheRegisterLatestFirstWithItsColumns)
{
    Add("AX1", "AMEX_2024-01.csv", 2, 119600);
    Add("AX2", "AMEX_2024-02.csv", 9, -1080);
    Open();
    QTabWidget* tabs = Find<QTabWidget>(QStringLiteral("tabs"));
    // The ampersand before the é makes Alt+é the key of this tab.
    EXPECT_EQ(tabs->tabText(frmAdministration::TabReleves), QStringLiteral("Relev&és"));
    // Alt and its letter shows it.
    QTest::keyClick(window.get(), Qt::Key_Eacute, Qt::AltModifier);
    EXPECT_EQ(tabs->currentIndex(), frmAdministration::TabReleves);
    const QTreeWidgetItem* header = Releves()->headerItem();
    QStringList headers;
    for (int i = 0; i < header->columnCount(); ++i)
        headers.append(header->text(i));
    EXPECT_EQ(headers,
              QStringList({QStringLiteral("Converti le"), QStringLiteral("N° du relevé"),
                           QStringLiteral("Date du relevé"), QStringLiteral("Format"), QStringLiteral("Factures"),
                           QStringLiteral("Total TTC"), QStringLiteral("Fichier"), QStringLiteral("Poste")}));
    ASSERT_EQ(Releves()->topLevelItemCount(), 2);
    QStringList first;
    for (int i = 0; i < header->columnCount(); ++i)
        first.append(Releves()->topLevelItem(0)->text(i));
    // The time is stored in UTC and shown in local time. The expected text is converted in the
    // same way, so the test holds in every time zone.
    const QString converted =
        QDateTime(QDate(2024, 3, 9), QTime(9, 30), Qt::UTC).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(first, QStringList({converted, QStringLiteral("AX2"), QStringLiteral("09/02/2024"),
                                  QStringLiteral("AMEX"), QStringLiteral("9"), Amount::FromCents(-1080).French(),
                                  QStringLiteral("AMEX_2024-02.csv"), QStringLiteral("COMPTA-2 (mdupont)")}));
    // The last row is AX1: 119600 cents, written with no-break spaces after the thousands and
    // before the euro sign, so that the amount is not split over two lines.
    EXPECT_EQ(Column(5).last(), QStringLiteral("1\u00A0196,00\u00A0€"));
    // Nothing chosen, nothing to do.
    EXPECT_FALSE(Tool(RegisterTab::kOuvrirPes)->isEnabled());
    EXPECT_FALSE(Tool(RegisterTab::kRetirer)->isEnabled());
}

TEST_F(RegisterTabTest, SearchNarrowsByNumberOrFileName)
{
    Add("AX100", "AMEX_mars.csv", 2, 100);
    Add("BN200", "BNP_mars.csv", 3, 100);
    Add("AX300", "AMEX_avril.csv", 4, 100);
    Open();
    ShowTab(frmAdministration::TabReleves);
    QLineEdit* search = Field(QStringLiteral("fldRechercheReleve"));
    // Lower case "ax" finds numbers in capitals, and "mars" is found only in file names. The cases
    // follow each other in one window, so the last one also shows that an emptied field brings
    // every row back.
    const struct
    {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"ax", {QStringLiteral("AX300"), QStringLiteral("AX100")}},
        {"mars", {QStringLiteral("BN200"), QStringLiteral("AX100")}},
        {"200", {QStringLiteral("BN200")}},
        {"rien", {}},
        {"", {QStringLiteral("AX300"), QStringLiteral("BN200"), QStringLiteral("AX100")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(Column(1), c.shown);
    }
}

TEST_F(RegisterTabTest, RemovalAsksNoByDefaultAndLeavesThePesFile)
{
    const ReleveConverti kept = Add("AX1", "AMEX_2024-01.csv", 2, 100);
    const ReleveConverti removed = Add("AX2", "AMEX_2024-02.csv", 9, 100);
    Open();
    ShowTab(frmAdministration::TabReleves);
    // Row 0 is AX2, converted on the 9th, after AX1.
    SelectRow(0);
    Click(Tool(RegisterTab::kRetirer)); // No
    // ui.answers is empty, so the question was answered No; it was still asked once, and both
    // statements remain.
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.first().startsWith(QStringLiteral("Retirer du registre le relevé n° AX2 (fichier "
                                                               "AMEX_2024-02.csv), converti le ")))
        << ui.questions.first().toStdString();
    EXPECT_EQ(Connection::Shared().GetRelevesConvertis().size(), 2);

    ui.answers = {true};
    // The row is still selected after the No. The Delete key goes to the widget with the focus and
    // must do the same as the button.
    Releves()->setFocus();
    QTest::keyClick(Releves(), Qt::Key_Delete);
    ASSERT_EQ(Connection::Shared().GetRelevesConvertis().size(), 1);
    EXPECT_EQ(Connection::Shared().GetRelevesConvertis().first().Id, kept.Id);
    EXPECT_EQ(Column(1), QStringList(QStringLiteral("AX1")));
    // Only the entry in the register goes; the PES file belongs to the user and stays on the disk.
    EXPECT_TRUE(QFileInfo::exists(removed.FichierPes));
    // At once, whatever Annuler.
    Click(Button(QStringLiteral("butCancel")));
    EXPECT_EQ(Connection::Shared().GetRelevesConvertis().size(), 1);
}

TEST_F(RegisterTabTest, OpensThePesFileAndTheSummaryWhileItExists)
{
    const ReleveConverti withSummary = Add("AX1", "AMEX_2024-01.csv", 2, 100, true);
    const ReleveConverti gone = Add("AX2", "AMEX_2024-02.csv", 9, 100);
    // The register still names this file, so the tab can learn only from the disk that it is gone.
    ASSERT_TRUE(QFile::remove(gone.FichierPes));
    Open();
    // ShowReleve selects the row with this Id, and the two tools then act on it.
    ASSERT_TRUE(window->ShowReleve(withSummary.Id));
    EXPECT_TRUE(Tool(RegisterTab::kRecapitulatif)->isEnabled());
    Click(Tool(RegisterTab::kOuvrirPes));
    Click(Tool(RegisterTab::kRecapitulatif));
    EXPECT_EQ(ui.documentsOpened, QStringList({withSummary.FichierPes, ReportFiles::SummaryOf(withSummary.Rapport)}));

    // A statement whose run's summary is gone, and whose PES file was moved away.
    SelectRow(0);
    EXPECT_FALSE(Tool(RegisterTab::kRecapitulatif)->isEnabled());
    // The missing PES file is noticed on the click: the user gets a message with error 53 and no
    // document is opened.
    Click(Tool(RegisterTab::kOuvrirPes));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().first(),
              QStringLiteral("Le fichier PES %1 n'existe plus. (53)").arg(QDir::toNativeSeparators(gone.FichierPes)));
    // An Id that the register does not hold selects nothing and gives false.
    EXPECT_FALSE(window->ShowReleve(12345));
}

TEST_F(RegisterTabTest, RegisterTabLayoutFits)
{
    // Twenty rows with long numbers, long file names and totals above a million euros put the
    // columns under pressure. The temporary string lives until Add returns, so its constData stays
    // valid for the call.
    for (int day = 1; day <= 20; ++day)
        Add(QStringLiteral("AX0042%1CTR001").arg(day).toUtf8().constData(),
            "AMEX_releve_de_la_carte_achat_2024-02 (1).csv", day, 123456789);
    AtDefaultAndLargerFont([&] {
        // Opened inside the check, since a window takes up the larger font when it is built.
        Open();
        ShowTab(frmAdministration::TabReleves);
        SelectRow(3);
        ExpectLayoutFits(window.get());
        // Destroyed before the pass ends, so that the next one builds a new window at its own
        // font.
        window.reset();
    });
}

} // namespace
} // namespace pivaro::testing
