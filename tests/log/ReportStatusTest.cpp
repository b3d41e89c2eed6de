/*
 * Checks the message that ReportStatus takes from the last complete line of a report, given as
 * bytes to StatusOf or as a path to GetReportStatus. One test has TextFileLogger write the report
 * that is then read, so a change to the logger's line layout that the reader does not follow fails
 * here. A missing file must raise an error that carries its trace.
 */
#include "log/ReportStatus.h"
#include "common/ErrorExpectations.h"
#include "log/TextFileLogger.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::Trace;

// StatusOf takes raw report bytes, so `contents` is a QByteArray; `status` is UTF-8 text.
struct StatusCase
{
    const char* name;
    QByteArray contents;
    const char* status;
};

TEST(ReportStatus, MessageOfTheLastCompleteLine)
{
    // Only text up to the last line feed counts: in the case cut short, "10:00:02\t[IN" is passed
    // over and the line before it gives the status. The third field is taken, so "\t\tseul" gives
    // "seul" after two empty fields. A carriage return inside the message becomes a blank.
    const StatusCase cases[] = {
        {"success",
         "10:00:00\t[INFO]      \tRecherche.\r\n10:00:01\t[INFO]      \tConversion terminée. 2 fichiers.\r\n",
         "Conversion terminée. 2 fichiers."},
        {"accent in Windows-1252", "10:00:01\t[ATTENTION] \tDes erreurs sont survenues. 1 sur 2.\r\n",
         "Des erreurs sont survenues. 1 sur 2."},
        {"trace last", "10:00:01\t[ERREUR]    \tDisque plein (61)\r\n\t\t\t\tSource:\tPivaro\r\n", ""},
        {"no line feed", "10:00:01\t[INFO]      \tdébut", ""},
        {"empty", "", ""},
        {"two fields", "10:00:01\t[INFO]\r\n", ""},
        {"lone line feed", "10:00:01\t[INFO]      \tfin\n", "fin"},
        {"only the third field", "10:00:01\t[INFO]      \tun\tdeux\r\n", "un"},
        {"cut short while written", "10:00:01\t[INFO]      \tFichier a.csv converti.\r\n10:00:02\t[IN",
         "Fichier a.csv converti."},
        {"single line", "\t\tseul\r\n", "seul"},
        {"stray carriage return", "10:00:01\t[INFO]      \tfaux\rretour\r\n", "faux retour"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The literals are UTF-8. Those with an "é" are turned into Latin-1, where that letter is
        // the same single byte as in Windows-1252; the others are plain ASCII and need no change.
        const QByteArray contents = c.contents.contains("é") ? QString::fromUtf8(c.contents).toLatin1() : c.contents;
        EXPECT_EQ(ReportStatus::StatusOf(contents), QString::fromUtf8(c.status));
    }
}

TEST(ReportStatus, ReadsTheReportThatTheLoggerWrote)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("RAPPORT_2024-03-31_001.LOG"));
    {
        // This block releases the logger before the report is read.
        auto evts = std::make_shared<LogEvents>();
        TextFileLogger logger;
        logger.SetFilename(path);
        logger.SetEvents(evts);
        evts->raise_LogError(QStringLiteral("Pivaro"), QStringLiteral("Fichier introuvable (53)"));
        // The warning comes after the error because a trace line at the end would give an empty
        // status. Its empty source writes no trace, so the message line is the last one.
        evts->raise_LogWarning(QString(),
                               QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    }
    EXPECT_EQ(ReportStatus::GetReportStatus(path),
              QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
}

TEST(ReportStatus, MissingReportFailsWithItsTrace)
{
    QTemporaryDir tmp;
    const PivaroError e =
        CatchError([&] { ReportStatus::GetReportStatus(tmp.filePath(QStringLiteral("absent.LOG"))); });
    EXPECT_EQ(e.Number, 53);
    // The trace runs from the routine that failed to the program name, and its line label is part
    // of the expected text.
    EXPECT_EQ(e.Source, Trace({"ReportStatus.GetReportStatus (line 10)", "Pivaro"}));
}

} // namespace
} // namespace pivaro
