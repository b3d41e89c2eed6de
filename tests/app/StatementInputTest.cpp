// Statements as other tools save them, and statements the issuers' own
// layouts cannot hold, converted by the real program.
#include "app/EndToEndFixture.h"
#include "common/CasePrinter.h"
#include "common/SummaryPageReader.h"
#include "common/XmlCheck.h"
#include "log/ReportFiles.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// The lines as a tool other than the issuer's saves them: UTF-8, each line ended by `lineEnd`.
QByteArray Utf8Bytes(const QStringList& lines, const QByteArray& lineEnd, const QByteArray& start = {})
{
    QByteArray bytes = start;
    for (const QString& line : lines)
        bytes += line.toUtf8() + lineEnd;
    return bytes;
}

QStringList AmexLines(const QString& supplier, const QString& invoice, const QString& label)
{
    return {kAmexHeader, AmexLine()
                             .Set(AmexColumn::Numero, "AX0042")
                             .Set(AmexColumn::Siret, "41235678900027")
                             .Set(AmexColumn::Fournisseur, supplier)
                             .Set(AmexColumn::NumFacture, invoice)
                             .Set(AmexColumn::Libelle, label)
                             .Text()};
}

class StatementInput : public EndToEndTest
{
protected:
    QString Supplier(const QString& name)
    {
        Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
        const auto found = Connection::Shared().GetFournisseur(name);
        Connection::Shared().Disconnect();
        return found ? found->Nom : QString();
    }
    QStringList SupplierNames()
    {
        Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
        QStringList names;
        for (const auto& t : Connection::Shared().GetFournisseurs())
            names.append(t->Nom);
        Connection::Shared().Disconnect();
        names.sort();
        return names;
    }
    QString Xml(const QString& name) const { return home + QStringLiteral("/Xml/") + name; }
};

// "CSV UTF-8", as a spreadsheet offers first, with its mark or without: read as
// UTF-8, the report says so, and the reference gets the names as written.
TEST_F(StatementInput, Utf8StatementsAreReadAsUtf8)
{
    Write(QStringLiteral("1-utf8.csv"),
          Utf8Bytes(AmexLines(kKnownSupplier, QStringLiteral("F1"), QStringLiteral("Cartes abîmées")), "\r\n"));
    Write(QStringLiteral("2-marque.csv"),
          Utf8Bytes(AmexLines(QStringLiteral("Librairie des Écoles"), QStringLiteral("F2"), QStringLiteral("Livres")),
                    "\r\n", kUtf8Mark));
    // The BNP layout is told by its header's "Numéro de fichier", written here in UTF-8 after the mark.
    Write(
        QStringLiteral("3-bnp.csv"),
        Utf8Bytes(
            {kBnpHeader,
             BnpLine().Set(BnpColumn::Fournisseur, kKnownSupplier).Set(BnpColumn::Libelle, "Crayons à papier").Text()},
            "\r\n", kUtf8Mark));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString(); // the new supplier is still to complete
    const QStringList messages = ReportMessages(ReportOf(run));
    for (const char* expected :
         {"[INFO] Le fichier 1-utf8.csv est enregistré en UTF-8 : il est lu en UTF-8.",
          "[INFO] Le fichier 2-marque.csv est enregistré en UTF-8 (avec sa marque UTF-8) : il est lu en UTF-8.",
          "[ERREUR] Fournisseur Librairie des Écoles manquant.", "[INFO] Fichier Csv BNP détecté.",
          "[INFO] Le fichier 3-bnp.csv est enregistré en UTF-8 (avec sa marque UTF-8) : il est lu en UTF-8."})
        EXPECT_TRUE(messages.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << messages.join('\n').toStdString();
    EXPECT_EQ(SupplierNames(), QStringList({kKnownSupplier, QStringLiteral("Librairie des Écoles")}));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("1-utf8_conv.csv"), QStringLiteral("2-marque.csv"),
                                              QStringLiteral("3-bnp_conv.csv")}));
    ExpectValidPesFile(Xml(QStringLiteral("1-utf8.xml")));
    EXPECT_TRUE(ReadFile(Xml(QStringLiteral("1-utf8.xml"))).contains(QStringLiteral("\"Cartes abîmées\"").toUtf8()));
    EXPECT_TRUE(ReadFile(Xml(QStringLiteral("3-bnp.xml"))).contains(QStringLiteral("\"Crayons à papier\"").toUtf8()));
}

