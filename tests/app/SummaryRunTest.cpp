// The summary page of a conversion run, checked against the PES files it sums up.
#include "app/ConversionFixtures.h"
#include "app/PivaroConverter.h"
#include "base/Amount.h"
#include "common/SqliteTool.h"
#include "common/SummaryPageReader.h"
#include "common/XmlCheck.h"
#include "log/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// The totals of each invoice of a PES file, as its MtTotalHT, MtTotalTVA and MtTotalTTC elements hold them.
struct PesInvoice
{
    // Holds the bare number: the page adds " Avoir" after the number of a credit, and the
    // comparison takes that off first.
    QString number;
    Amount ht;
    Amount tva;
    Amount ttc;
};

// Walks the XML once, keeping in `path` the names of the elements open at that point, and returns
// the invoices in file order. ExpectSectionMatchesItsPesFile relies on that order, as it pairs
// rows and invoices by index.
QList<PesInvoice> InvoicesOf(const QString& pesFile)
{
    QFile file(pesFile);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pesFile.toStdString();
    QXmlStreamReader xml(&file);
    QList<PesInvoice> invoices;
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // Undoes the append made at the matching start element. An empty element such as <a/>
            // is reported as a start and then an end, so it is popped as well.
            path.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        // Appended before the tests below, so the element being read is the last of `path`: a
        // total before tax is seen as PESFacture, FactureIndiv, TotalAPayer, MtTotalHT.
        path.append(xml.name().toString());
        // The figures are in the V attribute, not in the element's text. Without that attribute
        // the value is empty, which FromDecimalText turns into an amount out of range, not into
        // zero.
        const QByteArray value = xml.attributes().value(QStringLiteral("V")).toUtf8();
        // The invoice is added when its FactureIndiv opens, so that invoices.last() in the
        // branches below is the one whose children are being read.
        if (path == QStringList({QStringLiteral("PESFacture"), QStringLiteral("FactureIndiv")}))
            invoices.append(PesInvoice());
        else if (path.size() == 3 && path[1] == u"FactureIndiv" && path[2] == u"NumeroFacture")
            invoices.last().number = QString::fromUtf8(value);
        else if (path.size() == 4 && path[2] == u"TotalAPayer" && path[3] == u"MtTotalHT")
            invoices.last().ht = Amount::FromDecimalText(value);
        else if (path.size() == 4 && path[2] == u"TotalAPayer" && path[3] == u"MtTotalTVA")
            invoices.last().tva = Amount::FromDecimalText(value);
        else if (path.size() == 4 && path[2] == u"TotalAPayer" && path[3] == u"MtTotalTTC")
            invoices.last().ttc = Amount::FromDecimalText(value);
    }
    // atEnd() is also true after a parse error, so the loop ends normally on a malformed file;
    // only this check tells it from one read to its end.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return invoices;
}

// Every row and the totals of a section are those of the PES file it names.
void ExpectSectionMatchesItsPesFile(const SummarySection& section)
{
    // The first fact of a section is the path of its PES file. The fatal checks here leave this
    // function only: the calling test goes on.
    ASSERT_FALSE(section.facts.isEmpty());
    const QList<PesInvoice> invoices = InvoicesOf(section.facts[0]);
    // Fatal, because the loop indexes the rows by the position of the invoices.
    ASSERT_EQ(section.rows.size(), invoices.size()) << section.title.toStdString();
    Amount ht, tva, ttc;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const QStringList& row = section.rows[i];
        ASSERT_EQ(row.size(), 7);
        // Works on a copy, as remove() changes the string it is called on: "AV1 Avoir" becomes
        // "AV1", while an ordinary number is left as it is.
        EXPECT_EQ(QString(row[1]).remove(QStringLiteral(" Avoir")), invoices[i].number);
        EXPECT_EQ(row[4], invoices[i].ht.French());
        EXPECT_EQ(row[5], invoices[i].tva.French());
        EXPECT_EQ(row[6], invoices[i].ttc.French());
        // Summed from the amounts of the file, not from the cells of the page, so a wrong total is
        // caught even where each row is right.
        ht += invoices[i].ht;
        tva += invoices[i].tva;
        ttc += invoices[i].ttc;
    }
    EXPECT_EQ(section.totals,
              QStringList({QStringLiteral("Total du relevé"), ht.French(), tva.French(), ttc.French()}));
}

