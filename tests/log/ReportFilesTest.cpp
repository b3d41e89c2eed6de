/*
 * Checks how report files are named, listed and summed up in one status message. The name carries
 * the day and a run number, and the list accepts only names of that form. The status is the third
 * tab-separated field of the last line: StatusOfText takes it from a text, Status from a
 * Windows-1252 file, and the file tests hold the two to the same answer.
 */
#include "log/ReportFiles.h"
#include "base/Windows1252.h"
#include "common/ErrorExpectations.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// The text and the expected status are UTF-8 and are decoded before the call; `what` only names
// the case in a failure message.
struct StatusCase
{
    const char* what;
    const char* text;
    const char* status;
};

// The fields are split at each tab, empty ones included. A trace line such as
// "\t\t\t\tSource:\tPivaro" therefore has an empty third field and gives an empty status, as do a
// line with fewer than three fields and a text without a line feed.
const StatusCase kCases[] = {
    {"the message of the last line", "09:00:01\t[INFO]      \tFormat AMEX.\r\n09:00:02\t[INFO]      \tFin.\r\n",
     "Fin."},
    {"a one-line report", "09:00:02\t[ATTENTION] \tDes erreurs sont survenues.\r\n", "Des erreurs sont survenues."},
    {"a last line that is a trace", "09:00:01\t[ERREUR]    \tFichier introuvable (53)\r\n\t\t\t\tSource:\tPivaro\r\n",
     ""},
    {"the last line of a longer trace",
     "09:00:01\t[ERREUR]    \tX (515)\r\n\t\t\t\tSource:\tA (line 10)\r\n\t\t\t\t\tPivaro\r\n", ""},
    {"no line feed at all", "09:00:01\t[INFO]      \tFin.", ""},
    {"an empty file", "", ""},
    {"a line with two fields", "a\r\n09:00:01\tFin.\r\n", ""},
    {"only the third field, not the tabs after it", "09:00:01\t[INFO]      \tA\tB\r\n", "A"},
    // Only CR LF is dropped from the end of the line.
    {"a bare line feed", "09:00:01\t[INFO]      \tFin.\n", "Fin.\n"},
    // Without a final line feed, the line taken runs from the feed before the last one to the end.
    {"text after the last feed", "x\r\n09:00:01\t[INFO]      \tFin.\r\nsuite\tsans\tfin", "Fin.\r\nsuite"},
    {"one feed, then more text", "09:00:01\t[INFO]      \tDébut\r\nsuite", "Début\r\nsuite"},
};

