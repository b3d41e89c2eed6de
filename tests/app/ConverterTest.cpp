/*
 * Runs PivaroConverter on a temporary folder of statements and checks what it leaves: the report's
 * messages and traces, the names in the statement and XML folders, and the progress it announced.
 * A converted statement is renamed with the suffix "_conv" and its XML file takes its former name,
 * while a statement that fails keeps its name for the next run. Tests that step in during a run do
 * so from log or progress callbacks, which Convert calls as it works. Many expected texts are the
 * program's exact French messages and step numbers, so changing those in the converter means
 * changing them here.
 */
#include "app/ConversionFixtures.h"
#include "app/PivaroConverter.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"
#include "common/FaultConditions.h"
#include "common/SqliteTool.h"
#include "common/XmlCheck.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// The first line expected in a run's report, with the folder in place of %1.
const QString kSearch = QStringLiteral("[INFO] Recherche des fichiers CSV du dossier %1 à convertir.");

struct Report
{
    QString title;
    double value;
};

// A program folder with a reference database, a folder of statements, and a
// converter whose progress is recorded.
class ConverterTest : public ::testing::Test
{
protected:
    // The home folder is set before the converter is built, so that it works in the temporary
    // folder, where LogsDir expects the reports. The reference data lets the sample AMEX and BNP
    // statements convert without further preparation.
    void SetUp() override
    {
        qputenv("PIVARO_HOME", db.Folder().toLocal8Bit());
        AddReferenceData(db);
        csvDir = db.Folder() + QStringLiteral("/Releves");
        xmlDir = db.Folder() + QStringLiteral("/Xml");
        // Only the statement folder is made here; a test that wants an earlier PES file in place
        // makes xmlDir itself.
        ASSERT_TRUE(QDir().mkpath(csvDir));
        converter = std::make_unique<PivaroConverter>();
        converter->XmlFolder = xmlDir;
        listening = converter->ProgressEvt().Connect([this](const QString& title, double value) {
            progress.push_back({title, value});
        });
    }
    // The variable belongs to the whole process, so it must not outlive the folder it names.
    void TearDown() override { qunsetenv("PIVARO_HOME"); }

    // Writes a statement the converter can take up at once. The tests about waiting use WriteFile
    // instead, for a file that counts as just modified.
    void Write(const QString& name, const QByteArray& bytes)
    {
        WriteSettledFile(csvDir + QLatin1Char('/') + name, bytes);
    }
    // Reads the report of the latest run, since LogFilename changes with each one.
    QStringList Messages() const { return ReportMessages(converter->LogFilename()); }
    QString LogsDir() const { return db.Folder() + QStringLiteral("/Logs"); }
    QString TodayPrefix() const { return today.ReportPrefix(); }
    // Lists hidden files too, unlike FileNames, so that a temporary or backup file left behind by
    // a run makes the comparison fail.
    QStringList AllFilesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The progress reported without title: the run's start and end and the ends of the phases.
    std::vector<double> PhaseEnds() const
    {
        std::vector<double> values;
        for (const Report& r : progress)
            if (r.title.isEmpty())
                values.push_back(r.value);
        return values;
    }

    // Takes the date when the fixture is built, before any run, which lets Changed() tell
    // afterwards whether midnight has passed.
    DayAroundRun today;
    TemporaryDatabase db;
    QString csvDir;
    QString xmlDir;
    std::unique_ptr<PivaroConverter> converter;
    std::vector<Report> progress;
    // Declared last and so destroyed first, before the vector its callback fills and the converter
    // it listens to.
    Subscription listening;
};

