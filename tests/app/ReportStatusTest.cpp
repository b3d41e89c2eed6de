/*
 * Checks how a report's status is taken from its text, then from a file on disk. The table of
 * short texts fixes the parsing rule on ReportStatusOfText. The file tests then use that function
 * as the reference for GetReportStatus, adding the encoding, large sizes and a missing file.
 */
#include "app/ReportStatus.h"
#include "base/Windows1252.h"
#include "common/ErrorExpectations.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

struct StatusCase
{
    const char* what;
    const char* text;
    const char* status;
};

// The status is the third tab-separated field of the last line: "09:00:02", "[INFO]" and "Fin."
// give "Fin.". A trace line starts with four tabs, so its third field is empty and so is the
// status. A text without a line feed has no status either.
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

TEST(ReportStatus, IsTheMessageOfTheLastLine)
{
    for (const StatusCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportStatusOfText(QString::fromUtf8(c.text)), QString::fromUtf8(c.status));
    }
}

class ReportFileStatus : public ::testing::Test
{
protected:
    QString Write(const QByteArray& bytes) { return WriteFile(dir.filePath(QStringLiteral("RAPPORT.LOG")), bytes); }
    QTemporaryDir dir;
};

TEST_F(ReportFileStatus, ReadsTheFileInWindows1252)
{
    // Encoded this way "é" is a single byte, so reading the file as UTF-8 would spoil "terminée"
    // and "succès".
    const QString file = Write(Windows1252::Encode(
        QStringLiteral("10:00:00\t[INFO]      \tConversion terminée avec succès. 1 fichiers convertis.\r\n")));
    EXPECT_EQ(GetReportStatus(file), QStringLiteral("Conversion terminée avec succès. 1 fichiers convertis."));
}

TEST_F(ReportFileStatus, LongReportsAndLongLastLinesGiveTheSameStatusAsTheWholeText)
{
    // About 99,000 bytes in short lines: the status must come from the very end.
    QByteArray manyLines;
    for (int i = 0; i < 2000; ++i)
        manyLines += "10:00:00\t[INFO]      \tFichier " + QByteArray::number(i) + ".csv converti.\r\n";
    // Here the last line alone exceeds 20,000 bytes, so its start lies far from the end of the
    // file.
    const QByteArray longLast = "a\r\n10:00:00\t[INFO]      \t" + QByteArray(20000, 'x') + "\r\n";
    // With one feed and none at the end, the line taken starts at the first byte. Its fields are
    // the y and z blocks together, "b" and "c".
    const QByteArray longNoFeed = QByteArray(9000, 'y') + "\r\n" + QByteArray(9000, 'z') + "\tb\tc";
    for (const QByteArray& bytes : {manyLines, longLast, longNoFeed}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(GetReportStatus(Write(bytes)), ReportStatusOfText(Windows1252::Decode(bytes)));
    }
    // Fixed values as well, since the comparison above would also pass if both functions were
    // wrong in the same way.
    EXPECT_EQ(GetReportStatus(Write(manyLines)), QStringLiteral("Fichier 1999.csv converti."));
    EXPECT_EQ(GetReportStatus(Write(longNoFeed)), QStringLiteral("c"));
}

TEST_F(ReportFileStatus, MissingFileIsFileNotFound)
{
    const PivaroError e = CatchError([&] { GetReportStatus(dir.filePath(QStringLiteral("absent.LOG"))); });
    EXPECT_EQ(e.Number, PlatformError::FileNotFound);
}

} // namespace
