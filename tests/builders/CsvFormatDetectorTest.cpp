/*
 * The tests write small CSV files into a temporary folder, have the detector read them, and check
 * the builder it chose, the error it threw and what it logged. One detector and one log serve a
 * whole test, so a test that loops over cases clears the log before a case and also shows that a
 * detector can be used again. An issuer is recognised from the first line of a file, and a refusal
 * must leave no builder behind. The last test hands the whole file to the chosen builder, to show
 * that detection leaves it ready to parse.
 */
#include "builders/CsvFormatDetector.h"
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "common/BuilderTestSupport.h"

namespace pivaro::testing {
namespace {

// None stands for a refusal: the parse error is thrown and there is no builder.
enum class Found { Amex, Bnp, None };

struct DetectionCase
{
    const char* what;
    // In this encoding é is the single byte E9, where the UTF-8 cases above it in the tests spend
    // two bytes on it.
    QByteArray firstLine; // Windows-1252 bytes
    Found found;
};

// Gives `first` followed by empty fields: `count` fields need count - 1 separators, so Fields("X",
// 3) is "X;;". A count of 1 or less gives `first` alone, and `first` must hold no ';' or the count
// is off.
QByteArray Fields(const char* first, int count)
{
    QByteArray line(first);
    for (int i = 1; i < count; ++i)
        line += ';';
    return line;
}

class CsvFormatDetectorTest : public ::testing::Test
{
protected:
    CsvFormatDetectorTest()
    {
        // The log is attached before any detection, so the very first message of a test is
        // recorded.
        listening = evts->Attach(&log);
        detector.SetLogEvts(evts);
    }

    // The path is the same for all contents, which lets the expected messages name releve.csv. A
    // second call in a test takes the place of the first file.
    QString Write(const QByteArray& bytes)
    {
        return WriteFile(QDir(dir.path()).filePath(QStringLiteral("releve.csv")), bytes);
    }
    // Detecte, giving the number of its failure (0: none) and its trace.
    qint32 Detect(const QString& file, QString* source = nullptr)
    {
        // The exception ends here as an optional. `source` is written only on failure, so after a
        // success the caller's string is as it was before.
        const std::optional<PivaroError> e = ErrorIfAny([&] { detector.Detecte(file); });
        if (e && source)
            *source = e->Source;
        return e ? e->Number : 0;
    }