TEST(ReportNames, CarryTheDayAndTheRunNumber)
{
    const QDate day(2024, 3, 1);
    EXPECT_EQ(ReportFiles::FileName(day, 7), QStringLiteral("RAPPORT_2024-03-01_007.LOG"));
    // A name that is no report of `day` gives 0, so 0 cannot serve as a run number. Letter case is
    // ignored, but the day must match, the number must have exactly three digits and nothing may
    // stand before or after the name.
    const struct
    {
        const char* name;
        int number; // as a report of `day`
    } cases[] = {{"RAPPORT_2024-03-01_007.LOG", 7},         {"rapport_2024-03-01_999.log", 999},
                 {"RAPPORT_2024-03-02_007.LOG", 0},         {"RAPPORT_2024-03-01_07.LOG", 0},
                 {"RAPPORT_2024-03-01_0007.LOG", 0},        {"RAPPORT_2024-03-01_abc.LOG", 0},
                 {"RAPPORT_2024-03-01_001 - Copie.LOG", 0}, {"xRAPPORT_2024-03-01_001.LOG", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportFiles::RunNumber(QString::fromUtf8(c.name), day), c.number) << c.name;
}

// The list holds exactly what the numbering counts, whatever the day.
TEST(ReportNames, ListHoldsOnlyReports)
{
    QTemporaryDir dir;
    for (const char* name : {"RAPPORT_2024-03-02_001.LOG", "rapport_2023-12-31_004.log",
                             "RAPPORT_2024-03-01_001 - Copie.LOG", "notes.log", "RAPPORT_2024-03-01_001.txt"})
        WriteFile(dir.filePath(QString::fromUtf8(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("RAPPORT_2024-03-03_001.LOG"))); // a folder is none
    // The entries are bare file names in their own letter case, with the 2024 report before the
    // 2023 one. Neither the copy nor the folder with a valid name gets in.
    EXPECT_EQ(ReportFiles::List(dir.path()), QStringList({QStringLiteral("RAPPORT_2024-03-02_001.LOG"),
                                                          QStringLiteral("rapport_2023-12-31_004.log")}));
    // A folder that does not exist gives an empty list and no error.
    EXPECT_EQ(ReportFiles::List(dir.filePath(QStringLiteral("absent"))), QStringList());
}

TEST(ReportStatus, IsTheMessageOfTheLastLine)
{
    for (const StatusCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportFiles::StatusOfText(QString::fromUtf8(c.text)), QString::fromUtf8(c.status));
    }
}

class ReportFileStatus : public ::testing::Test
{
protected:
    // Each call writes to the same path, so a test that writes twice replaces its earlier report.
    QString Write(const QByteArray& bytes) { return WriteFile(dir.filePath(QStringLiteral("RAPPORT.LOG")), bytes); }
    QTemporaryDir dir;
};

TEST_F(ReportFileStatus, ReadsTheFileInWindows1252)
{
    // The literal is Unicode; encoding it makes each "é" the single byte a report holds, which a
    // UTF-8 reader would not decode.
    const QString file = Write(Windows1252::Encode(
        QStringLiteral("10:00:00\t[INFO]      \tConversion terminée avec succès. 1 fichiers convertis.\r\n")));
    EXPECT_EQ(ReportFiles::Status(file), QStringLiteral("Conversion terminée avec succès. 1 fichiers convertis."));
}

TEST_F(ReportFileStatus, LongReportsAndLongLastLinesGiveTheSameStatusAsTheWholeText)
{
    // Three shapes that defeat a reader looking only at a short stretch at the end of the file:
    // nearly 99,000 bytes of short lines, a last line of more than 20,000 bytes, and a long text
    // after the only line feed.
    QByteArray manyLines;
    for (int i = 0; i < 2000; ++i)
        manyLines += "10:00:00\t[INFO]      \tFichier " + QByteArray::number(i) + ".csv converti.\r\n";
    const QByteArray longLast = "a\r\n10:00:00\t[INFO]      \t" + QByteArray(20000, 'x') + "\r\n";
    // With a single line feed the line taken starts at the beginning of the file. Its fields are
    // the y's, the CR LF and the z's together, then "b", then "c", so the status is "c" although
    // the text is over 18,000 bytes long.
    const QByteArray longNoFeed = QByteArray(9000, 'y') + "\r\n" + QByteArray(9000, 'z') + "\tb\tc";
    for (const QByteArray& bytes : {manyLines, longLast, longNoFeed}) {
        SCOPED_TRACE(bytes.size());
        // The result from the file must equal that from the whole decoded text, however much of
        // the file Status reads.
        EXPECT_EQ(ReportFiles::Status(Write(bytes)), ReportFiles::StatusOfText(Windows1252::Decode(bytes)));
    }
    // Fixed answers as well, since the comparison above would also pass if both functions were
    // wrong in the same way. The loop counts from 0, so the last of 2000 files is number 1999.
    EXPECT_EQ(ReportFiles::Status(Write(manyLines)), QStringLiteral("Fichier 1999.csv converti."));
    EXPECT_EQ(ReportFiles::Status(Write(longNoFeed)), QStringLiteral("c"));
}

TEST_F(ReportFileStatus, MissingFileIsFileNotFound)
{
    const PivaroError e = CatchError([&] { ReportFiles::Status(dir.filePath(QStringLiteral("absent.LOG"))); });
    // A missing file is an error, unlike an empty one, whose status is an empty text.
    EXPECT_EQ(e.Number, PlatformError::FileNotFound);
}

} // namespace