// Neither file is a candidate: one already bears the suffix, the other is no CSV. Progress goes
// straight from 0 to 100, and a run with nothing to do counts as fully converted.
TEST_F(ConverterTest, FolderWithNothingNewToConvert)
{
    Write(QStringLiteral("releve_conv.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("notes.txt"), "texte");
    converter->Convert(csvDir);

    EXPECT_EQ(Messages(),
              QStringList({kSearch.arg(csvDir),
                           QStringLiteral("[INFO] Aucun nouveau fichier à convertir. Traitement terminé.")}));
    EXPECT_EQ(PhaseEnds(), (std::vector<double>{0, 100}));
    EXPECT_TRUE(converter->AllConverted());
    EXPECT_EQ(FileNames(xmlDir), QStringList());
}

// Without a suffix a converted statement could not be told from a new one, so the run takes them
// all as done and leaves the file alone.
TEST_F(ConverterTest, EmptySuffixMeansEveryFileIsConvertedAlready)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    converter->CsvSuffix.clear();
    converter->Convert(csvDir);

    EXPECT_EQ(Messages().last(), QStringLiteral("[INFO] Aucun nouveau fichier à convertir. Traitement terminé."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv")}));
}

// "b_CONV.csv" does not bear the suffix in its exact case, so it is converted and becomes
// "b_CONV_conv.csv". "c.CSV" is listed in spite of its capitals and ends up with a lower-case
// extension. The folder "d.csv" is not counted among the two files converted but still shows in
// the listing.
TEST_F(ConverterTest, ListingIgnoresCaseOfTheExtensionButNotOfTheSuffix)
{
    Write(QStringLiteral("a_conv.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("b_CONV.csv"), AmexStatement({QStringLiteral("F2")}));
    Write(QStringLiteral("c.CSV"), BnpStatement(QStringLiteral("F3")));
    ASSERT_TRUE(QDir().mkpath(csvDir + QStringLiteral("/d.csv"))); // a folder is no statement
    converter->Convert(csvDir);

    EXPECT_EQ(Messages().last(), QStringLiteral("[INFO] Conversion terminée avec succès. 2 fichiers convertis."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a_conv.csv"), QStringLiteral("b_CONV_conv.csv"),
                                              QStringLiteral("c_conv.csv"), QStringLiteral("d.csv")}));
    EXPECT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("b_CONV.xml"), QStringLiteral("c.xml")}));
}

TEST_F(ConverterTest, ThreeGoodFiles)
{
    Write(QStringLiteral("amex1.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}));
    Write(QStringLiteral("amex2.csv"), AmexStatement({QStringLiteral("F3")}));
    Write(QStringLiteral("bnp.csv"), BnpStatement(QStringLiteral("K1")));
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.first(), kSearch.arg(csvDir));
    // The five lines of the first file, then the first line of the second, which shows that the
    // files are handled one after the other in name order.
    EXPECT_EQ(messages.mid(1, 6),
              QStringList(
                  {QStringLiteral("[INFO] Détection du format de amex1.csv"),
                   QStringLiteral("[INFO] Fichier Csv AMEX détecté."), QStringLiteral("[INFO] Analyse du fichier..."),
                   QStringLiteral("[INFO] Production du XML..."), QStringLiteral("[INFO] Fichier amex1.csv converti."),
                   QStringLiteral("[INFO] Détection du format de amex2.csv")}));
    EXPECT_EQ(messages.last(), QStringLiteral("[INFO] Conversion terminée avec succès. 3 fichiers convertis."));
    EXPECT_TRUE(converter->AllConverted());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex1_conv.csv"), QStringLiteral("amex2_conv.csv"),
                                              QStringLiteral("bnp_conv.csv")}));
    const QStringList xml = FileNames(xmlDir);
    EXPECT_EQ(xml, QStringList({QStringLiteral("amex1.xml"), QStringLiteral("amex2.xml"), QStringLiteral("bnp.xml")}));
    for (const QString& name : xml)
        ExpectValidPesFile(xmlDir + QLatin1Char('/') + name);
    // A third of the run each, counted unrounded: 13.3, 33.3, 46.7, ...
    EXPECT_EQ(PhaseEnds(), (std::vector<double>{0, 13, 33, 47, 67, 80, 100, 100}));
}

// With a single file the reading covers 0 to 40 and the writing 40 to 100, so each titled report
// must fall on its own side of 40.
TEST_F(ConverterTest, ProgressNeverGoesBackAndStaysInsideEachPhase)
{
    Write(QStringLiteral("amex.csv"),
          AmexStatement({QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}));
    converter->Convert(csvDir);

    ASSERT_EQ(PhaseEnds(), (std::vector<double>{0, 40, 100, 100}));
    double last = 0;
    // Makes sure the reading phase was seen at all; without it the loop would also pass if no
    // report bore that title.
    bool parserReported = false;
    for (const Report& r : progress) {
        EXPECT_GE(r.value, last) << r.title.toStdString();
        last = r.value;
        EXPECT_EQ(r.value, static_cast<int>(r.value)) << "a whole number";
        if (r.title == QStringLiteral("Analyse fichier CSV")) {
            parserReported = true;
            EXPECT_LE(r.value, 40);
        } else if (!r.title.isEmpty()) {
            EXPECT_GE(r.value, 40) << r.title.toStdString();
        }
    }
    EXPECT_TRUE(parserReported);
}

struct ProgressCase
{
    int files;
    std::vector<double> phaseEnds; // without the first 0 and the final 100
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.files << " files"; }

class ConverterProgressTest : public ConverterTest, public ::testing::WithParamInterface<ProgressCase>
{};

TEST_P(ConverterProgressTest, SharesOfEachFile)
{
    // Numbers padded to three digits, as "releve007.csv", keep the order of the names equal to the
    // order of the numbers.
    for (int i = 0; i < GetParam().files; ++i)
        Write(QStringLiteral("releve%1.csv").arg(i, 3, 10, QLatin1Char('0')),
              AmexStatement({QStringLiteral("F%1").arg(i)}));
    converter->Convert(csvDir);

    // Puts back the opening 0 and the closing 100 that the cases leave out. The last file's own
    // 100 comes just before that closing one.
    std::vector<double> expected{0};
    expected.insert(expected.end(), GetParam().phaseEnds.begin(), GetParam().phaseEnds.end());
    expected.push_back(100);
    EXPECT_EQ(PhaseEnds(), expected);
    EXPECT_TRUE(converter->AllConverted());
}

// With eight files the first is read at 5 and done at 12.5, shown as 12. The second is read at
// 12.5 + 5 = 17.5, shown as 18, and done at 25.
INSTANTIATE_TEST_SUITE_P(FileCounts, ConverterProgressTest,
                         ::testing::Values(ProgressCase{1, {40, 100}},
                                           // 12.5 points a file: 5 and 7.5, halves to the even neighbour.
                                           ProgressCase{
                                               8, {5, 12, 18, 25, 30, 38, 42, 50, 55, 62, 68, 75, 80, 88, 92, 100}}));