    QTemporaryDir dir;
    RecordingLog log;
    std::shared_ptr<LogEvents> evts = std::make_shared<LogEvents>();
    CsvFormatDetector detector;
    // Declared last, hence destroyed first: the subscription ends while the log and the events it
    // refers to still exist.
    Subscription listening;
};

// A file saved as UTF-8 by another tool: its mark stands before the first
// field and "Numéro de fichier" holds two bytes for its é; the report says how it is read.
TEST_F(CsvFormatDetectorTest, Utf8FilesAreToldAsTheIssuersOwn)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool amex;
        // The third message of the log, after the start of the detection and the issuer found.
        const char* note;
    } cases[] = {
        {"AMEX after the mark",
         "\xef\xbb\xbf"
         "SEQUENCE_ID;DATE\r\n",
         true, "I Le fichier releve.csv est enregistré en UTF-8 (avec sa marque UTF-8) : il est lu en UTF-8."},
        {"BNP in UTF-8", "Num\xc3\xa9ro de fichier;Date\r\n", false,
         "I Le fichier releve.csv est enregistré en UTF-8 : il est lu en UTF-8."},
        {"BNP after the mark, LF alone", "\xef\xbb\xbfNum\xc3\xa9ro de fichier;Date\n", false,
         "I Le fichier releve.csv est enregistré en UTF-8 (avec sa marque UTF-8) : il est lu en UTF-8."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The messages are read by position below, so those of the case before must go.
        log.entries.clear();
        EXPECT_EQ(Detect(Write(c.bytes)), 0);
        const IReleveBuilderPtr builder = detector.GetReleveBuilder();
        // A cast to the wrong class gives null. The two checks together demand the right class and
        // also fail when there is no builder at all.
        EXPECT_EQ(std::dynamic_pointer_cast<AmexReleveBuilder>(builder) != nullptr, c.amex);
        EXPECT_EQ(std::dynamic_pointer_cast<BnpReleveBuilder>(builder) != nullptr, !c.amex);
        // Stops the test here when messages are missing, because the next checks read entries 1
        // and 2 without a bounds check.
        ASSERT_GE(log.Lines().size(), 3u);
        EXPECT_EQ(log.Lines()[1], c.amex ? "I Fichier Csv AMEX détecté." : "I Fichier Csv BNP détecté.");
        EXPECT_EQ(log.Lines()[2], c.note);
    }
}

TEST_F(CsvFormatDetectorTest, FirstLineTellsTheIssuer)
{
    // The cases pin the limits of the rules: the AMEX name is matched exactly and wins over the
    // field count, and 123 fields mean BNP while 122 and 124 do not.
    const DetectionCase cases[] = {
        {"AMEX header", "SEQUENCE_ID;DATE;NUMERO", Found::Amex},
        {"AMEX alone", "SEQUENCE_ID", Found::Amex},
        {"AMEX before the 123 fields", Fields("SEQUENCE_ID", 123), Found::Amex},
        {"BNP header", "Num\xe9ro de fichier;Date", Found::Bnp},
        {"BNP record of 123 fields", Fields("FIC01", 123), Found::Bnp},
        {"122 fields", Fields("FIC01", 122), Found::None},
        {"124 fields", Fields("FIC01", 124), Found::None},
        {"lower case", "sequence_id;DATE", Found::None},
        {"between quotes", "\"SEQUENCE_ID\";DATE", Found::None},
        {"leading blank", " SEQUENCE_ID;DATE", Found::None},
        {"BNP header without accent", "Numero de fichier;Date", Found::None},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.entries.clear();
        QString source;
        // The second line starts like an AMEX header in all cases, so a detector that looked past
        // the first line would wrongly accept the refused ones.
        const qint32 error = Detect(Write(c.firstLine + "\r\nSEQUENCE_ID;second line\r\n"), &source);
        // Read after a failure too. The detector is shared by the cases, so "122 fields" also
        // checks that the BNP builder of the case before it is gone.
        const IReleveBuilderPtr builder = detector.GetReleveBuilder();
        switch (c.found) {
            case Found::Amex:
                EXPECT_EQ(error, 0);
                EXPECT_TRUE(std::dynamic_pointer_cast<AmexReleveBuilder>(builder));
                // The whole log is compared, which also proves that no note on the encoding is
                // given for this file.
                EXPECT_EQ(log.Lines(), (std::vector<std::string>{"I Détection du format de releve.csv",
                                                                 "I Fichier Csv AMEX détecté."}));
                break;
            case Found::Bnp:
                EXPECT_EQ(error, 0);
                EXPECT_TRUE(std::dynamic_pointer_cast<BnpReleveBuilder>(builder));
                EXPECT_EQ(log.Lines(), (std::vector<std::string>{"I Détection du format de releve.csv",
                                                                 "I Fichier Csv BNP détecté."}));
                break;
            case Found::None:
                // A refusal shows twice, with two traces: the logged report starts in the parser's
                // callback, while the error that reaches the caller starts in Detecte and goes
                // through CsvParser.Parse.
                EXPECT_EQ(error, ErrorNumber::CsvParseFailed);
                EXPECT_FALSE(builder);
                EXPECT_EQ(log.Lines(), (std::vector<std::string>{"I Détection du format de releve.csv",
                                                                 "E Format de fichier CSV non reconnu. (515)"}));
                EXPECT_EQ(log.SourceOf(QStringLiteral("Format")),
                          QStringLiteral("CsvFormatDetector.myCsvParser__ReadLine (line 100)\r\nPivaro"));
                EXPECT_TRUE(source.startsWith(QStringLiteral("CsvFormatDetector.Detecte (line 60)\r\n"
                                                             "CsvParser.Parse (line 290)")))
                    << source.toStdString();
                break;
        }
        // Only error messages may carry a trace.
        for (const RecordingLog::Entry& e : log.entries) {
            if (e.level == 'I') {
                EXPECT_TRUE(e.source.isEmpty());
            }
        }
    }
}

TEST_F(CsvFormatDetectorTest, EmptyFileIsRefusedLikeAnUnknownOne)
{
    QString source;
    EXPECT_EQ(Detect(Write(QByteArray()), &source), ErrorNumber::CsvParseFailed);
    EXPECT_FALSE(detector.GetReleveBuilder());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"I Détection du format de releve.csv",
                                                     "E Format de fichier CSV non reconnu. (515)"}));
    // With no line to read, the thrown error starts at another place in Detecte than for an
    // unknown first line, though its number and the log are the same.
    EXPECT_TRUE(source.startsWith(QStringLiteral("CsvFormatDetector.Detecte (line 70)")));
    // The report's trace is the one of an unknown first line.
    EXPECT_EQ(log.SourceOf(QStringLiteral("Format de fichier")),
              QStringLiteral("CsvFormatDetector.myCsvParser__ReadLine (line 100)\r\nPivaro"));
}