// A mark that the text belies: nothing of the file is taken, no party is added from it.
TEST_F(StatementInput, AFileMarkedUtf8ThatIsNotIsRefusedWhole)
{
    Write(QStringLiteral("faux.csv"), kUtf8Mark
                                          + CsvBytes(AmexLines(QStringLiteral("Librairie des Écoles"),
                                                               QStringLiteral("F1"), QStringLiteral("Livres"))));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList errors = ReportMessages(ReportOf(run)).filter(QStringLiteral("[ERREUR]"));
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith(
        QStringLiteral("[ERREUR] Le fichier faux.csv commence par la marque UTF-8, mais la ligne 2 n'est pas écrite "
                       "en UTF-8 : il n'est pas converti")))
        << errors.first().toStdString();
    EXPECT_EQ(SupplierNames(), QStringList({kKnownSupplier}));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("faux.csv")}));
    EXPECT_FALSE(QFileInfo::exists(Xml(QStringLiteral("faux.xml"))));
}

// A file saved by a Linux tool ends its lines with LF alone; a file that holds
// CR keeps a LF inside a field as a character of it.
TEST_F(StatementInput, LineFeedsEndTheLinesOfAFileWithoutCarriageReturn)
{
    QStringList lines = AmexLines(kKnownSupplier, QStringLiteral("F1"), QStringLiteral("Ramettes"));
    lines.append(AmexLines(kKnownSupplier, QStringLiteral("F2"), QStringLiteral("Ramettes")).last());
    Write(QStringLiteral("linux.csv"), Windows1252::Encode(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    // Another statement (its number), which the register lets through.
    lines[1] = AmexLines(kKnownSupplier, QStringLiteral("F1"), QStringLiteral("Ramettes\nA4"))
                   .last()
                   .replace(QStringLiteral("AX0042"), QStringLiteral("AX0043"));
    Write(QStringLiteral("windows.csv"), CsvBytes(lines));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_EQ(messages.filter(QStringLiteral("retour chariot")),
              QStringList({QStringLiteral("[INFO] Le fichier linux.csv n'a aucun retour chariot (CR) : chaque saut "
                                          "de ligne (LF) y termine une ligne.")}))
        << messages.join('\n').toStdString();
    for (const QString& name : {QStringLiteral("linux.xml"), QStringLiteral("windows.xml")}) {
        SCOPED_TRACE(name.toStdString());
        ExpectValidPesFile(Xml(name));
        const QByteArray xml = ReadFile(Xml(name));
        EXPECT_EQ(xml.count("<FactureIndiv>"), 2);
        EXPECT_TRUE(xml.contains("<NumeroFacture V=\"F2\"/>"));
    }
    EXPECT_TRUE(ReadFile(Xml(QStringLiteral("windows.xml"))).contains("<Libelle V=\"Ramettes\nA4\"/>"))
        << ReadFile(Xml(QStringLiteral("windows.xml"))).toStdString();
}

// A line with fewer fields than its layout reads, the last one cut short above
// all: the message counts them, the trace stays.
struct ShortLineCase
{
    const char* name;
    QByteArray bytes;
    const char* error;
    const char* routine; // the line handler, in the trace
};
void PrintTo(const ShortLineCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class ShortLine : public StatementInput, public ::testing::WithParamInterface<ShortLineCase>
{};

TEST_P(ShortLine, IsSaidInWords)
{
    Write(QStringLiteral("court.csv"), GetParam().bytes);

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList errors = ReportMessages(ReportOf(run)).filter(QStringLiteral("[ERREUR]"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QString::fromUtf8(GetParam().error)) << errors.join('\n').toStdString();
    const QStringList traces = ReportTraces(ReportOf(run));
    ASSERT_FALSE(traces.isEmpty());
    EXPECT_TRUE(traces.first().contains(QString::fromUtf8(GetParam().routine))) << traces.first().toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("court.csv")}));
    EXPECT_FALSE(QFileInfo::exists(Xml(QStringLiteral("court.xml"))));
}

QByteArray Cut(const QByteArray& statement, int fields)
{
    // The statement's last line, without its end, cut after `fields` fields.
    QByteArray bytes = statement.chopped(2);
    const qsizetype start = bytes.lastIndexOf('\n') + 1;
    qsizetype at = start;
    for (int i = 0; i < fields; ++i)
        at = bytes.indexOf(';', at) + 1;
    return bytes.left(at - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortLine,
    ::testing::Values(ShortLineCase{"AmexLastLineCut",
                                    Cut(AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}), 20),
                                    "[ERREUR] La ligne 3 compte 20 champs ; le format AMEX en demande 39. (9)",
                                    "AmexReleveBuilder.myCsvParser__ReadLine"},
                      ShortLineCase{"AmexAddressCut", Cut(AmexStatement({QStringLiteral("F1")}), 42),
                                    "[ERREUR] La ligne 2 compte 42 champs ; le format AMEX en demande 44. (9)",
                                    "AmexReleveBuilder.myCsvParser__ReadLine"},
                      ShortLineCase{"BnpLastLineCut", Cut(BnpStatement(QStringLiteral("K1")), 80),
                                    "[ERREUR] La ligne 2 compte 80 champs ; le format BNP en demande 107. (9)",
                                    "BnpReleveBuilder.myCsvParser__ReadLine"}),
    [](const ::testing::TestParamInfo<ShortLineCase>& info) { return std::string(info.param.name); });