// Past 100 files a file's share is less than a point: the bar still moves,
// each file's end within half a point of its exact place.
TEST_F(ConverterTest, ProgressMovesInARunOfMoreThanAHundredFiles)
{
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i)
        Write(QStringLiteral("releve%1.csv").arg(i, 3, 10, QLatin1Char('0')),
              AmexStatement({QStringLiteral("F%1").arg(i)}));
    converter->Convert(csvDir);

    const std::vector<double> ends = PhaseEnds();
    // Two values for each file, the end of its reading and its own end, plus the start and the end
    // of the run: 242 for 120 files.
    ASSERT_EQ(ends.size(), 2u * kFiles + 2);
    for (int file = 1; file <= kFiles; ++file) {
        SCOPED_TRACE("file " + std::to_string(file));
        // Index 0 is the start of the run, so file n has the end of its reading at 2n - 1 and its
        // own end at 2n.
        const double shown = ends.at(2 * file);
        EXPECT_EQ(shown, static_cast<int>(shown)) << "a whole number";
        EXPECT_LE(std::abs(shown - file * 100.0 / kFiles), 0.5);
        EXPECT_GE(shown, ends.at(2 * file - 1));
    }
    // Index 120 is the end of file 60, the middle of the run.
    EXPECT_EQ(ends.at(kFiles), 50);
    EXPECT_EQ(ends.back(), 100);
}

// The failure must give a single line with (515), without a second one numbered (513) for the same
// file. The file of unknown format keeps its name and gets no XML, while the other is converted.
TEST_F(ConverterTest, UnrecognisedFileIsReportedOnceAndTheRunGoesOn)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("inconnu.csv"), UnknownStatement());
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    EXPECT_EQ(messages.filter(QStringLiteral("(515)")),
              QStringList({QStringLiteral("[ERREUR] Format de fichier CSV non reconnu. (515)")}));
    EXPECT_EQ(messages.filter(QStringLiteral("(513)")), QStringList());
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    EXPECT_FALSE(converter->AllConverted());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_conv.csv"), QStringLiteral("inconnu.csv")}));
    EXPECT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("amex.xml")}));
}

// The statement does give a Siret for the unknown supplier, and the message asks for the address
// and the Rcs alone. The missing supplier stops the first file only, so the second still gets its
// XML and its new name.
TEST_F(ConverterTest, FileWithMissingSupplierFailsWithoutXmlAndTheNextIsConverted)
{
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1")}, QStringLiteral("Quincaillerie Moderne")));
    Write(QStringLiteral("b.csv"), AmexStatement({QStringLiteral("F2")}));
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Fournisseur Quincaillerie Moderne manquant.")));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "[ERREUR] Les données concernant le fournisseur Quincaillerie Moderne sont incomplètes. Veuillez compléter "
        "les informations suivantes le concernant : Adresse, Rcs.")));
    EXPECT_EQ(messages.filter(QStringLiteral("(513)")), QStringList());
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Fichier b.csv converti.")));
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a.csv"), QStringLiteral("b_conv.csv")}));
    EXPECT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("b.xml")}));
}

// Another program (the administration window, the sqlite3 tool) changes a
// supplier while a run goes from one file to the next: the next file reads it afresh.
TEST_F(ConverterTest, SupplierChangedBetweenTwoFilesOfARunIsReadAfresh)
{
    // The message is logged once the first file is done and before the second is read, so a change
    // made from inside the callback falls exactly between the two.
    class ChangeAfterFirstFile : public LogListener
    {
    public:
        explicit ChangeAfterFirstFile(QString file) : file_(std::move(file)) {}
        void LogInfo(const QString&, const QString& message) override
        {
            if (message == QStringLiteral("Fichier a.csv converti."))
                RunSqliteTool(file_, QStringLiteral("UPDATE TIERS SET TS_VILLE = 'Lyon' WHERE TS_TYPE = 24;"));
        }

    private:
        QString file_;
    } changer(db.File());
    // Declared after the listener, so it is destroyed before it.
    const Subscription changing = converter->LogEvts()->Attach(&changer);
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("b.csv"), AmexStatement({QStringLiteral("F2")}));
    converter->Convert(csvDir);

    // Stops the test here if a file is missing, since the two checks below read both.
    ASSERT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_TRUE(ReadFile(xmlDir + QStringLiteral("/a.xml")).contains("<Ville V=\"Paris\"/>"));
    const QByteArray second = ReadFile(xmlDir + QStringLiteral("/b.xml"));
    EXPECT_TRUE(second.contains("<Ville V=\"Lyon\"/>")) << second.toStdString();
}

// An empty file has no header to recognise, so it takes the path of an unknown format: one line
// with (515), no conversion counted, and its name kept.
TEST_F(ConverterTest, EmptyFileFailsAsUnrecognised)
{
    Write(QStringLiteral("vide.csv"), QByteArray());
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    EXPECT_EQ(messages.filter(QStringLiteral("(515)")).size(), 1);
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("vide.csv")}));
}