TEST_F(CsvFormatDetectorTest, EmptyFirstLineFailsOnItsMissingField)
{
    // The first line has no field to look at, and the valid name on the second line does not help.
    // The log tells the index error, while the caller gets the same CsvParseFailed as for an
    // unknown issuer.
    EXPECT_EQ(Detect(Write("\r\nSEQUENCE_ID\r\n")), ErrorNumber::CsvParseFailed);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"I Détection du format de releve.csv",
                                                     "E L'indice n'appartient pas à la sélection (9)"}));
    EXPECT_TRUE(log.SourceOf(QStringLiteral("L'indice"))
                    .startsWith(QStringLiteral("CsvFormatDetector.myCsvParser__ReadLine (line 20)\r\n")));
}

TEST_F(CsvFormatDetectorTest, MissingFileFailsWithTheFileError)
{
    QString source;
    EXPECT_EQ(Detect(QDir(dir.path()).filePath(QStringLiteral("absent.csv")), &source), PlatformError::FileNotFound);
    // The start is logged and nothing else: a file error reaches the caller with its own number
    // and without a report on the format.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"I Détection du format de absent.csv"});
    EXPECT_TRUE(source.startsWith(QStringLiteral("CsvFormatDetector.Detecte (line 60)\r\nCsvParser.Parse (line 60)")))
        << source.toStdString();
}

TEST_F(CsvFormatDetectorTest, RefusedFileLeavesNoBuilderOfTheFileBefore)
{
    ASSERT_EQ(Detect(Write("SEQUENCE_ID\r\n")), 0);
    // Without a builder here, the last check would pass without proving anything.
    ASSERT_TRUE(detector.GetReleveBuilder());
    EXPECT_EQ(Detect(Write("AUTRE\r\n")), ErrorNumber::CsvParseFailed);
    EXPECT_FALSE(detector.GetReleveBuilder());
}

TEST_F(CsvFormatDetectorTest, ChosenBuilderReadsTheWholeFileAfterwards)
{
    TemporaryDatabase db;
    db.AddEmetteurEtCollectivite();
    const Line line = AmexLine();
    // The same transaction twice carries one invoice number, so the builder must make one invoice
    // with two lines of it.
    const QString file = Write(CsvBytes({kAmexHeader, line.Text(), line.Text()}));
    ASSERT_EQ(Detect(file), 0);

    // A log of its own keeps the messages of the parse apart from those of the detection.
    RecordingLog parseLog;
    const ParseOutcome out = ParseWith(*detector.GetReleveBuilder(), file, parseLog);
    ASSERT_TRUE(out.releve);
    // Must hold before the first invoice is dereferenced below.
    ASSERT_EQ(out.releve->Factures().Count(), 1);
    EXPECT_EQ((*out.releve->Factures().begin())->Lignes().size(), 2);
}

} // namespace
} // namespace pivaro::testing
