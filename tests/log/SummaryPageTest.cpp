/*
 * Checks the HTML page that SummaryPage writes next to a report, under the same name with another
 * extension. BeginStatement opens a statement, AddInvoice adds rows to it, then StatementConverted
 * keeps them or StatementFailed drops them and records the error; Write produces the page at the
 * end. The tests parse that page back into titles, facts, rows and totals and compare those, so
 * most of them do not depend on the exact markup.
 */
#include "log/SummaryPage.h"
#include "common/ErrorExpectations.h"
#include "common/SummaryPageReader.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::Euros;
using testing::ReadSummaryPage;
using testing::Summary;

// Amounts are in cents: 100000 stands for 1 000,00 €. Cfi is left unset, which gives an empty cell
// in the row. Each invoice has two lines, which the statement's line count adds up.
SummaryPage::Invoice Invoice(const QString& number, qint64 ht, qint64 tva, qint64 ttc, bool avoir = false)
{
    SummaryPage::Invoice invoice;
    invoice.DateEmission = QDate(2024, 3, 5);
    invoice.NumFacture = number;
    invoice.Fournisseur = QStringLiteral("Fournitures Martin");
    invoice.Lignes = 2;
    invoice.Avoir = avoir;
    invoice.MtTotalHT = Amount::FromCents(ht);
    invoice.MtTotalTVA = Amount::FromCents(tva);
    invoice.MtTotalTTC = Amount::FromCents(ttc);
    return invoice;
}

// Takes four characters off the name for the XML path, so "amex.csv" gives "/srv/Xml/amex.xml";
// the name must end in a three-letter extension with its dot.
SummaryPage::Statement Statement(const QString& name)
{
    return {name, QStringLiteral("/srv/Xml/") + name.chopped(4) + QStringLiteral(".xml"), QStringLiteral("AX0042"),
            QDate(2024, 3, 31)};
}

// A reports folder holding one new report.
class SummaryPageTest : public ::testing::Test
{
protected:
    // The initialisers use dir, so it must stay declared before report and pagePath.
    SummaryPageTest()
        : report(testing::WriteFile(dir.filePath(QStringLiteral("RAPPORT_2024-04-02_007.LOG")), QByteArray())),
          pagePath(dir.filePath(QStringLiteral("RAPPORT_2024-04-02_007.html")))
    {
    }
    Summary Page() const
    {
        // A page that does not parse fails the test here, with the parser's message, but the
        // caller goes on with whatever was read.
        Summary read = ReadSummaryPage(pagePath);
        EXPECT_EQ(read.parseError, QString());
        return read;
    }
    // Hidden files are included so that a leftover scratch file with a leading dot would show up
    // as well.
    QStringList FilesInFolder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    QString report;
    QString pagePath;
};