// The XML is written before the statement is renamed, so when the new name is taken the XML stays
// but the file counts as not converted. As the statement keeps its old name, the next run will
// convert it again.
TEST_F(ConverterTest, RenameOntoAnExistingFileKeepsTheXmlAndTheCsvName)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("releve_conv.csv"), AmexStatement({QStringLiteral("F0")}));
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] releve.csv ne peut pas être renommé en releve_conv.csv (un "
                                         "fichier de ce nom existe déjà) : son fichier PES ")
                          + QDir::toNativeSeparators(xmlDir + QStringLiteral("/releve.xml"))
                          + QStringLiteral(" est écrit, il sera converti à nouveau à la prochaine exécution. (58)")))
        << messages.join('\n').toStdString();
    // The trace goes from the outermost method to the innermost and quotes their step numbers, so
    // renumbering the steps in Convert or ConvertCsv changes this text.
    EXPECT_EQ(ReportTraces(converter->LogFilename()),
              QStringList({QStringLiteral("PivaroConverter.Convert (line 270)\r\n"
                                          "PivaroConverter.ConvertCsv (line 190)\r\nPivaro")}));
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv"), QStringLiteral("releve_conv.csv")}));
    EXPECT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("releve.xml")}));
}

// Two statements whose PES names differ only in letter case: on a share that
// ignores it (where the PES files often go) the second would replace the first
// one's PES file, so it is refused whatever the file system of the test.
struct XmlNameCase
{
    // Becomes part of the test's name through the generator below, so it may hold only letters,
    // digits and underscores and must differ from case to case.
    const char* name;
    const char* first; // converted first: the listing is sorted
    const char* second;
};

class SameXmlNameTest : public ConverterTest, public ::testing::WithParamInterface<XmlNameCase>
{};

TEST_P(SameXmlNameTest, SecondStatementIsRefusedAndOverwritesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names ignore letter case: the two statements cannot both exist";
#endif
    const QString first = QString::fromUtf8(GetParam().first);
    const QString second = QString::fromUtf8(GetParam().second);
    Write(first, AmexStatement({QStringLiteral("F1")}));
    Write(second, BnpStatement(QStringLiteral("K1")));
    converter->Convert(csvDir);

    // Dropping four characters removes the extension in either case, ".CSV" or ".csv".
    const QString firstXml = first.chopped(4) + QStringLiteral(".xml");
    const QStringList messages = Messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Le fichier %1 vient d'être écrit pour un autre "
                                                 "relevé de ce dossier : %2 n'est pas converti. Renommez-le, "
                                                 "puis relancez la conversion. (58)")
                                      .arg(second.chopped(4) + QStringLiteral(".xml"), second)))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    // Sorted because the listing is: in the first case "releve.csv" comes before
    // "releve_conv.csv", as the dot sorts before the underscore, although it is built second here.
    QStringList expected({first.chopped(4) + QStringLiteral("_conv.csv"), second});
    expected.sort();
    EXPECT_EQ(FileNames(csvDir), expected);
    EXPECT_EQ(AllFilesIn(xmlDir), QStringList({firstXml}));
    // The second statement is a BNP one whose number would begin with "RB", so this number proves
    // that the first one's content is intact.
    EXPECT_TRUE(ReadFile(xmlDir + QLatin1Char('/') + firstXml)
                    .contains("<NumeroReleve V=\"AX0042")); // still the AMEX statement
}