// Each test gets its own fixture object. The folder of the database serves as the program's home:
// statements go to Releves, PES files to Xml, and the reports and summary pages are looked for in
// Logs.
class SummaryRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set once the members exist, `converter` among them, but before a test body calls
        // Convert().
        qputenv("PIVARO_HOME", db.Folder().toLocal8Bit());
        csvDir = db.Folder() + QStringLiteral("/Releves");
        ASSERT_TRUE(QDir().mkpath(csvDir));
        converter.XmlFolder = db.Folder() + QStringLiteral("/Xml");
    }
    // The environment belongs to the whole process, so the variable is removed lest later tests
    // see this folder. It also runs after a test that was skipped or stopped by a fatal check.
    void TearDown() override { qunsetenv("PIVARO_HOME"); }

    void Write(const QString& name, const QByteArray& bytes) { WriteFile(csvDir + QLatin1Char('/') + name, bytes); }
    QStringList Logs() const { return FileNames(db.Folder() + QStringLiteral("/Logs")); }
    // Reads the page of the latest run and checks that it parsed. The checks are not fatal, so a
    // test still receives a Summary after a failure and must check sizes itself before indexing.
    Summary Page() const
    {
        EXPECT_FALSE(converter.SummaryFilename().isEmpty());
        const Summary page = ReadSummaryPage(converter.SummaryFilename());
        EXPECT_EQ(page.parseError, QString());
        return page;
    }

    // Built before the test body starts and asked after the conversions, so that Changed() covers
    // the runs in between.
    DayAroundRun today;
    // Declared before `converter`, hence destroyed after it.
    TemporaryDatabase db;
    QString csvDir;
    PivaroConverter converter;
};

// A statement of the register's is not converted: the page tells it among the others, with its reason.
TEST_F(SummaryRunTest, ARefusedCopyIsListedWithItsReason)
{
    AddReferenceData(db);
    const QByteArray statement = AmexStatement({QStringLiteral("F1")});
    WriteFile(csvDir + QStringLiteral("/a.csv"), statement);
    converter.Convert(csvDir);
    // Fatal, because the second run can only refuse a copy if this first one has converted the
    // statement.
    ASSERT_TRUE(converter.AllConverted());
    // The same bytes under another name make the copy; b.csv has another invoice number and is the
    // one statement that converts, hence 1 out of 2 below.
    WriteFile(csvDir + QStringLiteral("/a (1).csv"), statement);
    WriteFile(csvDir + QStringLiteral("/b.csv"), AmexStatement({QStringLiteral("F2")}));
    converter.Convert(csvDir);
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;

    const Summary page = Page();
    EXPECT_EQ(page.outcome, QStringLiteral("1\u00A0relevé converti sur 2."));
    ASSERT_EQ(page.failures.size(), 1);
    // The refused file comes first in the outcome, ahead of b.csv.
    const FileOutcome& refused = converter.Outcome().Files.first();
    EXPECT_EQ(refused.Name, QStringLiteral("a (1).csv"));
    EXPECT_NE(refused.AlreadyConvertedId, -1);
    // Only the start is compared, as the number that follows "n° " is not fixed by the test. The
    // page is then held to the full reason, whatever that number is.
    EXPECT_TRUE(refused.Reason.startsWith(QStringLiteral("Le fichier a (1).csv est une copie du relevé n° ")));
    EXPECT_EQ(page.failures.first(), QStringLiteral("a (1).csv\u00A0: ") + refused.Reason);
}