TEST_F(SummaryPageTest, ConvertedStatementsWithTheirTotalsAndTheFailedOnesWithTheirError)
{
    SummaryPage page(report);
    page.BeginStatement();
    page.AddInvoice(Invoice(QStringLiteral("F1"), 100000, 19600, 119600));
    // A credit carries its own minus sign, so the totals are plain sums: 100000 - 900 = 99100
    // cents, shown as 991,00 €, and 119600 - 1080 = 118520 cents, shown as 1 185,20 €.
    page.AddInvoice(Invoice(QStringLiteral("AV1"), -900, -180, -1080, true));
    page.StatementConverted(Statement(QStringLiteral("amex.csv")));
    // Written in part, then failed: none of its invoices is shown.
    page.BeginStatement();
    page.AddInvoice(Invoice(QStringLiteral("X1"), 500, 100, 600));
    page.StatementFailed(QStringLiteral("bnp.csv"), QStringLiteral("Fichier bnp.xml : disque plein. (61)"));
    // A statement without invoices still counts as converted and gets its own section.
    page.BeginStatement();
    page.StatementConverted(Statement(QStringLiteral("vide.csv")));
    page.Write();

    const Summary summary = Page();
    EXPECT_EQ(summary.title, QStringLiteral("Récapitulatif de la conversion – RAPPORT_2024-04-02_007.LOG"));
    // Three statements were closed and one of them failed, hence two out of three; the failed one
    // appears in the list of failures and has no section.
    EXPECT_EQ(summary.outcome, QStringLiteral("2\u00A0relevés convertis sur 3."));
    EXPECT_EQ(summary.failures, QStringList(QStringLiteral("bnp.csv\u00A0: Fichier bnp.xml : disque plein. (61)")));
    ASSERT_EQ(summary.sections.size(), 2);

    const testing::SummarySection& amex = summary.sections[0];
    EXPECT_EQ(amex.title, QStringLiteral("amex.csv"));
    // The last fact is the number of invoice lines: two invoices of two lines each give 4.
    EXPECT_EQ(amex.facts, QStringList({QDir::toNativeSeparators(QStringLiteral("/srv/Xml/amex.xml")),
                                       QStringLiteral("AX0042"), QStringLiteral("31/03/2024"),
                                       QStringLiteral("2\u00A0factures, dont 1\u00A0avoir"), QStringLiteral("4")}));
    ASSERT_EQ(amex.rows.size(), 2);
    EXPECT_EQ(amex.rows[0],
              QStringList({QStringLiteral("05/03/2024"), QStringLiteral("F1"), QStringLiteral("Fournitures Martin"),
                           QString(), Euros("1 000,00 €"), Euros("196,00 €"), Euros("1 196,00 €")}));
    EXPECT_EQ(amex.rows[1][1], QStringLiteral("AV1 Avoir"));
    // Only the credit's row has a class, and its number cell also has the word "Avoir" added.
    EXPECT_EQ(amex.rowClasses, QStringList({QString(), QStringLiteral("credit")}));
    EXPECT_EQ(amex.totals, QStringList({QStringLiteral("Total du relevé"), Euros("991,00 €"), Euros("194,20 €"),
                                        Euros("1 185,20 €")}));

    const testing::SummarySection& empty = summary.sections[1];
    EXPECT_EQ(empty.facts[3], QStringLiteral("0\u00A0facture"));
    EXPECT_EQ(empty.rows, QList<QStringList>({{QStringLiteral("Aucune facture.")}}));
    EXPECT_EQ(empty.totals,
              QStringList({QStringLiteral("Total du relevé"), Euros("0,00 €"), Euros("0,00 €"), Euros("0,00 €")}));
}

TEST_F(SummaryPageTest, EveryTextIsEscapedAndThePageFetchesNothing)
{
    // Each text holds characters that mean something in HTML. Left unescaped, they would come back
    // as elements or with parts missing; escaped, the parser returns them unchanged.
    const QString supplier = QStringLiteral("Dupont & Fils <b>\"L'Atelier\"</b>");
    const QString number = QStringLiteral("<script>alert(1)</script>");
    const QString csv = QStringLiteral("a&b<i>.csv");
    const QString error = QStringLiteral("<img src=\"x.png\"> manquant.");
    SummaryPage page(report);
    page.BeginStatement();
    SummaryPage::Invoice invoice = Invoice(number, 100, 20, 120);
    invoice.Fournisseur = supplier;
    // U+0085 and U+0001 are control characters, and each becomes one blank. With the blank already
    // in the text, three stand between "CFI" and "<n°1>".
    invoice.Cfi = QStringLiteral("CFI \u0085\u0001<n°1>");
    page.AddInvoice(invoice);
    SummaryPage::Statement statement = Statement(csv);
    statement.Numero = QStringLiteral("A&B");
    page.StatementConverted(statement);
    // This failure comes with no BeginStatement before it: a statement can fail before any invoice
    // is read, and its error must still be shown.
    page.StatementFailed(QStringLiteral("<u>autre.csv</u>"), error);
    page.Write();

    const Summary summary = Page();
    // The first five tags stand in the texts above and would appear if one were not escaped. The
    // others could load something from elsewhere, so the page may not hold them at all.
    for (const char* tag : {"script", "img", "b", "i", "u", "link", "iframe", "object", "embed"})
        EXPECT_FALSE(summary.tags.contains(QLatin1String(tag))) << tag;
    EXPECT_EQ(summary.linkAttributes, QStringList());
    ASSERT_EQ(summary.sections.size(), 1);
    EXPECT_EQ(summary.sections[0].title, csv);
    EXPECT_EQ(summary.sections[0].facts[1], QStringLiteral("A&B"));
    ASSERT_EQ(summary.sections[0].rows.size(), 1);
    EXPECT_EQ(summary.sections[0].rows[0][1], number);
    EXPECT_EQ(summary.sections[0].rows[0][2], supplier);
    EXPECT_EQ(summary.sections[0].rows[0][3], QStringLiteral("CFI   <n°1>")); // controls are blanks
    EXPECT_EQ(summary.failures, QStringList(QStringLiteral("<u>autre.csv</u>\u00A0: ") + error));

    // The raw bytes are searched too, because style text can refer to outside files without any
    // tag or link attribute. None of the texts given above contains these words.
    const QByteArray bytes = testing::ReadFile(pagePath);
    EXPECT_FALSE(bytes.contains("http")) << "nothing fetched from outside";
    EXPECT_FALSE(bytes.contains("url("));
    EXPECT_FALSE(bytes.contains("@import"));
}

