// The suite's own schema check stands between every PES file the tests write
// and a pass: it must turn down what the schema forbids.
#include "common/TestFiles.h"
#include "common/XmlCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::SchemaErrors;
using testing::WellFormednessErrors;
using testing::WriteFile;

// The cases below check against the schema file itself, so a change to it can change their
// verdicts.
const QString kSchema = QStringLiteral(PIVARO_TEST_DIR "/pes/pivaro-pes.xsd");

// Each body is wrapped in a declaration and a root element, written to disk and checked. Those
// that must fail differ from an accepted document in one point, so the expected words show which
// rule turned them down.
TEST(SchemaCheck, PassesWhatTheSchemaAllowsAndNamesWhatItForbids)
{
    // Two rows fix how length is measured. Twenty-six digits exceed the limit of 25, while the row
    // of accented letters passes only if characters are counted, since each takes two bytes in
    // UTF-8. The two February dates test the calendar: 2024 is a leap year and 2023 is not.
    const struct
    {
        const char* name;
        const char* body;  // inside <PESFacture>
        const char* error; // a part of the verdict; empty: passes
    } cases[] = {
        {"the smallest document", R"(<IdVer V="2.0"/><Annee V="2024"/>)", ""},
        {"optional elements in order", R"(<IdVer V="2.0"/><Annee V="2024"/><NumSequence V="3"/><Date V="2024-02-29"/>)",
         ""},
        {"a repeated element", R"(<IdVer V="2.0"/><Annee V="2024"/><Devise V="EUR"/><Devise V="EUR"/>)",
         "children out of order or number: IdVer,Annee,Devise,Devise"},
        {"elements out of order", R"(<Annee V="2024"/><IdVer V="2.0"/>)", "children out of order"},
        {"a mandatory element missing", R"(<IdVer V="2.0"/>)", "children out of order"},
        {"an unknown element", R"(<IdVer V="2.0"/><Annee V="2024"/><Remarque V="x"/>)", "<Remarque>: not allowed here"},
        {"the value attribute missing", R"(<IdVer/><Annee V="2024"/>)", "attribute V missing"},
        {"an attribute of its own", R"(<IdVer V="2.0" W="1"/><Annee V="2024"/>)", "attribute W not allowed"},
        {"a number off its pattern", R"(<IdVer V="2"/><Annee V="2024"/>)", "\"2\" does not match the pattern of num1"},
        {"a day that does not exist", R"(<IdVer V="2.0"/><Annee V="2024"/><Date V="2023-02-29"/>)",
         "\"2023-02-29\" is not a xs:date"},
        {"a text too long", R"(<IdVer V="2.0"/><Annee V="2024"/><NumeroReleve V="12345678901234567890123456"/>)",
         "is longer than 25"},
        {"accents count as one character",
         R"(<IdVer V="2.0"/><Annee V="2024"/><NumeroReleve V="ééééééééééééééééééééééééé"/>)", ""},
        {"a value out of its list", R"(<IdVer V="2.0"/><Annee V="2024"/><TypeFact V="FACTURES"/>)",
         "\"FACTURES\" is none of the values of typeName"},
        {"text inside an element", R"(<IdVer V="2.0"/><Annee V="2024">2024</Annee>)",
         "<Annee>: text where only elements may stand"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is written anew for each case, and the path comes back from
        // WriteFile.
        const QString path = WriteFile(dir.filePath(QStringLiteral("pes.xml")),
                                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PESFacture>") + c.body
                                           + "</PESFacture>\n");
        const QString verdict = SchemaErrors(kSchema, path);
        // A failing case needs its words somewhere in the verdict, which may say more. A passing
        // one needs a verdict with nothing in it, and Qt treats a null and an empty string as
        // equal here.
        if (*c.error)
            EXPECT_TRUE(verdict.contains(QString::fromUtf8(c.error))) << verdict.toStdString();
        else
            EXPECT_EQ(verdict, QString());
    }
}

TEST(SchemaCheck, ALineOfAnInvoiceTakesEitherItsPeriodOrItsDates)
{
    // The marker %1 stands where the line's dates go; everything around it is valid and stays the
    // same, so the dates alone decide the verdict.
    const QByteArray invoice = R"(<FactureIndiv><DateEmission V="2024-03-01"/><NumeroFacture V="F1"/>
        <Objet V="o"/><LigneFacture>%1<CodeProduit V="p"/><Libelle V="l"/><MtBase V="1"/><MtHT V="1"/>
        <TauxTVA V="0"/><MtTVA V="0"/><MtTTC V="1"/><Ordre V="1"/></LigneFacture>
        <TotalAPayer><MtTotalHT V="1"/><MtTotalTVA V="0"/><MtTotalTTC V="1"/></TotalAPayer>
        <ModalitesReglement V="m"/></FactureIndiv>)";
    // A start and an end, a series of single dates or nothing at all may stand there. A start
    // without its end is refused, and so is a period followed by a single date.
    const struct
    {
        const char* dates;
        bool passes;
    } cases[] = {{R"(<DateDebut V="2024-03-01"/><DateFin V="2024-03-31"/>)", true},
                 {R"(<Date V="2024-03-01"/><Date V="2024-03-02"/>)", true},
                 {"", true},
                 {R"(<DateDebut V="2024-03-01"/>)", false},
                 {R"(<DateDebut V="2024-03-01"/><DateFin V="2024-03-31"/><Date V="2024-03-02"/>)", false}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dates);
        const QString path =
            WriteFile(dir.filePath(QStringLiteral("pes.xml")),
                      "<PESFacture><IdVer V=\"2.0\"/><Annee V=\"2024\"/>"
                          + QString::fromUtf8(invoice).arg(QString::fromUtf8(c.dates)).toUtf8() + "</PESFacture>");
        // The second call builds the message and runs only when the comparison fails.
        EXPECT_EQ(SchemaErrors(kSchema, path).isEmpty(), c.passes) << SchemaErrors(kSchema, path).toStdString();
    }
}

TEST(SchemaCheck, TellsAFileThatIsNotXmlAndAConstructItDoesNotRead)
{
    QTemporaryDir dir;
    // Neither element is closed, so the text breaks off in the middle. Both checks must report it;
    // an empty verdict from SchemaErrors would let a truncated file pass.
    const QString broken = WriteFile(dir.filePath(QStringLiteral("broken.xml")), "<PESFacture><IdVer V=\"2.0\">");
    EXPECT_NE(WellFormednessErrors(broken), QString());
    EXPECT_NE(SchemaErrors(kSchema, broken), QString());

    // The schema itself is valid but uses a construct the check does not handle. It has to say so,
    // because a rule skipped in silence would make later passes worthless.
    const QString schema = WriteFile(dir.filePath(QStringLiteral("group.xsd")),
                                     R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:group name="g"><xs:sequence/></xs:group>
  <xs:element name="PESFacture"/>
</xs:schema>)");
    // Well formed, as the next check confirms, so the complaint that follows comes from the schema
    // and not from the document.
    const QString document = WriteFile(dir.filePath(QStringLiteral("ok.xml")), "<PESFacture/>");
    EXPECT_EQ(WellFormednessErrors(document), QString());
    EXPECT_TRUE(SchemaErrors(schema, document).contains(QStringLiteral("xs:group is not read by this check")));
}

} // namespace
} // namespace pivaro
