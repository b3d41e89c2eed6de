/*
 * Parses files written to a temporary folder and checks what comes out of CsvParser: the lines as
 * cut, the order of the events, the progress, the errors with their trace, and the lines handed
 * over by reading ahead. The fixture ties one parser to a log and to a recorder that turns each
 * event into text. A test writes bytes, may hang a hook on the recorder to cancel, flag an error
 * or throw in mid-parse, then calls Parse and compares the record. The record grows from one parse
 * to the next, so a test that compares it after several parses clears it in between or builds a
 * new recorder.
 */
#include "csv/CsvParser.h"
#include "base/Windows1252.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"
#include "common/FaultConditions.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pivaro {
namespace {

using testing::CatchError;
using testing::FileFailure;
using testing::Trace;

// Records the parser's events as texts, and acts on them as a test says.
class RecordingListener : public CsvParserListener, public LogListener
{
public:
    // Subscribes to the parser's events and to its progress at once. Progress comes by a channel
    // of its own, but goes into the same `events` list, so that its place between two lines can be
    // checked. The parser must outlive the recorder, which keeps a reference to it.
    explicit RecordingListener(CsvParser& parser) : parser_(parser)
    {
        parserListening_ = parser.AddListener(this);
        // The lambda holds `this`, so a recorder must stay at the address where it was built.
        progressListening_ = parser.ProgressEvt().Connect([this](const QString& title, double value) {
            events.append(QStringLiteral("Progress"));
            titles.append(title);
            progress.push_back(value);
        });
    }

    void OnBeginParse() override
    {
        events.append(QStringLiteral("Begin"));
        // The hook runs after the event is recorded, so an event whose hook cancels or throws
        // still shows in the list.
        if (onBegin)
            onBegin(parser_);
    }
    void OnReadLine(qint32 lineNum, const CsvFields& lineContent) override
    {
        events.append(QStringLiteral("Line %1").arg(lineNum));
        // Kept as strings of its own, since a CsvFields holds one line at a time and drops it when
        // it is assigned the next.
        lines.push_back(lineContent.ToStringList());
        if (onLine)
            onLine(parser_, lineNum);
    }
    void OnEndParse() override { events.append(QStringLiteral("End")); }
    void LogError(const QString& source, const QString& message) override
    {
        events.append(QStringLiteral("LogError"));
        // Source and message are joined by "|": an empty source leaves the text starting with "|",
        // as the tests on cancelling expect.
        logged.append(source + QLatin1Char('|') + message);
    }

    // Hooks a test sets to act on the parser in the middle of a parse; an empty one does nothing.
    // They stay set until replaced, so a test that parses again must reset the one it no longer
    // wants.
    std::function<void(CsvParser&)> onBegin;
    std::function<void(CsvParser&, qint32)> onLine;
    QStringList events;
    std::vector<QStringList> lines;
    QStringList titles;
    std::vector<double> progress;
    QStringList logged;

private:
    CsvParser& parser_;
    Subscription parserListening_;
    Subscription progressListening_;
};

class CsvParserTest : public ::testing::Test
{
protected:
    // The recorder is built from `parser_`, which works because `parser_` is declared before it:
    // members are built in the order of their declaration, not in that of this list.
    CsvParserTest() : log_(std::make_shared<LogEvents>()), listener_(parser_)
    {
        // The parser's messages reach the recorder through `log_`: the recorder attaches to it,
        // and the parser is given the same object to write to. "LogError" thus takes its place
        // among the parser's events.
        logListening_ = log_->Attach(&listener_);
        parser_.SetLogEvts(log_);
    }

    // With the default name, each call in a test goes to the same path, releve.csv, which is also
    // the name that the expected messages quote.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("releve.csv"))
    {
        return testing::WriteFile(tmp_.filePath(name), bytes);
    }

