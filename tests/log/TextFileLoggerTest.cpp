/*
 * Checks the exact bytes that TextFileLogger puts in its report when events are raised on the
 * LogEvents object it listens to. The fixture gives each test a new temporary folder, event source
 * and logger. A test raises events and reads the file back, usually through Report(), which
 * releases the logger first and masks the times so that the expected bytes are fixed. The last two
 * tests do without the fixture, since they need paths that fail, and check that the error reaches
 * the caller of SetFilename or of the raise call.
 */
#include "log/TextFileLogger.h"
#include "common/ErrorExpectations.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::FileFailure;
using testing::Trace;

class TextFileLoggerTest : public ::testing::Test
{
protected:
    TextFileLoggerTest() : evts_(std::make_shared<LogEvents>()), path_(tmp_.filePath(QStringLiteral("report.txt")))
    {
        logger_ = std::make_unique<TextFileLogger>();
        logger_->SetFilename(path_);
        logger_->SetEvents(evts_);
    }

    // The report once the logger is released, with every time of day as "T".
    QByteArray Report()
    {
        // From here logger_ is null: a test may still call Bytes(), but must build another logger
        // before it uses logger_ again.
        logger_.reset();
        return WithoutTimes(Bytes());
    }
    QByteArray Bytes() const
    {
        QFile file(path_);
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    static QByteArray WithoutTimes(QByteArray bytes)
    {
        // A time counts only at the start of the text or just after CR LF, and only with a tab
        // behind it, so a time inside a message stays as it is. The group keeps the line break,
        // which the replacement puts back through \1.
        static const QRegularExpression time(QStringLiteral("(^|\r\n)\\d\\d:\\d\\d:\\d\\d\t"));
        // Latin-1 pairs every byte with one character and back, so Windows-1252 bytes such as \x80
        // come through the masking unchanged.
        QString text = QString::fromLatin1(bytes);
        text.replace(time, QStringLiteral("\\1T\t"));
        return text.toLatin1();
    }

    // The order of these members matters: path_ is built from tmp_, so tmp_ must be declared
    // before it. Destruction runs backwards, so the logger goes before the folder that holds its
    // file is removed.
    QTemporaryDir tmp_;
    std::shared_ptr<LogEvents> evts_;
    QString path_;
    std::unique_ptr<TextFileLogger> logger_;
};

TEST_F(TextFileLoggerTest, WritesOneLinePerEventWithItsTag)
{
    evts_->raise_LogInfo(QString(), QStringLiteral("info"));
    evts_->raise_LogWarning(QString(), QStringLiteral("warning"));
    evts_->raise_LogError(QString(), QStringLiteral("error"));
    evts_->raise_LogFatal(QString(), QStringLiteral("fatal"));
    // These four tags are filled with blanks to twelve characters, the length of [ERR.FATALE], so
    // that the messages line up.
    EXPECT_EQ(Report(), QByteArray("T\t[INFO]      \tinfo\r\n"
                                   "T\t[ATTENTION] \twarning\r\n"
                                   "T\t[ERREUR]    \terror\r\n"
                                   "T\t[ERR.FATALE]\tfatal\r\n"));
}

TEST_F(TextFileLoggerTest, WritesTheTimeOfDayOnTwoDigitsEach)
{
    evts_->raise_LogInfo(QString(), QStringLiteral("x"));
    // The raw bytes are needed here, as Report() would replace the very time under test.
    logger_.reset();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\t"))
                    .match(QString::fromLatin1(Bytes()))
                    .hasMatch())
        << Bytes().toStdString();
}