INSTANTIATE_TEST_SUITE_P(Names, SameXmlNameTest,
                         ::testing::Values(XmlNameCase{"ExtensionCase", "releve.CSV", "releve.csv"},
                                           XmlNameCase{"NameCase", "Releve.csv", "releve.csv"}),
                         [](const ::testing::TestParamInfo<XmlNameCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder the user may not list is a failure of the run, not "nothing new".
TEST_F(ConverterTest, FolderThatCannotBeReadEndsTheRunOnAFatalError)
{
    if (RanElsewhere(UnprivilegedUser()))
        return;
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    // Without the read right the folder can still be entered but not listed, which is the failure
    // wanted here.
    ASSERT_TRUE(QFile::setPermissions(csvDir, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Some users, such as root, read the folder whatever its rights; the run would then find the
    // statement and prove nothing, so the test is skipped instead.
    const bool enforced = !QFileInfo(csvDir + QLatin1Char('/')).isReadable();
    if (enforced)
        converter->Convert(csvDir);
    // Given back before any check or skip can leave the test, so that the temporary folder can be
    // listed and removed again.
    QFile::setPermissions(csvDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!enforced)
        GTEST_SKIP() << "permissions are not enforced for this user";

    EXPECT_FALSE(converter->AllConverted());
    const QStringList messages = Messages();
    // The search line, the error and the closing line, and no "nothing new" message. It is an
    // ASSERT because the entries are read by index just after.
    ASSERT_EQ(messages.size(), 3) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.at(1), QStringLiteral("[ERREUR] Permission refusée (70)"));
    EXPECT_EQ(messages.at(2),
              QStringLiteral("[ATTENTION] Une erreur fatale est survenue. Le traitement a été interrompu."));
    EXPECT_EQ(ReportTraces(converter->LogFilename()),
              QStringList({QStringLiteral("PivaroConverter.Convert (line 110)\r\nPivaro")}));
}

struct NumberingCase
{
    std::vector<const char*> existing; // run numbers of today's reports, or whole names
    const char* expected;
};
void PrintTo(const NumberingCase& c, std::ostream* os)
{
    pivaro::testing::PrintCaseTexts(c.existing, os);
    *os << " -> " << c.expected;
}

class ReportNumberTest : public ConverterTest, public ::testing::WithParamInterface<NumberingCase>
{};

TEST_P(ReportNumberTest, NextNumberAfterTheLargest)
{
    // Turns an entry of the case into a path. Three characters are a run number, so "007" becomes
    // today's "RAPPORT_" name ending in "007.LOG"; anything longer is a whole name, in which
    // "{today}" stands for the prefix of the day.
    const auto pathOf = [this](const char* existing) {
        QString name = QString::fromUtf8(existing).replace(QStringLiteral("{today}"), TodayPrefix());
        if (name.size() == 3)
            name = TodayPrefix() + name + QStringLiteral(".LOG");
        return LogsDir() + QLatin1Char('/') + name;
    };
    ASSERT_TRUE(QDir().mkpath(LogsDir()));
    for (const char* existing : GetParam().existing)
        WriteFile(pathOf(existing), "ancien rapport");
    // The statement folder is empty: even a run with nothing to convert writes a report, which is
    // all this test needs.
    converter->Convert(csvDir);
    // A run after midnight would number its report among those of another day, so the expected
    // name would no longer apply.
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_EQ(converter->LogFilename(), QDir::toNativeSeparators(LogsDir()) + QDir::separator() + TodayPrefix()
                                            + QString::fromUtf8(GetParam().expected) + QStringLiteral(".LOG"));
    // Older reports are left as they were.
    for (const char* existing : GetParam().existing) {
        SCOPED_TRACE(existing);
        EXPECT_EQ(ReadFile(pathOf(existing)), QByteArray("ancien rapport"));
    }
}

// The number follows the largest of the day and does not fill gaps: 001 and 007 lead to 008. A
// report of 2001 numbered 050 does not count, so 002 leads to 003. A name counts only if exactly
// three digits stand between the prefix and ".LOG", which is why "{today}0042.LOG" and "{today}999
// - Copie.LOG" leave the next number at 004.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReportNumberTest,
    ::testing::Values(NumberingCase{{}, "001"}, NumberingCase{{"001", "002", "003", "004", "005"}, "006"},
                      NumberingCase{{"001", "007"}, "008"}, NumberingCase{{"RAPPORT_2001-01-01_050.LOG", "002"}, "003"},
                      NumberingCase{{"notes.txt", "998"}, "999"},
                      // Names of the day that are not reports: copies, other numbers.
                      NumberingCase{{"003", "{today}abc.LOG", "{today}001 - Copie.LOG", "{today}999 - Copie.LOG",
                                     "{today}0042.LOG", "{today}12.LOG", "{today}-01.LOG", "{today}005.LOG.bak"},
                                    "004"}));

// A report whose name is all in lower case still counts, so number 004 leads to 005.
TEST_F(ConverterTest, ReportNamesIgnoreLetterCase)
{
    ASSERT_TRUE(QDir().mkpath(LogsDir()));
    WriteFile(LogsDir() + QLatin1Char('/') + TodayPrefix().toLower() + QStringLiteral("004.log"), "x");
    converter->Convert(csvDir);
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_TRUE(converter->LogFilename().endsWith(TodayPrefix() + QStringLiteral("005.LOG")));
}

TEST_F(ConverterTest, ReportNameTakenMeanwhileGoesToTheNextNumber)
{
    // Not a report file, so not counted; but the name is taken, as by a run started at the same moment.
    ASSERT_TRUE(QDir().mkpath(LogsDir() + QLatin1Char('/') + TodayPrefix() + QStringLiteral("001.LOG")));
    // The numbering ignores the folder and settles on 001, but a report cannot be created under
    // that name, so the run goes on to 002 instead of failing.
    converter->Convert(csvDir);
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_TRUE(converter->LogFilename().endsWith(TodayPrefix() + QStringLiteral("002.LOG")))
        << converter->LogFilename().toStdString();
    // The search line and the one saying there is nothing new: the name already taken leaves no
    // trace in the report.
    EXPECT_EQ(Messages().size(), 2);
}

// Numbers have three digits, so nothing can follow 999. The error leaves Convert itself, as there
// is no report to write it to, and it comes before the statement is touched.
TEST_F(ConverterTest, LastReportOfTheDayRefusesToStart)
{
    ASSERT_TRUE(QDir().mkpath(LogsDir()));
    const QString last = LogsDir() + QLatin1Char('/') + TodayPrefix() + QStringLiteral("999.LOG");
    WriteFile(last, "dernier");
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    const PivaroError e = CatchError([&] { converter->Convert(csvDir); });
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_TRUE(e.Description.contains(QStringLiteral("999"))) << e.Description.toStdString();
    EXPECT_TRUE(e.Source.startsWith(QStringLiteral("PivaroConverter.Convert (line 60)\r\n"
                                                   "PivaroConverter.GetNewLogFilename (line 120)")))
        << e.Source.toStdString();
    EXPECT_EQ(FileNames(LogsDir()), QStringList({TodayPrefix() + QStringLiteral("999.LOG")}));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv")}));
}

TEST_F(ConverterTest, OutputFolderThatCannotBeMadeStopsTheRunBeforeTheReport)
{
    // A plain file stands where a parent folder is needed, so the output folder cannot be created,
    // whatever the user's rights.
    WriteFile(db.Folder() + QStringLiteral("/fichier"), "x");
    converter->XmlFolder = db.Folder() + QStringLiteral("/fichier/Xml");
    const PivaroError e = CatchError([&] { converter->Convert(csvDir); });
    EXPECT_TRUE(e.Source.startsWith(QStringLiteral("PivaroConverter.Convert (line 50)\r\n"))) << e.Source.toStdString();
    // Also holds if the Logs folder does not exist, since a missing folder lists as empty.
    EXPECT_EQ(FileNames(LogsDir()), QStringList());
}

// The first run renames the statement, so the second finds nothing new. Its report takes another
// name, and the first report still ends with the conversion's success.
TEST_F(ConverterTest, EachRunWritesItsOwnReport)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    converter->Convert(csvDir);
    const QString first = converter->LogFilename();
    converter->Convert(csvDir);

    EXPECT_NE(converter->LogFilename(), first);
    EXPECT_EQ(ReportMessages(first).last(),
              QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
    EXPECT_EQ(Messages().last(), QStringLiteral("[INFO] Aucun nouveau fichier à convertir. Traitement terminé."));
}

// A statement that changes while it is converted (still being copied, touched
// by another program): the file fails, its new PES file goes and an older one
// is put back as it was, and the statement keeps its name for the next run.
struct ChangeCase
{
    const char* name;
    const char* when; // the progress title or report message at which the change is made
    bool appends;     // appends an invoice line; otherwise only its modification time changes
};
void PrintTo(const ChangeCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

// The fixture is its own log listener. Messages and progress titles both end up in At, so a case
// can name a moment of either kind.
class ConverterChangeTest : public ConverterTest, public ::testing::WithParamInterface<ChangeCase>, public LogListener
{
protected:
    void LogInfo(const QString&, const QString& message) override { At(message); }
    void At(const QString& moment)
    {
        // The change is made once, even if the same title is reported several times during a
        // phase.
        if (changed || moment != QString::fromUtf8(GetParam().when))
            return;
        changed = true;
        QFile file(statement);
        if (GetParam().appends) {
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(AmexStatement({QStringLiteral("F9")}).split('\n').at(1) + '\n');
        } else {
            // Opening for reading and writing keeps the content, so setting the time one hour back
            // is the only difference the converter can notice.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
    }

    QString statement;
    bool changed = false;
};

TEST_P(ConverterChangeTest, StatementChangedDuringItsConversionWaitsForTheNextRun)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}));
    Write(QStringLiteral("suivant.csv"), AmexStatement({QStringLiteral("F3")}));
    statement = csvDir + QStringLiteral("/releve.csv");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    // Stands for the file of an earlier conversion, which must come back byte for byte when the
    // new one is given up.
    WriteFile(xmlDir + QStringLiteral("/releve.xml"), "PES d'une conversion précédente");
    const Subscription onLog = converter->LogEvts()->Attach(this);
    const Subscription onProgress =
        converter->ProgressEvt().Connect([this](const QString& title, double) { At(title); });
    converter->Convert(csvDir);

    // If the moment never came, the run would have been an ordinary one and the checks below would
    // fail for a misleading reason.
    ASSERT_TRUE(changed);
    const QStringList messages = Messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Le fichier releve.csv a été modifié pendant sa conversion : "
                                                 "il sera converti au prochain passage. (518)")))
        << messages.join('\n').toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral("[INFO] Fichier releve.csv converti.")));
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv"), QStringLiteral("suivant_conv.csv")}));
    EXPECT_EQ(ReadFile(xmlDir + QStringLiteral("/releve.xml")), QByteArray("PES d'une conversion précédente"));
    // Hidden files are included, so neither a half-written XML nor a put-aside copy of the older
    // one may remain beside the two expected files.
    EXPECT_EQ(AllFilesIn(xmlDir), QStringList({QStringLiteral("releve.xml"), QStringLiteral("suivant.xml")}));
}