    // The order of these members matters: they are destroyed from last to first, so the
    // subscriptions end before the log and the parser they lead to.
    QTemporaryDir tmp_;
    CsvParser parser_;
    std::shared_ptr<LogEvents> log_;
    RecordingListener listener_;
    Subscription logListening_;
};

// A line of expected fields from UTF-8 literals. `L({""})` is a line with one empty field, whereas
// an empty QStringList stands for a line without any field, which is what an empty line gives.
QStringList L(std::initializer_list<const char*> fields)
{
    QStringList list;
    for (const char* f : fields)
        list.append(QString::fromUtf8(f));
    return list;
}

// One file and the lines it must give. In `lines`, an outer `{}` means no line at all, and a `{}`
// among the lines means one empty line.
struct DialectCase
{
    const char* name;
    // A plain literal ends at its first NUL; bytes that hold one need their length spelled out, as
    // in "NulBytes", whose 7 bytes are a, NUL, b, the separator, NUL, CR and LF.
    QByteArray bytes;
    std::vector<QStringList> lines;
    const char* separator = ";";
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of DialectCase; a
// failure then shows the case's name.
void PrintTo(const DialectCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class Dialect : public CsvParserTest, public ::testing::WithParamInterface<DialectCase>
{};

TEST_P(Dialect, CutsLinesAndFields)
{
    const DialectCase& c = GetParam();
    parser_.FieldsSeparator = QString::fromUtf8(c.separator);
    parser_.Parse(Write(c.bytes));
    EXPECT_EQ(listener_.lines, c.lines);
    // Stops the test here when nothing was recorded, because first() and last() need a list that
    // is not empty.
    ASSERT_FALSE(listener_.events.empty());
    EXPECT_EQ(listener_.events.first(), QStringLiteral("Begin"));
    EXPECT_EQ(listener_.events.last(), QStringLiteral("End"));
}

// A CR ends a line, alone or with the LF right after it: "a", CR, CR, LF, "b" gives "a", an empty
// line and "b". An LF without CR before it is text as soon as the file holds a CR somewhere, and
// ends a line only where there is none. The encoding is chosen for the whole file: one byte that
// is not valid UTF-8 makes all of an unmarked file Windows-1252, so in "MixedIsWindows1252" the
// bytes C3 A9 give "Ã©". The names become test names, hence letters and digits only, each used
// once.
INSTANTIATE_TEST_SUITE_P(
    Files, Dialect,
    ::testing::Values(
        DialectCase{"Empty", "", {}},
        DialectCase{"ThreeLinesCrLf", "a;b\r\nc;d\r\ne;f\r\n", {L({"a", "b"}), L({"c", "d"}), L({"e", "f"})}},
        DialectCase{"LastLineWithoutTerminator", "a\r\nb", {L({"a"}), L({"b"})}},
        DialectCase{"NoLineEndAtAll", "a;b;c", {L({"a", "b", "c"})}},
        DialectCase{"LoneCr", "a\rb\r", {L({"a"}), L({"b"})}},
        DialectCase{"LoneLfIsACharacter", "a\nb;c\n\r\n", {L({"a\nb", "c\n"})}},
        DialectCase{"CrCrLf", "a\r\r\nb", {L({"a"}), {}, L({"b"})}},
        DialectCase{"LfCr", "a\n\rb", {L({"a\n"}), L({"b"})}}, DialectCase{"OnlyATerminator", "\r\n", {QStringList()}},
        DialectCase{"EmptyLineHasNoField", "a\r\n\r\nb\r\n", {L({"a"}), {}, L({"b"})}},
        DialectCase{"TrailingSeparator", "a;\r\n", {L({"a", ""})}},
        DialectCase{"TwoSeparatorsAlone", ";;\r\n", {L({"", "", ""})}},
        DialectCase{"NoQuoting", "\"x;y\";\"z\"\r\n", {L({"\"x", "y\"", "\"z\""})}},
        DialectCase{"BlanksKept", " a ; b \r\n", {L({" a ", " b "})}},
        DialectCase{"Windows1252", "Num\xE9ro de fichier;\x80;\x9C\r\n", {L({"Numéro de fichier", "€", "œ"})}},
        DialectCase{"NulBytes",
                    QByteArray("a\0b;\0\r\n", 7),
                    {QStringList{QString::fromLatin1("a\0b", 3), QString::fromLatin1("\0", 1)}}},
        DialectCase{"OtherSeparator", "a;b|c\r\n", {L({"a;b", "c"})}, "|"},
        // Saved by other tools: UTF-8, with or without its mark; LF alone where no CR is.
        DialectCase{"Utf8", "Num\xC3\xA9ro de fichier;\xE2\x82\xAC;\xC5\x93\r\n", {L({"Numéro de fichier", "€", "œ"})}},
        DialectCase{"Utf8FieldsAfterMultiByte", "\xC3\xA9;\xC3\xA0;x;\r\n;y", {L({"é", "à", "x", ""}), L({"", "y"})}},
        DialectCase{"Utf8Mark", "\xEF\xBB\xBFSEQUENCE_ID;x\r\n", {L({"SEQUENCE_ID", "x"})}},
        DialectCase{"Utf8MarkOnly", "\xEF\xBB\xBF", {}},
        DialectCase{"Utf8MarkAndAsciiWithLf",
                    "\xEF\xBB\xBF"
                    "a;b\nc",
                    {L({"a", "b"}), L({"c"})}},
        DialectCase{"MixedIsWindows1252", "\xC3\xA9;\xE9\r\n", {L({"Ã©", "é"})}},
        DialectCase{"OverlongIsWindows1252", "\xC0\xAF\r\n", {L({"À¯"})}},
        DialectCase{"CutSequenceAtEndIsWindows1252", "a\r\n\xC3", {L({"a"}), L({"Ã"})}},
        DialectCase{"LfOnly", "a;b\nc;d\n", {L({"a", "b"}), L({"c", "d"})}},
        DialectCase{"LfOnlyEmptyLine", "a\n\nb", {L({"a"}), {}, L({"b"})}},
        DialectCase{"Utf8LfOnly", "\xC3\xA9\n\xC3\xA0\n", {L({"é"}), L({"à"})}}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

// The lengths lie around multiples of 64 KiB. With 65535, the CR is the last byte of the first 64
// KiB and its LF the first byte after them; taken apart, the two would give an extra empty line.
TEST_F(CsvParserTest, FindsTerminatorsAcrossReadBoundaries)
{
    // Buffered reads must not lose or split a CR LF that falls at a buffer's edge.
    for (const int length : {65534, 65535, 65536, 65537, 131071, 131072}) {
        SCOPED_TRACE(length);
        // A parser and a recorder for each length, so that `lines` starts empty.
        CsvParser parser;
        RecordingListener listener(parser);
        const QByteArray first(length, 'x');
        parser.Parse(Write(first + "\r\n" + "y\r" + "\nz"));
        ASSERT_EQ(listener.lines.size(), 3u);
        EXPECT_EQ(listener.lines[0], QStringList{QString::fromLatin1(first)});
        EXPECT_EQ(listener.lines[1], L({"y"}));
        EXPECT_EQ(listener.lines[2], L({"z"}));
    }
}

// How the file was read is told for what differs from the issuers' own files.
TEST_F(CsvParserTest, TellsHowAFileSavedByAnotherToolIsRead)
{
    // The first three files draw no note: Windows-1252 or plain ASCII, with a CR or with no line
    // end at all. In the second, the lone LF between "c" and "d" is text because the file has CRs,
    // so there is nothing to tell about it either.
    const struct
    {
        QByteArray bytes;
        QStringList notes;
    } cases[] = {
        {"a;\xE9\r\n", {}},
        {"a;b\r\nc\nd\r\n", {}},
        {"a;b", {}},
        {"\xC3\xA9\r\n", {QStringLiteral("Le fichier releve.csv est enregistré en UTF-8 : il est lu en UTF-8.")}},
        {"\xEF\xBB\xBF"
         "a\r\n",
         {QStringLiteral(
             "Le fichier releve.csv est enregistré en UTF-8 (avec sa marque UTF-8) : il est lu en UTF-8.")}},
        {"\xC3\xA9\na\n",
         {QStringLiteral("Le fichier releve.csv est enregistré en UTF-8 : il est lu en UTF-8."),
          QStringLiteral("Le fichier releve.csv n'a aucun retour chariot (CR) : chaque saut de ligne (LF) y termine "
                         "une ligne.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        parser_.Parse(Write(c.bytes));
        // Dialect() describes the file of the latest parse; the name for the sentences comes from
        // the caller. The note on the encoding precedes the one on line ends.
        EXPECT_EQ(parser_.Dialect().Notes(QStringLiteral("releve.csv")), c.notes);
    }
}

// A sequence cut by the reader's chunks is still one character.
TEST_F(CsvParserTest, ReadsUtf8AcrossReadBoundaries)
{
    // With 65535 and 262143, the first byte of "é" is the last one before a multiple of 64 KiB and
    // its second byte the first one after it. With 262144, the character starts right on the
    // boundary.
    for (const int length : {65535, 262143, 262144}) {
        SCOPED_TRACE(length);
        CsvParser parser;
        RecordingListener listener(parser);
        const QByteArray first(length, 'x');
        // No CR anywhere, so the LF ends the first line.
        parser.Parse(Write(first + "\xC3\xA9;\xE2\x82\xAC\nz"));
        ASSERT_EQ(listener.lines.size(), 2u);
        EXPECT_EQ(listener.lines[0],
                  QStringList({QString::fromLatin1(first) + QStringLiteral("é"), QStringLiteral("€")}));
        EXPECT_EQ(listener.lines[1], L({"z"}));
        // Holds after a parse that ran to its end with the file left alone; after a cancelled or
        // failed parse the answer is false, as a later test checks.
        EXPECT_TRUE(parser.FileUnchangedSinceParse());
    }
}

// A file marked UTF-8 whose text is not: nothing of it is read, the message says where.
TEST_F(CsvParserTest, RefusesAFileMarkedUtf8ThatIsNot)
{
    const QString path = Write("\xEF\xBB\xBFSEQUENCE_ID\r\nF1;Librairie des \xC3\x89"
                               "coles\r\nF2;\xC9"
                               "coles\r\n");
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(e.Number, ErrorNumber::CsvFormatUnknown);
    EXPECT_TRUE(e.Description.startsWith(QStringLiteral(
        "Le fichier releve.csv commence par la marque UTF-8, mais la ligne 3 n'est pas écrite en UTF-8")))
        << e.Description.toStdString();
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 75)", "Pivaro"}));
    // Not even "Begin": the file is refused before any listener hears of it.
    EXPECT_EQ(listener_.events, QStringList());
}

// Each line is followed by its progress before the next one is read, and "End" comes after the
// last progress.
TEST_F(CsvParserTest, RaisesItsEventsInOrder)
{
    const QString path = Write("h1;h2\r\n1;2\r\n3;4\r\n");
    parser_.Parse(path);
    EXPECT_EQ(listener_.events,
              QStringList({"Begin", "Line 1", "Progress", "Line 2", "Progress", "Line 3", "Progress", "End"}));
    EXPECT_EQ(parser_.filename(), path);
    EXPECT_FALSE(parser_.ErrorOccurs);
    EXPECT_FALSE(parser_.Cancel);
}

TEST_F(CsvParserTest, ReportsTheShareOfBytesRead)
{
    // Line ends count as bytes read: 3 bytes after the first line, 7 after the second, whose end
    // takes two, and 9 after the last, which has none. The shares are 33.3, 77.8 and 100.
    parser_.Parse(Write("ab\rcd\r\nef")); // 3 + 4 + 2 bytes
    EXPECT_EQ(listener_.titles, QStringList({"Analyse fichier CSV", "Analyse fichier CSV", "Analyse fichier CSV"}));
    ASSERT_EQ(listener_.progress.size(), 3u);
    EXPECT_DOUBLE_EQ(listener_.progress[0], 100.0 * 3 / 9);
    EXPECT_DOUBLE_EQ(listener_.progress[1], 100.0 * 7 / 9);
    EXPECT_DOUBLE_EQ(listener_.progress[2], 100.0);
}

// Progress is told line by line, so a file without lines tells none, and no share of 0 bytes is
// ever worked out.
TEST_F(CsvParserTest, AnEmptyFileGivesNoLineNoProgressNoError)
{
    parser_.Parse(Write(""));
    EXPECT_EQ(listener_.events, QStringList({"Begin", "End"}));
}

// Cancelling is no failure: Parse returns normally, and the logged message comes in place of
// "End".
TEST_F(CsvParserTest, CancelInBeginParseReadsNoLine)
{
    listener_.onBegin = [](CsvParser& p) { p.Cancel = true; };
    parser_.Parse(Write("a\r\nb\r\n"));
    EXPECT_EQ(listener_.events, QStringList({"Begin", "LogError"}));
    EXPECT_EQ(listener_.logged, QStringList({"|L'analyse a été interrompue."}));
}

// Cancel is looked at right after the line's event: neither the progress of that line nor "End"
// follows.
TEST_F(CsvParserTest, CancelInReadLineStopsAfterThatLine)
{
    listener_.onLine = [](CsvParser& p, qint32) { p.Cancel = true; };
    parser_.Parse(Write("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(listener_.events, QStringList({"Begin", "Line 1", "LogError"}));
    EXPECT_EQ(listener_.logged, QStringList({"|L'analyse a été interrompue."}));
}

TEST_F(CsvParserTest, ErrorOccursAloneReadsToTheEndThenFailsWith513)
{
    listener_.onLine = [](CsvParser& p, qint32 n) {
        if (n == 1)
            p.ErrorOccurs = true;
    };
    const QString path = Write("a\r\nb\r\n");
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(listener_.events, QStringList({"Begin", "Line 1", "Progress", "Line 2", "Progress", "End"}));
    EXPECT_EQ(e.Number, 513);
    EXPECT_EQ(e.Description, QStringLiteral("Erreur lors de l'analyse du fichier Csv."));
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 290)", "Pivaro"}));
}

// With both flags, the parse stops as when cancelled, logging the message and raising no "End",
// and then throws as for ErrorOccurs.
TEST_F(CsvParserTest, AFailedListenerGetsTheInterruptionMessageThen513)
{
    listener_.onLine = [](CsvParser& p, qint32) {
        p.Cancel = true;
        p.ErrorOccurs = true;
    };
    const QString path = Write("a\r\nb\r\n");
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(listener_.events, QStringList({"Begin", "Line 1", "LogError"}));
    EXPECT_EQ(listener_.logged, QStringList({"|L'analyse a été interrompue."}));
    EXPECT_EQ(e.Number, 513);
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 290)", "Pivaro"}));
}

// Parse itself clears the flags and replaces the file name, so the state left by a failed parse
// does not reach the next.
TEST_F(CsvParserTest, EachParseStartsAfresh)
{
    listener_.onBegin = [](CsvParser& p) {
        p.Cancel = true;
        p.ErrorOccurs = true;
    };
    const QString first = Write("a\r\n", QStringLiteral("first.csv"));
    // The flags set in the hook make this parse fail with 513, which is expected and dropped here.
    CatchError([&] { parser_.Parse(first); });

    // Left in place, the hook would set both flags again in the second parse.
    listener_.onBegin = nullptr;
    listener_.events.clear();
    const QString second = Write("b\r\n", QStringLiteral("second.csv"));
    parser_.Parse(second);
    EXPECT_EQ(listener_.events, QStringList({"Begin", "Line 1", "Progress", "End"}));
    EXPECT_EQ(parser_.filename(), second);
    EXPECT_FALSE(parser_.Cancel);
    EXPECT_FALSE(parser_.ErrorOccurs);
}

TEST_F(CsvParserTest, AFileThatCannotBeOpenedFailsAtStep60WithoutEvents)
{
    ASSERT_TRUE(QDir(tmp_.path()).mkdir(QStringLiteral("folder.csv")));
    // Three failures told apart: the file missing from a folder that exists (53), the folder
    // itself missing (76), and a folder standing where the file should be (75).
    const struct
    {
        QString path;
        qint32 number;
        const char* description;
    } cases[] = {
        {tmp_.filePath(QStringLiteral("missing.csv")), 53, "Fichier introuvable"},
        {tmp_.filePath(QStringLiteral("nowhere/releve.csv")), 76, "Chemin d'accès introuvable"},
        {tmp_.filePath(QStringLiteral("folder.csv")), 75, "Erreur d'accès chemin/fichier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PivaroError e = CatchError([&] { parser_.Parse(c.path); });
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.Description, QStringLiteral("Impossible de lire le fichier ") + QDir::toNativeSeparators(c.path)
                                     + QStringLiteral(" : ") + QString::fromUtf8(c.description));
        EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 60)", "Pivaro"}));
    }
    // Checked once for the three cases, since they share the fixture's recorder.
    EXPECT_TRUE(listener_.events.isEmpty());
}

TEST_F(CsvParserTest, AnUnreadableFileIsARefusedPermission)
{
    if (testing::RanElsewhere(testing::UnprivilegedUser()))
        return;
    const QString path = Write("a\r\n");
    // Leaves the owner the right to write only, so opening for reading is refused. Root can read
    // the file all the same, and the test is then skipped.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    if (QFileInfo(path).isReadable())
        GTEST_SKIP() << "permissions are not enforced for this user";
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(e.Number, 70);
    EXPECT_EQ(e.Description, FileFailure("Impossible de lire le fichier", path, 70));
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 60)", "Pivaro"}));
}

#ifndef _WIN32
// Opening a pipe for reading normally blocks until a writer opens the other end. None does here,
// so a parser that simply opened it would hang the whole run.
TEST_F(CsvParserTest, APipeNamedLikeAStatementFailsInsteadOfWaiting)
{
    const QString path = tmp_.filePath(QStringLiteral("pipe.csv"));
    // The owner may read and write the pipe, so the refusal comes from its kind and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(e.Number, 75);
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 60)", "Pivaro"}));
}
#endif

// The listener's own number is kept; Parse adds to the source the step at which it was raising the
// line's event, 190.
TEST_F(CsvParserTest, AFailureEscapingAListenerGetsTheStepOfTheEvent)
{
    listener_.onLine = [](CsvParser&, qint32) { throw PivaroError(516, QStringLiteral("Mauvais format de nombre.")); };
    const QString path = Write("a\r\n");
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(e.Number, 516);
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 190)", "Pivaro"}));
}

// 3 MiB in one field and no line end: the line must be put together from many reads. Together with
// the next test, this places the longest line accepted between 3 and 17 MiB.
TEST_F(CsvParserTest, ALongLineArrivesWhole)
{
    const QByteArray field(3 * 1024 * 1024, 'a');
    parser_.Parse(Write(field + ";b"));
    ASSERT_EQ(listener_.lines.size(), 1u);
    EXPECT_EQ(listener_.lines[0], (QStringList{QString::fromLatin1(field), QStringLiteral("b")}));
}

TEST_F(CsvParserTest, ALineNoStatementCouldHoldFailsAtStep130)
{
    const QString path = Write("a\r\n" + QByteArray(17 * 1024 * 1024, 'x') + "\r\nb\r\n");
    const PivaroError e = CatchError([&] { parser_.Parse(path); });
    EXPECT_EQ(e.Number, 14);
    EXPECT_EQ(e.Description, QStringLiteral("Espace de chaîne insuffisant"));
    EXPECT_EQ(e.Source, Trace({"CsvParser.Parse (line 130)", "Pivaro"}));
    // The line before the long one had already been delivered; "b", after it, never is.
    EXPECT_EQ(listener_.lines.size(), 1u);
}

// Wherever the listener or the file stops the parse of many lines (more than
// a read's chunk), the lines before come in order and none after.
TEST_F(CsvParserTest, AFileOfManyLinesStopsWhereItsListenerOrItsBytesStop)
{
    constexpr int kLines = 5000;
    constexpr int kStop = 1000;
    QByteArray many;
    for (int i = 1; i <= kLines; ++i)
        many += "line;" + QByteArray::number(i) + "\r\n";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::function<void(CsvParser&, qint32)> onLine;
        // How many lines the recorder must hold. The line on which the hook acts counts too, since
        // it is recorded before the hook runs: 1000 and not 999.
        std::size_t lines;
        QString trace; // empty: no failure
    };
    const std::vector<Case> cases = {
        {"whole", many, nullptr, kLines, QString()},
        {"cancelled", many,
         [](CsvParser& p, qint32 n) {
             if (n == kStop)
                 p.Cancel = true;
         },
         kStop, QString()},
        {"listener fails", many,
         [](CsvParser&, qint32 n) {
             // An exception of the standard library, not a PivaroError, gets the same step in its
             // source.
             if (n == kStop)
                 throw std::out_of_range("index");
         },
         kStop, Trace({"CsvParser.Parse (line 190)", "Pivaro"})},
        {"a line no statement could hold", many + QByteArray(17 * 1024 * 1024, 'x') + "\r\nz\r\n", nullptr, kLines,
         Trace({"CsvParser.Parse (line 130)", "Pivaro"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener_.lines.clear();
        // Set for every case, so that an empty hook also removes that of the case before.
        listener_.onLine = c.onLine;
        const QString path = Write(c.bytes);
        const std::optional<PivaroError> e = testing::ErrorIfAny([&] { parser_.Parse(path); });
        EXPECT_EQ(e ? e->Source : QString(), c.trace);
        ASSERT_EQ(listener_.lines.size(), c.lines);
        for (std::size_t i = 0; i < c.lines; ++i)
            ASSERT_EQ(listener_.lines[i], QStringList({QStringLiteral("line"), QString::number(i + 1)})) << i;
        // True for "whole" only. The count alone would not do: the case with the overlong line
        // also delivers its 5000 lines, but fails afterwards.
        EXPECT_EQ(parser_.FileUnchangedSinceParse(), c.lines == kLines && c.trace.isEmpty());
    }
}

// Reads ahead as a statement's builder does, in one go or in parts, and keeps
// the lines it was handed, with their numbers; a line "stop" wants no more.
class PreReadingListener : public CsvParserListener
{
public:
    using Lines = std::vector<std::pair<qint32, QByteArray>>;

    // Asks the parser to read ahead. It then hands the lines either to OnPreReadLine, closed by
    // OnPreReadEnd, or to parts made by NewPreReadPart, given back together in OnPreReadParts.
    bool WantsPreRead() const override { return true; }
    bool OnPreReadLine(qint32 lineNum, QByteArrayView bytes) override { return Keep(lines, lineNum, bytes); }
    void OnPreReadEnd() override { ended = true; }
    std::unique_ptr<CsvPreReadPart> NewPreReadPart() override { return std::make_unique<Part>(); }
    void OnPreReadParts(std::vector<std::unique_ptr<CsvPreReadPart>> parts) override
    {
        // The cast holds because every part comes from NewPreReadPart above. Joining them in the
        // order of the vector must give the order of the file, which the test below checks.
        for (const std::unique_ptr<CsvPreReadPart>& part : parts) {
            const Lines& kept = static_cast<const Part&>(*part).lines;
            lines.insert(lines.end(), kept.begin(), kept.end());
        }
        handedParts = parts.size();
        ended = true;
    }

    Lines lines;
    bool ended = false;
    // Stays 0 when the file is read in one go, which shows the test which way was taken.
    std::size_t handedParts = 0;

private:
    // Shared by the listener and its parts, so that both record and stop alike. The bytes are
    // copied because a view does not own them; "stop" itself is kept before no more is asked for.
    static bool Keep(Lines& into, qint32 lineNum, QByteArrayView bytes)
    {
        into.emplace_back(lineNum, bytes.toByteArray());
        return bytes != "stop";
    }
    // Each part fills a list of its own and leaves the listener alone, so parts read on several
    // threads share nothing.
    struct Part : CsvPreReadPart
    {
        bool OnPreReadLine(qint32 lineNum, QByteArrayView bytes) override { return Keep(lines, lineNum, bytes); }
        Lines lines;
    };
};

// A large file read ahead in parts hands over what a reading in one go does:
// the same lines, whatever its line ends and wherever its parts are cut, the
// first part's numbered, those of the others not; and it ends or fails as the
// reading in one go does.
TEST_F(CsvParserTest, AFileReadAheadInPartsIsReadAsInOneGo)
{
    // The middle field takes 0 to 36 letters in turn, so that lines differ in length and a cut
    // meets them at different places; the number makes each line unlike the others, so a lost,
    // doubled or displaced one shows.
    const auto lines = [](const char* end, int count, const QByteArray& from = QByteArray()) {
        QByteArray bytes;
        for (int i = 1; i <= count; ++i)
            bytes += "line;" + QByteArray(i % 37, 'x') + ";" + QByteArray::number(i) + end;
        return from + bytes;
    };
    const QByteArray overlong = "\r\n" + QByteArray(17 * 1024 * 1024, 'x') + "\r\n";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Whether the reading ahead is told that it reached the end: not when a line "stop" or an
        // overlong line halts it.
        bool ended;
    };
    const std::vector<Case> cases = {
        {"CR LF", lines("\r\n", 400), true},
        {"lone CR", lines("\r", 400), true},
        {"LF alone", lines("\n", 400), true},
        {"CR CR LF", lines("\r\r\n", 300), true},
        {"UTF-8 mark", lines("\r\n", 400, "\xEF\xBB\xBFSEQUENCE_ID;x\r\n"), true},
        {"last line without its end", lines("\r\n", 400) + "last", true},
        {"a part wants no more", lines("\r\n", 300) + "stop\r\n" + lines("\r\n", 100), false},
        {"a line no statement could hold", lines("\r\n", 300) + overlong + lines("\r\n", 10), false},
        {"no more wanted before that line", lines("\r\n", 100) + "stop\r\n" + lines("\r\n", 300) + overlong, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.bytes);
        // Parses once with a new listener and returns it with the failure's source, empty when
        // there is none.
        const auto readAhead = [&](int threads, qint64 partBytes) {
            PreReadingListener ahead;
            const Subscription listening = parser_.AddListener(&ahead);
            parser_.PreReadThreads = threads;
            parser_.PreReadPartBytes = partBytes;
            const std::optional<PivaroError> e = testing::ErrorIfAny([&] { parser_.Parse(path); });
            return std::make_tuple(std::move(ahead), e ? e->Source : QString());
        };
        // One thread reads in one go even with parts of 1 byte allowed; this reading is the
        // yardstick for the others.
        const auto [oneGo, oneGoFailure] = readAhead(1, 1);
        EXPECT_EQ(oneGo.ended, c.ended);
        EXPECT_EQ(oneGo.handedParts, 0u);
        for (qint64 partBytes = 1000; partBytes < 1010; ++partBytes) {
            const auto [inParts, failure] = readAhead(4, partBytes);
            EXPECT_EQ(failure, oneGoFailure) << partBytes;
            EXPECT_EQ(inParts.ended, oneGo.ended) << partBytes;
            // When the reading ahead is halted, OnPreReadParts is not called and the parts' lines
            // never reach the listener, so only the failure and `ended` can be compared.
            if (!c.ended)
                continue;
            // These files hold 8 to 12 KB, enough for more than four parts of some 1000 bytes, yet
            // there are only as many parts as threads.
            EXPECT_EQ(inParts.handedParts, 4u) << partBytes;
            ASSERT_EQ(inParts.lines.size(), oneGo.lines.size()) << partBytes;
            for (std::size_t i = 0; i < inParts.lines.size(); ++i) {
                ASSERT_EQ(inParts.lines[i].second, oneGo.lines[i].second) << partBytes << " " << i;
                const qint32 number = inParts.lines[i].first;
                // 0 marks a line without number; any other number must be the one found in one go.
                ASSERT_TRUE(number == 0 || number == oneGo.lines[i].first) << partBytes << " " << i;
                // A numbered line must follow a numbered one, so the numbers cover an unbroken run
                // from the first line on and never start again after a 0.
                ASSERT_TRUE(number == 0 || i == 0 || inParts.lines[i - 1].first != 0) << partBytes << " " << i;
            }
            // The last line must have lost its number, which proves that it came from a later part
            // than the first.
            EXPECT_NE(inParts.lines.back().first, oneGo.lines.back().first) << partBytes;
        }
    }
}

TEST_F(CsvParserTest, ASilencedParserStillParses)
{
    // Without a log given, the cancelled parse below has nowhere to send its message, yet
    // LogEvts() must still return an object.
    parser_.SetLogEvts(nullptr);
    listener_.onLine = [](CsvParser& p, qint32) { p.Cancel = true; };
    parser_.Parse(Write("a\r\n"));
    EXPECT_TRUE(listener_.logged.isEmpty());
    ASSERT_TRUE(parser_.LogEvts());
}

// Descriptors open in this process (Linux); -1 elsewhere. Under Wine the
// folder exists but counts Wine's own descriptors, not the program's handles.
int OpenDescriptors()
{
#ifdef _WIN32
    return -1;
#endif
    // QDir::System takes in the descriptors of pipes, sockets and devices, which QDir::Files alone
    // would leave out.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return fds.exists() ? static_cast<int>(fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size())
                        : -1;
}

TEST_F(CsvParserTest, ClosesTheFileOnEveryPath)
{
    if (OpenDescriptors() < 0)
        GTEST_SKIP() << "open descriptors are counted in Linux's /proc/self/fd only";
    const QString path = Write("a\r\nb\r\n");
    // The ways a parse can end: read through, cancelled, flagged as an error, both at once, or
    // left by an exception.
    const std::vector<std::function<void(CsvParser&, qint32)>> endings = {
        nullptr,
        [](CsvParser& p, qint32) { p.Cancel = true; },
        [](CsvParser& p, qint32) { p.ErrorOccurs = true; },
        [](CsvParser& p, qint32) { p.Cancel = p.ErrorOccurs = true; },
        [](CsvParser&, qint32) { throw std::out_of_range("index"); },
    };
    const int before = OpenDescriptors();
    for (size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE("ending " + std::to_string(i));
        listener_.onLine = endings[i];
        // Some endings throw and others do not; the outcome is dropped, since only the count of
        // descriptors matters.
        testing::ErrorIfAny([&] { parser_.Parse(path); });
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

// Peak resident memory of this process in KiB (Linux); -1 elsewhere.
qint64 PeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   12345 kB": past the 6 characters of the label, trimmed and
        // cut at the blank, it gives 12345.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

TEST_F(CsvParserTest, MemoryDoesNotGrowWithTheFile)
{
    const QString path = tmp_.filePath(QStringLiteral("big.csv"));
    {
        // The block closes the file, so that all its bytes are written before the parser opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 10000 lines of 63 bytes, written 100 times: a million lines, the number of the last line
        // expected below.
        QByteArray block;
        for (int i = 0; i < 10000; ++i)
            block += "AMEX;12345;DUPONT SARL;12,34;01/02/2024;Fournitures de bureau\r\n";
        for (int i = 0; i < 100; ++i) // about 64 MB
            file.write(block);
    }
    // Taken after the file is written, so that the memory used to build it is already in the peak.
    // The peak never falls, and the difference is what the parse added to it.
    const qint64 before = PeakMemoryKiB();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status here";
    // A parser of its own: the recording listener would keep every line.
    struct Counter : CsvParserListener
    {
        qint32 last = 0;
        void OnReadLine(qint32 n, const CsvFields&) override { last = n; }
    } counter;
    CsvParser parser;
    const Subscription counting = parser.AddListener(&counter);
    parser.Parse(path);
    const qint32 lastLine = counter.last;
    EXPECT_EQ(lastLine, 1000000);
    // At most 16 MiB more for a file of about 63 MB: a parser that held the whole file would go
    // past it.
    EXPECT_LT(PeakMemoryKiB() - before, 16 * 1024);
}

} // namespace
} // namespace pivaro