TEST_F(SummaryRunTest, TheSamplesRunSumsUpEachPesFileAsItIsWritten)
{
    RunSqliteTool(db.File(), QString::fromUtf8(ReadFile(QStringLiteral(PIVARO_SOURCE_DIR "/samples/reference.sql"))));
    const QDir samples(QStringLiteral(PIVARO_SOURCE_DIR "/samples"));
    // The samples are copied, so the conversion works in the temporary folder and not on the
    // source tree.
    for (const QString& name : samples.entryList({QStringLiteral("*.csv")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(samples.filePath(name), csvDir + QLatin1Char('/') + name));
    converter.Convert(csvDir);
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;

    // Beside the report, under its name.
    const QFileInfo report(converter.LogFilename());
    // completeBaseName() drops only the last suffix, so a dot within the report's name is kept in
    // the expected name.
    EXPECT_EQ(QFileInfo(converter.SummaryFilename()).absoluteFilePath(),
              report.absolutePath() + QLatin1Char('/') + report.completeBaseName() + QStringLiteral(".html"));
    EXPECT_EQ(Logs(), QStringList({report.fileName(), report.completeBaseName() + QStringLiteral(".html")}));

    const Summary page = Page();
    EXPECT_EQ(page.outcome, QStringLiteral("2\u00A0relevés convertis sur 3."));
    EXPECT_EQ(page.failures, QStringList(QStringLiteral(
                                 "AMEX_releve_2024-04.csv\u00A0: Fournisseur Quincaillerie Moderne manquant.")));
    // Fatal, as both sections are indexed below.
    ASSERT_EQ(page.sections.size(), 2);
    EXPECT_EQ(page.sections[0].title, QStringLiteral("AMEX_releve_2024-03.csv"));
    EXPECT_EQ(page.sections[1].title, QStringLiteral("BNP_releve_2024-03.csv"));
    for (const SummarySection& section : page.sections)
        ExpectSectionMatchesItsPesFile(section);

    // The figures a person compares with the paper statement.
    const SummarySection& amex = page.sections[0];
    // Skips the first two facts, of which the first is the path of the PES file. The figures from
    // here on are written out by hand, so they also catch a mistake that the page and the PES file
    // share.
    EXPECT_EQ(amex.facts.mid(2),
              QStringList({QStringLiteral("31/03/2024"), QStringLiteral("4\u00A0factures, dont 1\u00A0avoir"),
                           QStringLiteral("5")}));
    EXPECT_EQ(amex.totals.last(), Euros("1 623,61 €"));
    // A credit whose amounts are all negative: -9,00 and -1,80 make -10,80.
    EXPECT_EQ(amex.rows[2], QStringList({QStringLiteral("18/03/2024"), QStringLiteral("AV-2024-0042 Avoir"),
                                         QStringLiteral("Fournitures Bureau Martin"),
                                         QStringLiteral("Service financier - Mairie (SF01)"), Euros("-9,00 €"),
                                         Euros("-1,80 €"), Euros("-10,80 €")}));
    // One class for each row, empty for an ordinary invoice; the third goes with the credit
    // AV-2024-0042 checked above.
    EXPECT_EQ(amex.rowClasses, QStringList({QString(), QString(), QStringLiteral("credit"), QString()}));
    // A BNP credit keeps its total including tax as read: the page shows what the file holds.
    const SummarySection& bnp = page.sections[1];
    EXPECT_EQ(bnp.rows[4][1], QStringLiteral("AV-5521 Avoir"));
    // Signs may be mixed in a credit: 7,00 before tax and -1,00 of tax make 6,00, and the row is
    // still marked " Avoir".
    EXPECT_EQ(bnp.rows[4].mid(4), QStringList({Euros("7,00 €"), Euros("-1,00 €"), Euros("6,00 €")}));
    EXPECT_EQ(bnp.totals.last(), Euros("503,40 €"));
}

// The mark follows the "A" of the Avoir column, not the sign: AV1 is entered as a positive amount
// and AV0 as zero, and both rows must be shown as credits.
TEST_F(SummaryRunTest, CreditsAreMarkedWhateverTheSignsOfTheirAmounts)
{
    AddReferenceData(db);
    // The total including tax comes before the tax in the arguments. TotalHT stays at "0,00" in
    // each line, and the test states no figure before tax of its own.
    const auto line = [](const char* invoice, const char* credit, const char* ttc, const char* tva) {
        return AmexLine()
            .Set(AmexColumn::Numero, "AX0042")
            .Set(AmexColumn::Fournisseur, kKnownSupplier)
            .Set(AmexColumn::Siret, "41235678900027")
            .Set(AmexColumn::NumFacture, invoice)
            .Set(AmexColumn::Avoir, credit)
            .Set(AmexColumn::TotalHT, "0,00")
            .Set(AmexColumn::TotalTVA, tva)
            .Set(AmexColumn::TotalTTC, ttc)
            .Text();
    };
    Write(QStringLiteral("amex.csv"), CsvBytes({kAmexHeader, line("F1", "D", "120,00", "20,00"),
                                                line("AV1", "A", "12,345", "2,00"), line("AV0", "A", "0", "0")}));
    converter.Convert(csvDir);

    const Summary page = Page();
    ASSERT_EQ(page.sections.size(), 1);
    ExpectSectionMatchesItsPesFile(page.sections[0]);
    const SummarySection& section = page.sections[0];
    ASSERT_EQ(section.rows.size(), 3);
    EXPECT_EQ(section.rowClasses, QStringList({QString(), QStringLiteral("credit"), QStringLiteral("credit")}));
    EXPECT_EQ(section.rows[1].mid(1, 1), QStringList(QStringLiteral("AV1 Avoir")));
    // Rounded as the file writes it: 12.345 is 12.35 there.
    EXPECT_EQ(section.rows[1][6], Euros("-12,35 €"));
    EXPECT_EQ(section.rows[2][1], QStringLiteral("AV0 Avoir"));
    // A credit of zero is shown without a minus sign.
    EXPECT_EQ(section.rows[2][6], Euros("0,00 €"));
    EXPECT_EQ(section.facts[3], QStringLiteral("3\u00A0factures, dont 2\u00A0avoirs"));
    // Adds the rounded amounts: 120,00 - 12,35 + 0,00 = 107,65.
    EXPECT_EQ(section.totals.last(), Euros("107,65 €"));
}

TEST_F(SummaryRunTest, ASupplierNameWithMarkupCharactersIsShownAsItIs)
{
    const QString name = QStringLiteral("Dupont & Fils <\"L'Atelier\">");
    AddReferenceData(db);
    // The supplier has to be in the reference data under exactly this name, or the statement would
    // be refused and there would be no page to read.
    db.Add(TypTiersFournisseur, name, QStringLiteral("41235678900027"), QStringLiteral("B 412 356 789"));
#ifdef Q_OS_WIN
    // Windows forbids < and > in a file name.
    const QString file = QStringLiteral("amex & co");
#else
    // If the name went into the page unescaped, "<co>" would be read as an element, which the
    // check on page.tags below looks for.
    const QString file = QStringLiteral("amex & <co>");
#endif
    Write(file + QStringLiteral(".csv"), AmexStatement({QStringLiteral("F<1>")}, name));
    converter.Convert(csvDir);

    ExpectValidPesFile(db.Folder() + QStringLiteral("/Xml/") + file + QStringLiteral(".xml"));
    const Summary page = Page();
    EXPECT_FALSE(page.tags.contains(QStringLiteral("co")));
    ASSERT_EQ(page.sections.size(), 1);
    EXPECT_EQ(page.sections[0].title, file + QStringLiteral(".csv"));
    ASSERT_EQ(page.sections[0].rows.size(), 1);
    EXPECT_EQ(page.sections[0].rows[0][1], QStringLiteral("F<1>"));
    EXPECT_EQ(page.sections[0].rows[0][2], name);
    ExpectSectionMatchesItsPesFile(page.sections[0]);
}

// Two files refused for different reasons, an unknown statement and a missing supplier: the report
// is written all the same, but no page beside it.
TEST_F(SummaryRunTest, ARunThatConvertsNothingWritesNoSummary)
{
    AddReferenceData(db);
    Write(QStringLiteral("inconnu.csv"), UnknownStatement());
    Write(QStringLiteral("fournisseur.csv"),
          AmexStatement({QStringLiteral("F1")}, QStringLiteral("Quincaillerie Moderne")));
    converter.Convert(csvDir);
    EXPECT_EQ(converter.SummaryFilename(), QString());
    EXPECT_EQ(Logs(), QStringList(QFileInfo(converter.LogFilename()).fileName()));

    // Nor does a run with nothing new; a page left by a deleted report of the number it takes goes.
    const QString firstReport = converter.LogFilename();
    // Deleting the report frees its name for the next run, and the old page is then planted under
    // the matching name.
    ASSERT_TRUE(QFile::remove(firstReport));
    WriteFile(ReportFiles::SummaryOf(firstReport), "<p>ancien</p>");
    // Empties the folder but puts it back, so the second run finds a folder with no statement in
    // it.
    ASSERT_TRUE(QDir(csvDir).removeRecursively() && QDir().mkpath(csvDir));
    converter.Convert(csvDir);
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_EQ(converter.LogFilename(), firstReport);
    EXPECT_EQ(converter.SummaryFilename(), QString());
    // The report stands alone, so the planted page was removed although the run wrote none in its
    // place.
    EXPECT_EQ(Logs(), QStringList(QFileInfo(firstReport).fileName()));
}

} // namespace