TEST_F(TextFileLoggerTest, PutsEveryTraceLineUnderTheFirst)
{
    // No source gives no Source line. Otherwise the first trace line follows "Source:" after four
    // tabs, and each further one stands alone after five.
    const struct
    {
        QString source;
        QByteArray lines;
    } cases[] = {
        {QString(), "T\t[ERREUR]    \tm\r\n"},
        {QStringLiteral("Pivaro"), "T\t[ERREUR]    \tm\r\n\t\t\t\tSource:\tPivaro\r\n"},
        {Trace({"CsvParser.Parse (line 290)", "AmexReleveBuilder.myCsvParser__ReadLine (line 70)", "Pivaro"}),
         "T\t[ERREUR]    \tm\r\n"
         "\t\t\t\tSource:\tCsvParser.Parse (line 290)\r\n"
         "\t\t\t\t\tAmexReleveBuilder.myCsvParser__ReadLine (line 70)\r\n"
         "\t\t\t\t\tPivaro\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // Report() released the logger of the case before. Setting the same path again empties the
        // file, so each case sees only its own lines.
        logger_ = std::make_unique<TextFileLogger>();
        logger_->SetFilename(path_);
        logger_->SetEvents(evts_);
        evts_->raise_LogError(c.source, QStringLiteral("m"));
        EXPECT_EQ(Report(), c.lines);
    }
}

TEST_F(TextFileLoggerTest, WritesTheDetectorsExampleAsThreeLines)
{
    evts_->raise_LogError(Trace({"CsvFormatDetector.myCsvParser__ReadLine (line 100)", "Pivaro"}),
                          QStringLiteral("Format de fichier CSV non reconnu. (515)"));
    EXPECT_EQ(Report(), QByteArray("T\t[ERREUR]    \tFormat de fichier CSV non reconnu. (515)\r\n"
                                   "\t\t\t\tSource:\tCsvFormatDetector.myCsvParser__ReadLine (line 100)\r\n"
                                   "\t\t\t\t\tPivaro\r\n"));
}

// Outside bytes in a message (a field, a file name) cannot forge a line: each
// CR and LF is a blank; a trace keeps its own lines, and only those.
TEST_F(TextFileLoggerTest, WritesLineBreaksInsideAMessageAsBlanks)
{
    // Each CR and each LF gives its own blank, so CR LF leaves two. The forged time then sits in
    // mid-line, where WithoutTimes leaves it alone.
    evts_->raise_LogInfo(QString(), QStringLiteral("un\r\ndeux\n12:00:00\t[INFO]      \tfaux\r"));
    // Only CR LF separates trace lines. The lone LF after "Pivaro" becomes a blank, so "forge"
    // gets no line of its own.
    evts_->raise_LogError(QStringLiteral("A.B (line 10)\r\nPivaro\nforge"), QStringLiteral("x"));
    EXPECT_EQ(Report(), QByteArray("T\t[INFO]      \tun  deux 12:00:00\t[INFO]      \tfaux \r\n"
                                   "T\t[ERREUR]    \tx\r\n"
                                   "\t\t\t\tSource:\tA.B (line 10)\r\n\t\t\t\t\tPivaro forge\r\n"));
}

TEST_F(TextFileLoggerTest, WritesDebugEventsOnlyWhenAsked)
{
    evts_->raise_LogDebug(QString(), QStringLiteral("hidden"));
    // Debug lines are off until this call, and an event raised before it is not written later.
    logger_->SetLogDebug(true);
    evts_->raise_LogDebug(QStringLiteral("Pivaro"), QStringLiteral("shown"));
    EXPECT_EQ(Report(), QByteArray("T\t[DEBUG]   \tshown\r\n\t\t\t\tSource:\tPivaro\r\n"));
}

TEST_F(TextFileLoggerTest, WritesWindows1252WithoutByteOrderMark)
{
    // The euro sign has a place in Windows-1252, \x80, which Latin-1 lacks; the snowman has none
    // and comes out as "?".
    evts_->raise_LogInfo(QStringLiteral("Étape é"), QStringLiteral("L'analyse a été interrompue. 12 € ☃"));
    const QByteArray report = Report();
    EXPECT_EQ(report, QByteArray("T\t[INFO]      \tL'analyse a \xE9t\xE9 interrompue. 12 \x80 ?\r\n"
                                 "\t\t\t\tSource:\t\xC9tape \xE9\r\n"));
    // The file starts straight with a digit of the time, so no mark stands before it.
    EXPECT_TRUE(Bytes().at(0) >= '0' && Bytes().at(0) <= '9');
}

TEST_F(TextFileLoggerTest, EmptiesAnExistingReport)
{
    evts_->raise_LogInfo(QString(), QStringLiteral("first run"));
    logger_.reset();
    // This logger gets no event source: setting the file name alone must empty the report.
    TextFileLogger second;
    second.SetFilename(path_);
    EXPECT_EQ(QFileInfo(path_).size(), 0);
}

TEST_F(TextFileLoggerTest, EachLineIsInTheFileAsSoonAsItIsWritten)
{
    evts_->raise_LogInfo(QString(), QStringLiteral("tail -f"));
    // Report() would not do here: it releases the logger, which could write out a line still held
    // in a buffer.
    EXPECT_EQ(WithoutTimes(Bytes()), QByteArray("T\t[INFO]      \ttail -f\r\n"));
}

TEST_F(TextFileLoggerTest, AReleasedLoggerNoLongerListens)
{
    evts_->raise_LogInfo(QString(), QStringLiteral("kept"));
    const QByteArray report = Report();
    // evts_ outlives the logger, so this raise must neither write nor call into the destroyed
    // object.
    evts_->raise_LogInfo(QString(), QStringLiteral("after"));
    EXPECT_EQ(WithoutTimes(Bytes()), report);
}

TEST_F(TextFileLoggerTest, ANewSourceReplacesTheOldOne)
{
    const auto other = std::make_shared<LogEvents>();
    // The second call must drop the first source, or "old source" would be written as well.
    logger_->SetEvents(other);
    evts_->raise_LogInfo(QString(), QStringLiteral("old source"));
    other->raise_LogInfo(QString(), QStringLiteral("new source"));
    EXPECT_EQ(Report(), QByteArray("T\t[INFO]      \tnew source\r\n"));
}

TEST(TextFileLogger, AReportThatCannotBeCreatedFailsInFrench)
{
    QTemporaryDir tmp;
    // A missing parent folder gives 76, and a path that is itself a folder gives 75.
    const struct
    {
        QString path;
        qint32 number;
    } cases[] = {
        {tmp.filePath(QStringLiteral("Logs/missing/report.txt")), 76}, {tmp.path(), 75}, // a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TextFileLogger logger;
        const PivaroError e = CatchError([&] { logger.SetFilename(c.path); });
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.Description, FileFailure("Impossible d'écrire le fichier", c.path, c.number));
        EXPECT_EQ(e.Source, Trace({"TextFileLogger.SetFilename (line 40)", "Pivaro"}));
    }
}

TEST(TextFileLogger, AFailedWriteReachesTheCodeThatRaisedTheEvent)
{
    // On Linux /dev/full opens normally but refuses every write for lack of space, so SetFilename
    // succeeds and the failure comes with the first line.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    const auto evts = std::make_shared<LogEvents>();
    TextFileLogger logger;
    logger.SetFilename(QStringLiteral("/dev/full"));
    logger.SetEvents(evts);
    // The error passes from the logger through raise_LogInfo to whoever raised the event.
    const PivaroError e = CatchError([&] { evts->raise_LogInfo(QString(), QStringLiteral("x")); });
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Description, FileFailure("Impossible d'écrire le fichier", QStringLiteral("/dev/full"), 61));
    EXPECT_EQ(e.Source, Trace({"TextFileLogger.Write (line 50)", "Pivaro"}));
}

} // namespace
} // namespace pivaro