TEST_F(SummaryPageTest, NoPageWhenNothingConvertedAndNoPageLeftOfAnEarlierReportOfThatName)
{
    // Stands for the page of an earlier report with the same name. The constructor must remove it
    // at once, since Write makes no page when nothing was converted and the old one would then
    // pass for this run's.
    testing::WriteFile(pagePath, "<p>page d'un rapport supprimé</p>");
    {
        SummaryPage page(report);
        EXPECT_FALSE(QFile::exists(pagePath));
        page.BeginStatement();
        page.AddInvoice(Invoice(QStringLiteral("F1"), 100, 20, 120));
        // The only statement fails, so its invoice is dropped and Write leaves the folder with the
        // report alone.
        page.StatementFailed(QStringLiteral("amex.csv"), QStringLiteral("Fournisseur X manquant."));
        page.Write();
    }
    EXPECT_EQ(FilesInFolder(), QStringList(QStringLiteral("RAPPORT_2024-04-02_007.LOG")));
}

TEST_F(SummaryPageTest, AStatementOfManyInvoicesKeepsItsOrderThroughTheScratchFileWhichGoesAfterwards)
{
    // Enough rows to pass through the scratch file, as long supplier names make each of them
    // large.
    const int count = 30000; // rows of about 400 bytes: several megabytes
    const QString longName = QString(150, QLatin1Char('n'));
    {
        SummaryPage page(report);
        page.BeginStatement();
        // 5,001 rows of a statement that then fails. If any of them stayed behind in the scratch
        // file, the row count or the numbers checked below would be wrong.
        page.AddInvoice(Invoice(QStringLiteral("perdue"), 1, 1, 1));
        for (int i = 0; i < 5000; ++i)
            page.AddInvoice(Invoice(QStringLiteral("perdue"), 1, 1, 1));
        page.StatementFailed(QStringLiteral("echec.csv"), QStringLiteral("Erreur."));
        page.BeginStatement();
        for (int i = 0; i < count; ++i) {
            SummaryPage::Invoice invoice = Invoice(QString::number(i), 100, 20, 120);
            invoice.Fournisseur = longName;
            page.AddInvoice(invoice);
        }
        page.StatementConverted(Statement(QStringLiteral("grand.csv")));
        page.Write();
    }
    // Listed once the SummaryPage is gone: only the report and its page may remain.
    EXPECT_EQ(FilesInFolder(), QStringList({QStringLiteral("RAPPORT_2024-04-02_007.LOG"),
                                            QStringLiteral("RAPPORT_2024-04-02_007.html")}));
    const Summary summary = Page();
    ASSERT_EQ(summary.sections.size(), 1);
    const QList<QStringList>& rows = summary.sections[0].rows;
    ASSERT_EQ(rows.size(), count);
    // ASSERT stops at the first row out of place instead of reporting thousands of them.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(rows[i][1], QString::number(i));
    // 30000 invoices of 120 cents make 3,600,000 cents.
    EXPECT_EQ(summary.sections[0].totals[3], Euros("36 000,00 €"));
}

TEST_F(SummaryPageTest, APageThatCannotBeWrittenFailsWithTheFileError)
{
    SummaryPage page(report);
    // Made after the constructor, which clears an earlier page of that path, so that it is Write
    // that meets the folder.
    ASSERT_TRUE(QDir().mkdir(pagePath)); // a folder where the page goes
    page.BeginStatement();
    page.StatementConverted(Statement(QStringLiteral("amex.csv")));
    const PivaroError e = CatchError([&] { page.Write(); });
    EXPECT_NE(e.Number, 0);
    // Only the start of the trace is fixed; further lines may follow it.
    EXPECT_TRUE(e.Source.startsWith(QStringLiteral("SummaryPage.Write (line 20)"))) << e.Source.toStdString();
    EXPECT_TRUE(QFileInfo(pagePath).isDir());
}

} // namespace
} // namespace pivaro