// The cases change the statement while it is read, between reading and writing, and while its XML
// is being written. The touched one shows that a new modification time is enough, even with the
// same content.
INSTANTIATE_TEST_SUITE_P(Moments, ConverterChangeTest,
                         ::testing::Values(ChangeCase{"GrowsWhileRead", "Analyse fichier CSV", true},
                                           ChangeCase{"GrowsBeforeItsXml", "Production du XML...", true},
                                           ChangeCase{"TouchedBeforeItsXml", "Production du XML...", false},
                                           ChangeCase{"GrowsWhileItsXmlIsWritten", "Construction du fichier XML...",
                                                      true}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// The counterpart of the test above with no earlier XML to put back: the folder must end up empty,
// hidden files included. The line end appended adds no invoice, yet it counts as a change.
TEST_F(ConverterTest, StatementChangedWithoutAnOlderXmlLeavesNone)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    struct Appender : LogListener
    {
        QString path;
        void LogInfo(const QString&, const QString& message) override
        {
            if (message != QStringLiteral("Production du XML..."))
                return;
            QFile file(path);
            if (file.open(QIODevice::Append))
                file.write("\r\n");
        }
    } appender;
    appender.path = csvDir + QStringLiteral("/releve.csv");
    const Subscription onLog = converter->LogEvts()->Attach(&appender);
    converter->Convert(csvDir);

    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv")}));
    EXPECT_EQ(AllFilesIn(xmlDir), QStringList());
    // The change is detected at step 185 of ConvertCsv, before the step 190 at which a failed
    // rename is reported, so the statement has not been renamed yet.
    EXPECT_EQ(ReportTraces(converter->LogFilename()),
              QStringList({QStringLiteral("PivaroConverter.Convert (line 270)\r\n"
                                          "PivaroConverter.ConvertCsv (line 185)\r\nPivaro")}));
}

// ---- Stopping a run ----

struct StopCase
{
    const char* name;
    const char* when;       // the message or progress title at which the stop is asked
    QStringList statements; // the folder's statements after the run
    const char* trace;      // of the stop's report line
    int converted;
};
void PrintTo(const StopCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

// Asks for the stop from inside the run, at the message or progress title the case names, as a
// click on a stop button would.
class ConverterStopTest : public ConverterTest, public ::testing::WithParamInterface<StopCase>, public LogListener
{
protected:
    void LogInfo(const QString&, const QString& message) override { At(message); }
    void At(const QString& moment)
    {
        if (moment == QString::fromUtf8(GetParam().when))
            converter->Stop().Request();
    }
};

TEST_P(ConverterStopTest, StoppedRunLeavesTheFileUnderWayAndTheNextOnesAsTheyWere)
{
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}));
    Write(QStringLiteral("b.csv"), AmexStatement({QStringLiteral("F3")}));
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    WriteFile(xmlDir + QStringLiteral("/a.xml"), "PES d'une conversion précédente");
    // If this request were kept, the run would end before its first file and the case that expects
    // one conversion would fail.
    converter->Stop().Request(); // asked before the run: forgotten when it starts
    const Subscription onLog = converter->LogEvts()->Attach(this);
    const Subscription onProgress =
        converter->ProgressEvt().Connect([this](const QString& title, double) { At(title); });
    converter->Convert(csvDir);

    const QStringList messages = Messages();
    EXPECT_EQ(messages.filter(QStringLiteral("(519)")),
              QStringList(QStringLiteral("[ERREUR] La conversion a été arrêtée à la demande de l'utilisateur. (519)")));
    // The second statement must not be mentioned at all: the run ends before it is even examined.
    EXPECT_EQ(messages.filter(QStringLiteral("b.csv")), QStringList()) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. %1 fichier(s) converti(s) sur 2.")
                  .arg(GetParam().converted));
    EXPECT_FALSE(converter->AllConverted());
    EXPECT_EQ(FileNames(csvDir), GetParam().statements);
    EXPECT_TRUE(ReportTraces(converter->LogFilename()).contains(QString::fromUtf8(GetParam().trace)))
        << ReportTraces(converter->LogFilename()).join('\n').toStdString();
    // When the first file was converted its new XML has rightly replaced the older one, so the old
    // content is expected only if the stop came before.
    if (GetParam().converted == 0) {
        EXPECT_EQ(ReadFile(xmlDir + QStringLiteral("/a.xml")), QByteArray("PES d'une conversion précédente"));
    }
    EXPECT_FALSE(QFileInfo::exists(xmlDir + QStringLiteral("/b.xml")));
}