// The PES file numbers an invoice's lines in 16 bits: beyond, the message says the limit.
TEST_F(StatementInput, AnInvoiceOfMoreLinesThanPesNumbersIsSaidInWords)
{
    QStringList invoices;
    for (int i = 0; i < 32768; ++i)
        invoices.append(QStringLiteral("F1"));
    Write(QStringLiteral("long.csv"), AmexStatement(invoices));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList errors = ReportMessages(ReportOf(run)).filter(QStringLiteral("[ERREUR]"));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QStringLiteral("[ERREUR] La facture F1 compte plus de 32 767 lignes, le plus qu'une "
                                             "facture PES puisse en avoir : le relevé n'est pas converti. (Ligne "
                                             "dans Csv: 32769) (6)"));
    EXPECT_FALSE(QFileInfo::exists(Xml(QStringLiteral("long.xml"))));
}

// A text longer than its PES element allows is cut to it, and the report says
// so once per file: how many, and the first one.
TEST_F(StatementInput, TextsCutToTheirPesLengthAreCountedOncePerFile)
{
    const QString holder = QStringLiteral("Jean/") + QString(45, QLatin1Char('D'));
    QStringList lines = AmexLines(kKnownSupplier, QStringLiteral("F1"), QString(1 << 20, QLatin1Char('x')));
    lines[1] = lines[1].replace(QStringLiteral("Jean/Dupont"), holder);
    lines.append(AmexLines(kKnownSupplier, QStringLiteral("F2"), QString(150, QLatin1Char('y')))
                     .last()
                     .replace(QStringLiteral("Jean/Dupont"), holder));
    lines.append(AmexLines(kKnownSupplier, QStringLiteral("F3"), QStringLiteral("Ramettes")).last());
    Write(QStringLiteral("coupe.csv"), CsvBytes(lines));
    Write(QStringLiteral("entier.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    // Both labels, and the holder's name on each of its two invoices.
    EXPECT_EQ(messages.filter(QStringLiteral("coupé")),
              QStringList({QStringLiteral("[ATTENTION] Fichier coupe.csv : 4 textes coupés à la longueur que le format "
                                          "PES leur permet, le premier à la ligne 2 (Nom : 45 caractères, 40 "
                                          "gardés).")}))
        << messages.join('\n').toStdString();
    ExpectValidPesFile(Xml(QStringLiteral("coupe.xml")));
    EXPECT_TRUE(ReadFile(Xml(QStringLiteral("coupe.xml"))).contains("<Libelle V=\"" + QByteArray(100, 'x') + "\"/>"));
}

// The figures of an invoice that disagree among themselves go into the PES
// file as the statement gives them (the issuer's are the ones paid), with a
// warning to the cent and a line of the summary page; the statement converts.
TEST_F(StatementInput, InvoicesWhoseFiguresDisagreeAreWarnedOfAndStillConvert)
{
    const auto line = [](const char* invoice, std::initializer_list<std::pair<int, const char*>> fields) {
        Line l = AmexLine()
                     .Set(AmexColumn::Numero, "AX0042")
                     .Set(AmexColumn::Siret, "41235678900027")
                     .Set(AmexColumn::Fournisseur, kKnownSupplier)
                     .Set(AmexColumn::NumFacture, invoice);
        l.Set(fields);
        return l.Text();
    };
    using namespace AmexColumn;
    // F1: total HT 99 and two lines of 31; F2: 100 + 19,60 against 120; F3 adds up; F4 a credit that adds up.
    const QStringList lines{
        kAmexHeader,
        line("F1", {{TotalHT, "99"}, {TotalTVA, "12,4"}, {TotalTTC, "111,4"}, {MontantHT, "31"}}),
        line("F1", {{TotalHT, "99"}, {TotalTVA, "12,4"}, {TotalTTC, "111,4"}, {MontantHT, "31"}}),
        line("F2", {{TotalTTC, "120"}}),
        line("F3", {{TotalHT, "0,1"}, {TotalTVA, "0,2"}, {TotalTTC, "0,3"}, {MontantHT, "0,1"}}),
        line("F4", {{Avoir, "A"}, {TotalHT, "50"}, {TotalTVA, "10"}, {TotalTTC, "60"}, {MontantHT, "50"}}),
    };
    Write(QStringLiteral("ecarts.csv"), CsvBytes(lines));
    // K1: the statement's TTC 120 and TVA 20 give HT 100, its line 80; K2, a credit, adds up as the statement gives it.
    Write(QStringLiteral("ecarts-bnp.csv"),
          CsvBytes({kBnpHeader,
                    BnpLine().Set(BnpColumn::Fournisseur, kKnownSupplier).Set(BnpColumn::MontantHT, "80").Text(),
                    BnpLine()
                        .Set(BnpColumn::Fournisseur, kKnownSupplier)
                        .Set(BnpColumn::NumFacture, "K2")
                        .Set(BnpColumn::Avoir, "CR")
                        .Text()}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList warnings = ReportMessages(ReportOf(run)).filter(QStringLiteral("[ATTENTION] Facture"));
    const QStringList expected{
        QStringLiteral(
            "[ATTENTION] Facture K1 du fournisseur Fournitures Martin : total HT 100,00 € et lignes 80,00 €"),
        QStringLiteral("[ATTENTION] Facture F1 du fournisseur Fournitures Martin : total HT 99,00 € et lignes 62,00 €"),
        QStringLiteral("[ATTENTION] Facture F2 du fournisseur Fournitures Martin : total HT 100,00 € + TVA 19,60 € = "
                       "119,60 € et total TTC 120,00 €"),
    };
    EXPECT_EQ(warnings, expected) << ReportMessages(ReportOf(run)).join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir),
              QStringList({QStringLiteral("ecarts-bnp_conv.csv"), QStringLiteral("ecarts_conv.csv")}));
    // The PES file keeps the statement's figures.
    const QByteArray xml = ReadFile(Xml(QStringLiteral("ecarts.xml")));
    EXPECT_TRUE(xml.contains("<MtTotalHT V=\"99\"/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<MtTotalTTC V=\"120\"/>"));

    const Summary page = ReadSummaryPage(ReportFiles::SummaryOf(ReportOf(run)));
    EXPECT_EQ(page.parseError, QString());
    QStringList checks;
    for (const QString& warning : expected)
        checks.append(
            QStringLiteral("%1\u00A0: %2")
                .arg(warning.contains(u"K1") ? QStringLiteral("ecarts-bnp.csv") : QStringLiteral("ecarts.csv"),
                     warning.mid(QStringLiteral("[ATTENTION] ").size())));
    EXPECT_EQ(page.checks, checks);
    EXPECT_TRUE(page.tags.contains(QStringLiteral("h2")));
    EXPECT_TRUE(ReadFile(ReportFiles::SummaryOf(ReportOf(run)))
                    .contains(QStringLiteral("<h2>Écarts à vérifier</h2>").toUtf8()));
}

} // namespace
