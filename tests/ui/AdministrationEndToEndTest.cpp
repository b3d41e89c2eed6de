// The user's way after a failed run: the report names an incomplete supplier,
// the administration window completes it, the next run converts the file.
#include "app/ConversionFixtures.h"
#include "ui/AdministrationSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace pivaro::testing {
namespace {

// Takes one CSV statement through two conversion runs with a correction by hand between them, on
// the same program folder and reference database. The first run's report tells what is missing,
// the window is filled in through its own fields and Ok, and the second run has to read what Ok
// stored. The steps build on one another, so their order matters.
class AdministrationEndToEnd : public AdministrationTest
{
protected:
    void SetUp() override
    {
        AdministrationTest::SetUp();
        AddReferenceData(db);
        csvDir = Home() + QStringLiteral("/Relevés");
        ASSERT_TRUE(QDir().mkpath(csvDir));
    }
    QString csvDir;
};

TEST_F(AdministrationEndToEnd, SupplierCompletedInTheWindowLetsTheNextRunConvertTheFile)
{
    const QString supplier = QStringLiteral("Quincaillerie Moderne");
    WriteSettledFile(csvDir + QStringLiteral("/mars.csv"), AmexStatement({QStringLiteral("F1")}, supplier));
    EXPECT_FALSE(Program::Convert(csvDir));
    ASSERT_EQ(ui.viewerStarts.size(), 1);
    // The recorded start is text with a bar after its first part; section from 1 keeps all the
    // rest, further bars included, as the report to read.
    const QString firstReport = ui.viewerStarts.first().section(QLatin1Char('|'), 1);
    EXPECT_TRUE(ReportMessages(firstReport)
                    .contains(QStringLiteral("[ERREUR] Les données concernant le fournisseur Quincaillerie Moderne "
                                             "sont incomplètes. Veuillez compléter les informations suivantes le "
                                             "concernant : Adresse, Rcs.")));

    Open();
    auto* reports = Find<QTreeWidget>(QStringLiteral("lstRapports"));
    ASSERT_EQ(reports->topLevelItemCount(), 1);
    EXPECT_EQ(reports->topLevelItem(0)->text(1),
              QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));

    ShowTab(frmAdministration::TabFournisseurs);
    QListWidget* suppliers = List(QStringLiteral("lstFournisseurs"));
    const QList<QListWidgetItem*> found = suppliers->findItems(supplier, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    ClickRow(suppliers, suppliers->row(found.first()));
    EXPECT_EQ(Field(QStringLiteral("fldNomFournisseur"))->text(), supplier);
    EXPECT_EQ(Field(QStringLiteral("fldAdr1Fournisseur"))->text(), QStringLiteral("1 rue A"));
    // The street is already stored, yet the report asked for Adresse: the postcode and the town
    // are what the address lacks. With these and the Rcs, Ok closes the window without a question
    // or a message.
    Type(Field(QStringLiteral("fldCpFournisseur")), QStringLiteral("35000"));
    Type(Field(QStringLiteral("fldVilleFournisseur")), QStringLiteral("Rennes"));
    Type(Field(QStringLiteral("fldRcsFournisseur")), QStringLiteral("RCS Rennes B 123"));
    Ok();
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(IsOpen());

    EXPECT_TRUE(Program::Convert(csvDir));
    const QString secondReport = ui.viewerStarts.last().section(QLatin1Char('|'), 1);
    EXPECT_EQ(ReportMessages(secondReport).last(),
              QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
    // The statement is no longer there as mars.csv, while the XML file keeps that base name.
    EXPECT_EQ(FileNames(csvDir), QStringList{QStringLiteral("mars_conv.csv")});
    EXPECT_TRUE(QFileInfo(Home() + QStringLiteral("/Xml/mars.xml")).isFile());
}

} // namespace
} // namespace pivaro::testing