// A stop during the reading is noticed inside CsvParser.Parse and passes through ConvertCsv, so
// the trace names all three methods. A stop between two files is noticed by Convert itself, and
// the first file remains converted.
INSTANTIATE_TEST_SUITE_P(
    Moments, ConverterStopTest,
    ::testing::Values(StopCase{"WhileTheFirstFileIsRead",
                               "Analyse fichier CSV",
                               {QStringLiteral("a.csv"), QStringLiteral("b.csv")},
                               "PivaroConverter.Convert (line 270)\r\nPivaroConverter.ConvertCsv (line 110)\r\n"
                               "CsvParser.Parse (line 115)\r\nPivaro",
                               0},
                      StopCase{"AfterTheFirstFile",
                               "Fichier a.csv converti.",
                               {QStringLiteral("a_conv.csv"), QStringLiteral("b.csv")},
                               "PivaroConverter.Convert (line 250)\r\nPivaro",
                               1}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A stop asked while the run waits for a statement still being written ends
// the run at once, not when the statement settles; the statement keeps its name.
TEST_F(ConverterTest, StopWhileAStatementSettlesEndsTheRunAtOnce)
{
    // Long enough that a run which ignored the stop would wait 20 seconds for the file to settle,
    // well past the 10 seconds allowed below.
    converter->QuietTime = std::chrono::seconds(20);
    converter->SettleLimit = std::chrono::seconds(60);
    // Written with WriteFile so that it counts as just modified and the run has to wait for it.
    WriteFile(csvDir + QStringLiteral("/recent.csv"), AmexStatement({QStringLiteral("F1")}));
    // The message that announces the wait triggers the stop, so the request is certain to arrive
    // once the run is about to wait.
    struct StopWhenWaiting : LogListener
    {
        PivaroConverter* converter = nullptr;
        void LogInfo(const QString&, const QString& message) override
        {
            if (message.contains(QStringLiteral("attente de la fin de son écriture")))
                converter->Stop().Request();
        }
    } listener;
    listener.converter = converter.get();
    const Subscription onLog = converter->LogEvts()->Attach(&listener);
    // A steady clock, so that a change of the system's time cannot distort the measure.
    const auto started = std::chrono::steady_clock::now();
    converter->Convert(csvDir);

    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    const QStringList messages = Messages();
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] La conversion a été arrêtée à la demande de l'utilisateur. (519)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("recent.csv")}));
    EXPECT_FALSE(QFileInfo::exists(xmlDir + QStringLiteral("/recent.xml")));
}

// A statement that keeps growing past the limit is left for the next run; one
// that stops growing is converted whole. The times are shortened for the test.
TEST_F(ConverterTest, StatementStillWrittenPastTheLimitIsLeftForTheNextRun)
{
    // The writer below adds a line about every 100 ms, so the file is not left alone for the 300
    // ms that would count as settled, and the limit of 1.5 seconds is reached.
    converter->QuietTime = std::chrono::milliseconds(300);
    converter->SettleLimit = std::chrono::milliseconds(1500);
    Write(QStringLiteral("fini.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString growing = csvDir + QStringLiteral("/encours.csv");
    WriteFile(growing, AmexStatement({QStringLiteral("F2")}));
    // Shared by the test and the writing thread, hence atomic.
    std::atomic<bool> stop = false;
    std::thread copy([&] {
        const QByteArray line = AmexStatement({QStringLiteral("F3")}).split('\n').at(1) + '\n';
        QFile file(growing);
        if (!file.open(QIODevice::Append))
            return;
        while (!stop) {
            file.write(line);
            // Sends the line to the file at once; kept in QFile's buffer, it would not show as a
            // change and the statement could seem settled.
            file.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    converter->Convert(csvDir);
    // The writer goes on until Convert has returned, so the file is still growing when the run
    // gives it up. Joining comes next because the thread uses local variables of this test by
    // reference.
    stop = true;
    copy.join();

    const QStringList messages = Messages();
    EXPECT_TRUE(messages.contains(
        QStringLiteral("[INFO] Le fichier encours.csv vient d'être modifié : attente de la fin de son écriture.")));
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "[ATTENTION] Le fichier encours.csv est encore en cours d'écriture : il sera converti au prochain passage.")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    // The settled statement is converted in the same run; the growing one keeps its name and
    // leaves nothing in the XML folder.
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("encours.csv"), QStringLiteral("fini_conv.csv")}));
    EXPECT_EQ(AllFilesIn(xmlDir), QStringList({QStringLiteral("fini.xml")}));
}

} // namespace

// The PES file is written while the statement is read: a statement that
// fails after its first invoices were written leaves no part of its file, and
// the file of an earlier conversion as it was.
struct LateFailureCase
{
    const char* name;
    const char* column; // "Fournisseur": an unknown supplier; "TotalTTC": a malformed amount
    const char* value;
};
void PrintTo(const LateFailureCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class ConverterLateFailureTest : public ConverterTest, public ::testing::WithParamInterface<LateFailureCase>
{};

// Three good invoices come before the faulty fourth, so the failure strikes when part of the new
// XML may already have been written.
TEST_P(ConverterLateFailureTest, LeavesTheEarlierPesFileAndNoOther)
{
    QStringList lines{kAmexHeader};
    for (int i = 1; i <= 4; ++i) {
        Line line = AmexLine();
        line.Set(AmexColumn::Numero, "AX0042")
            .Set(AmexColumn::Fournisseur, kKnownSupplier)
            .Set(AmexColumn::NumFacture, QStringLiteral("F%1").arg(i))
            .Set(AmexColumn::Siret, "41235678900027");
        // Replaces a single field of the last invoice. The column comes as text in the case and is
        // matched here: "Fournisseur" selects the supplier, any other text the amount.
        if (i == 4)
            line.Set(QString::fromUtf8(GetParam().column) == QStringLiteral("Fournisseur") ? AmexColumn::Fournisseur
                                                                                           : AmexColumn::TotalTTC,
                     GetParam().value);
        lines.append(line.Text());
    }
    Write(QStringLiteral("releve.csv"), CsvBytes(lines));
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    WriteFile(xmlDir + QStringLiteral("/releve.xml"), "PES d'une conversion précédente");
    converter->Convert(csvDir);

    EXPECT_FALSE(converter->AllConverted());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv")}));
    EXPECT_EQ(ReadFile(xmlDir + QStringLiteral("/releve.xml")), QByteArray("PES d'une conversion précédente"));
    // Includes hidden files, so an abandoned temporary XML would show up next to the earlier file.
    EXPECT_EQ(AllFilesIn(xmlDir), QStringList({QStringLiteral("releve.xml")}));
}

// One failure comes from the reference data, a supplier it does not hold, and the other from the
// statement itself, where "1.5" is refused as an amount. Both must leave the folders in the same
// state.
INSTANTIATE_TEST_SUITE_P(Causes, ConverterLateFailureTest,
                         ::testing::Values(LateFailureCase{"UnknownSupplier", "Fournisseur", "Quincaillerie Moderne"},
                                           LateFailureCase{"MalformedAmount", "TotalTTC", "1.5"}),
                         [](const ::testing::TestParamInfo<LateFailureCase>& info) {
                             return std::string(info.param.name);
                         });
